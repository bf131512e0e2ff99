// Window classes: registering, finding and describing them.
#include <algorithm>
#include <cstring>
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

}  // namespace win16::user

using namespace win16::user;

ATOM RegisterClass(const WNDCLASS *lpWndClass) {
  if (lpWndClass == nullptr || lpWndClass->lpszClassName == nullptr || lpWndClass->lpfnWndProc == nullptr ||
      lpWndClass->cbClsExtra < 0 || lpWndClass->cbWndExtra < 0 || lpWndClass->cbClsExtra > 256 ||
      lpWndClass->cbWndExtra > 256) {
    return 0;
  }
  if (!IS_INTRESOURCE(lpWndClass->lpszClassName) && lpWndClass->lpszClassName[0] == '\0') {
    return 0;
  }
  RegisterSystemClasses();
  if (FindClass(lpWndClass->lpszClassName)) {
    return 0;
  }
  auto pClass = std::make_unique<WindowClass>();
  pClass->name = ClassKey(lpWndClass->lpszClassName);
  pClass->wc = *lpWndClass;
  pClass->wc.lpszClassName = nullptr;
  if (lpWndClass->lpszMenuName && !IS_INTRESOURCE(lpWndClass->lpszMenuName)) {
    pClass->menuName = lpWndClass->lpszMenuName;
  }
  pClass->extra.assign(size_t(lpWndClass->cbClsExtra), 0);
  g_classes.push_back(std::move(pClass));
  WindowClass *pStored = g_classes.back().get();
  if (!pStored->menuName.empty()) {
    pStored->wc.lpszMenuName = pStored->menuName.c_str();
  }
  return ATOM(0xC000 + g_classes.size());
}

BOOL GetClassInfo(HINSTANCE, LPCSTR lpClassName, LPWNDCLASS lpWndClass) {
  RegisterSystemClasses();
  WindowClass *pClass = FindClass(lpClassName);
  if (pClass == nullptr || lpWndClass == nullptr) {
    return FALSE;
  }
  *lpWndClass = pClass->wc;
  lpWndClass->lpszClassName = lpClassName;
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR lpClassName, int cchClassName) {
  Window *pWindow = Lookup(hwnd);
  if (pWindow == nullptr || pWindow->pClass == nullptr || lpClassName == nullptr || cchClassName <= 0) {
    return 0;
  }
  size_t n = std::min(pWindow->pClass->name.size(), size_t(cchClassName - 1));
  memcpy(lpClassName, pWindow->pClass->name.data(), n);
  lpClassName[n] = '\0';
  return int(n);
}
