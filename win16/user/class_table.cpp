// The window classes by name, the system's and the program's.
#include <string>

#include "host/ascii.h"
#include "user/window_table.h"

namespace win16::user {

namespace {

std::string ClassKey(LPCSTR lpClassName) {
  if (IS_INTRESOURCE(lpClassName)) {
    std::string key(1, '#');
    key += std::to_string((uintptr_t)lpClassName);
    return key;
  }
  return lpClassName;
}

std::vector<std::unique_ptr<WindowClass>> g_classes;

}  // namespace

WindowClass *FindClass(LPCSTR lpClassName) {
  if (lpClassName == nullptr) {
    return nullptr;
  }
  std::string key = ClassKey(lpClassName);
  for (auto &pClass : g_classes) {
    if (ascii::CompareNoCase(pClass->name.c_str(), key.c_str()) == 0) {
      return pClass.get();
    }
  }
  return nullptr;
}

WindowClass *AddClass(const WNDCLASS &wc) {
  auto pClass = std::make_unique<WindowClass>();
  pClass->name = ClassKey(wc.lpszClassName);
  pClass->wc = wc;
  pClass->wc.lpszClassName = nullptr;
  if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
    pClass->menuName = wc.lpszMenuName;
  }
  pClass->extra.assign(size_t(wc.cbClsExtra), 0);
  g_classes.push_back(std::move(pClass));
  WindowClass *pStored = g_classes.back().get();
  if (!pStored->menuName.empty()) {
    pStored->wc.lpszMenuName = pStored->menuName.c_str();
  }
  pStored->atom = ATOM(0xC000 + g_classes.size());
  return pStored;
}

}  // namespace win16::user
