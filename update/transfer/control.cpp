// control.cpp - finding a disk's control file and reading its number.
#include "transfer/transfer.h"

namespace {

// Control files are searched with ordinary, hidden and system files and
// directories.
const unsigned kControlSearch = _A_HIDDEN | _A_SYSTEM | _A_SUBDIR;

}  // namespace

BOOL FindControlFile(char chDrive, LPSTR lpszName) {
  char szPattern[PATH_SIZE];
  wnsprintf(szPattern, sizeof szPattern, "%c:\\%s.*", chDrive, CONTROL_NAME);
  struct find_t ft;
  if (_dos_findfirst(szPattern, kControlSearch, &ft) != 0) return FALSE;
  lstrcpyn(lpszName, ft.name, NAME_SIZE);
  return TRUE;
}

WORD ParseDiskNumber(LPCSTR lpszText) {
  LONG lNumber = ParseLong(lpszText);
  return lNumber < 0 || lNumber > 0xFFFF ? 0 : (WORD)lNumber;
}

WORD DiskNumberOfName(LPCSTR lpszName) {
  while (*lpszName && *lpszName != '.') ++lpszName;
  return *lpszName ? ParseDiskNumber(lpszName + 1) : 0;
}

WORD ProbeDiskNumber(char chDrive) {
  char szName[NAME_SIZE];
  return FindControlFile(chDrive, szName) ? DiskNumberOfName(szName) : 0;
}

void ControlFilePath(char chDrive, WORD nNumber, LPSTR lpszPath, int cbPath) {
  wnsprintf(lpszPath, cbPath, "%c:\\%s.%.3u", chDrive, CONTROL_NAME, nNumber);
}
