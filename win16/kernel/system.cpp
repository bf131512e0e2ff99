// Modules, the version and the task calls.
#include <cstring>

#include "host/ascii.h"
#include "kernel/module.h"
#include "win16/kernel.h"

namespace {

// Module handles are their own small numbers, apart from instances.
constexpr HMODULE kModule = 0x0110;

// "Update", "UPDATE.EXE" and "C:\FENDRAL\UPDATE.EXE" all name module Update.
bool NamesModule(LPCSTR lpszName, const char *pszModule) {
  const char *base = lpszName;
  // Each separator moves base on, so it ends up after the last one.
  for (const char *p = lpszName; *p != '\0'; ++p) {
    if (*p == '\\' || *p == ':') {
      base = p + 1;
    }
  }
  size_t len = strlen(base);
  // The length must exceed 4, so a bare ".EXE" keeps its text instead of shrinking to an empty
  // name.
  if (len > 4 && win16::ascii::CompareNoCase(base + len - 4, ".EXE") == 0) {
    len -= 4;
  }
  // Comparing lengths first keeps a mere prefix such as "UPD" from matching Update.
  return len == strlen(pszModule) && win16::ascii::CompareNoCase(base, pszModule, len) == 0;
}

}  // namespace

HMODULE GetModuleHandle(LPCSTR lpszModuleName) {
  const ModuleResources *pModule = win16::module::CurrentModule();
  if (pModule == nullptr || lpszModuleName == nullptr || IS_INTRESOURCE(lpszModuleName)) {
    return 0;
  }
  return NamesModule(lpszModuleName, pModule->pszModuleName) ? kModule : 0;
}

int GetModuleFileName(HINSTANCE hInstance, LPSTR lpszFileName, int cbFileName) {
  const ModuleResources *pModule = win16::module::CurrentModule();
  if (lpszFileName == nullptr || cbFileName <= 0) {
    return 0;
  }
  // Emptied before the handle check, so an unknown handle leaves a valid empty string behind.
  lpszFileName[0] = '\0';
  if (pModule == nullptr || (hInstance != kModule && hInstance != win16::module::CurrentInstance())) {
    return 0;
  }
  const char *dir = win16::module::StartDirectory();
  size_t cchDir = strlen(dir);
  // A root such as "C:\" already ends in a backslash, and an empty directory gets none, which
  // leaves just the file name.
  const char *sep = cchDir == 0 || dir[cchDir - 1] == '\\' ? "" : "\\";
  int n = wnsprintf(lpszFileName, cbFileName, "%s%s%s.EXE", dir, sep, pModule->pszModuleName);
  // Runs after formatting so that directory and module name are both uppercased.
  AnsiUpper(lpszFileName);
  return n;
}

DWORD GetVersion(void) { return 0x05000A03; }

DWORD GetWinFlags(void) { return WF_PMODE | WF_CPU486 | WF_ENHANCED | WF_80x87; }
