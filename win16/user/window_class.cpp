// Window classes: what a program registers and asks of them.
#include <algorithm>
#include <cstring>
#include <string>

#include "user/system_classes.h"
#include "user/window_table.h"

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
  return AddClass(*lpWndClass)->atom;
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
