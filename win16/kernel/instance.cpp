// Instances and the resource tables of their modules.
#include "win16/resources.h"

#include <cstring>

#include "host/ascii.h"
#include "kernel/module.h"
#include "win16/dos.h"

namespace {

// Instance handles are small numbers of their own, never 0.
constexpr HINSTANCE kFirstInstance = 0x0100;

const ModuleResources *g_module = nullptr;
char g_szStartDirectory[_MAX_PATH];

bool NameMatches(const ResourceName &name, LPCSTR lpName) {
  if (IS_INTRESOURCE(lpName)) {
    return name.pszName == nullptr && name.wId == (WORD)(uintptr_t)lpName;
  }
  return name.pszName != nullptr && win16::ascii::CompareNoCase(name.pszName, lpName) == 0;
}

template <typename Resource>
const Resource *FindNamed(const Resource *pTable, size_t cTable, LPCSTR lpName) {
  if (lpName == nullptr) {
    return nullptr;
  }
  for (size_t i = 0; i < cTable; ++i) {
    if (NameMatches(pTable[i].name, lpName)) {
      return &pTable[i];
    }
  }
  return nullptr;
}

}  // namespace

HINSTANCE Win16CreateInstance(const ModuleResources *pModule) {
  g_module = pModule;
  return kFirstInstance;
}

namespace win16::module {

HINSTANCE CurrentInstance() { return g_module != nullptr ? kFirstInstance : 0; }

const ModuleResources *CurrentModule() { return g_module; }

const char *StartDirectory() { return g_szStartDirectory; }

void SetStartDirectory(const char *pszDirectory) {
  strncpy(g_szStartDirectory, pszDirectory, sizeof g_szStartDirectory - 1);
}

}  // namespace win16::module

const ModuleResources *Win16InstanceResources(HINSTANCE hInstance) {
  return hInstance == kFirstInstance ? g_module : nullptr;
}

const DialogResource *Win16FindDialog(HINSTANCE hInstance, LPCSTR lpName) {
  const ModuleResources *pModule = Win16InstanceResources(hInstance);
  return pModule ? FindNamed(pModule->pDialogs, pModule->cDialogs, lpName) : nullptr;
}

const MenuResource *Win16FindMenu(HINSTANCE hInstance, LPCSTR lpName) {
  const ModuleResources *pModule = Win16InstanceResources(hInstance);
  return pModule ? FindNamed(pModule->pMenus, pModule->cMenus, lpName) : nullptr;
}

const IconResource *Win16FindIcon(HINSTANCE hInstance, LPCSTR lpName) {
  const ModuleResources *pModule = Win16InstanceResources(hInstance);
  return pModule ? FindNamed(pModule->pIcons, pModule->cIcons, lpName) : nullptr;
}

const char *Win16FindString(HINSTANCE hInstance, UINT wId) {
  const ModuleResources *pModule = Win16InstanceResources(hInstance);
  if (pModule == nullptr) {
    return nullptr;
  }
  for (size_t i = 0; i < pModule->cStrings; ++i) {
    if (pModule->pStrings[i].wId == wId) {
      return pModule->pStrings[i].pszText;
    }
  }
  return nullptr;
}
