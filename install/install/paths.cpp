// paths.cpp - the string loader and the routines on paths and numbers.
#include "install/install.h"

namespace {

BOOL IsSeparator(char ch) { return ch == '\\' || ch == '/' || ch == ':'; }

}  // namespace

LPSTR WSLOADSZ(UINT wId, LPSTR lpBuf) {
  if (lpBuf == nullptr) lpBuf = bufTmp;
  if (LoadString(hInstWS, wId, lpBuf, STRING_SIZE) == 0) lpBuf[0] = '\0';
  return lpBuf;
}

void CATPATH(LPSTR lpszPath, int cbPath, LPCSTR lpszAdd) {
  if (lpszAdd[0] != '\0' && lpszAdd[1] == ':') lpszAdd += 2;
  while (lpszAdd[0] == '.' && (lpszAdd[1] == '\\' || lpszAdd[1] == '/')) lpszAdd += 2;
  if (lpszAdd[0] == '\0' || (lpszAdd[0] == '.' && lpszAdd[1] == '\0')) return;
  int cch = lstrlen(lpszPath);
  if (cch > 0 && !IsSeparator(lpszPath[cch - 1])) {
    if (cch + 2 >= cbPath) return;
    lpszPath[cch++] = '\\';
    lpszPath[cch] = '\0';
  }
  lstrcpyn(lpszPath + cch, lpszAdd, cbPath - cch);
}

LPSTR FILENAME(LPCSTR lpszPath) {
  LPCSTR lpszEnd = lpszPath + lstrlen(lpszPath);
  while (lpszEnd > lpszPath && !IsSeparator(lpszEnd[-1])) --lpszEnd;
  return const_cast<LPSTR>(lpszEnd);
}

LPSTR STRIPPATHNAME(LPSTR lpszPath) {
  LPSTR lpszName = FILENAME(lpszPath);
  if (lpszName - lpszPath >= 2 && (lpszName[-1] == '\\' || lpszName[-1] == '/') && lpszName[-2] != ':') {
    --lpszName;
  }
  *lpszName = '\0';
  return lpszPath;
}

LONG ATOI(LPCSTR lpsz) {
  DWORD dwValue = 0;
  for (; *lpsz >= '0' && *lpsz <= '9'; ++lpsz) dwValue = dwValue * 10 + (DWORD)(*lpsz - '0');
  return (LONG)dwValue;
}
