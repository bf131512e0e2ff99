// destination.cpp - the destination the user typed, checked when Continue
// is pressed: a drive letter and a colon, a drive that exists and can be
// written, and a path DOS can hold.  Each fault has its own message and
// leaves the dialog open with the text as typed.
#include "dos/dos.h"
#include "install/install.h"
#include "resources/resources.h"

namespace {

// The longest directory DOS makes, after the drive ("\A\B").
constexpr int kMaxDosDir = 64;

BOOL IsDosNameChar(char ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return TRUE;
  for (LPCSTR p = "$%'-_@~`!(){}^#&"; *p; ++p) {
    if (*p == ch) return TRUE;
  }
  return FALSE;
}

// One part of a path, cchPart characters: an 8.3 name.
BOOL IsDosName(LPCSTR lpszPart, int cchPart) {
  int cchName = 0, cchExt = -1;
  for (int i = 0; i < cchPart; ++i) {
    char ch = lpszPart[i];
    if (ch == '.') {
      if (cchExt >= 0) return FALSE;
      cchExt = 0;
    } else if (!IsDosNameChar(ch)) {
      return FALSE;
    } else if (cchExt >= 0) {
      ++cchExt;
    } else {
      ++cchName;
    }
  }
  return cchName >= 1 && cchName <= 8 && cchExt != 0 && cchExt <= 3;
}

// "X:\" and then 8.3 names parted by single back-slashes.
BOOL IsDosPath(LPCSTR lpszPath) {
  if (lstrlen(lpszPath) - 2 > kMaxDosDir) return FALSE;
  LPCSTR lpszPart = lpszPath + 3;
  while (*lpszPart) {
    int cch = 0;
    while (lpszPart[cch] && lpszPart[cch] != '\\') ++cch;
    if (!IsDosName(lpszPart, cch)) return FALSE;
    lpszPart += cch;
    if (*lpszPart == '\\') ++lpszPart;
  }
  return TRUE;
}

// TRUE when the directory nearest to lpszPath that exists takes a new file.
// A new file that is closed at once leaves nothing behind.
BOOL IsWriteProtected(LPCSTR lpszPath) {
  char szDir[PATH_SIZE];
  lstrcpyn(szDir, lpszPath, sizeof szDir);
  while (lstrlen(szDir) > 3 && !DOSVALIDDIR(szDir)) STRIPPATHNAME(szDir);
  char szProbe[PATH_SIZE];
  lstrcpyn(szProbe, szDir, sizeof szProbe);
  CATPATH(szProbe, sizeof szProbe, "SETUP.TMP");
  UINT uMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  int hProbe = Win16CreateReplacement(szProbe);
  BOOL fProtected = hProbe < 0 && DosLastError() == DOSERR_WRITE_PROTECT;
  if (hProbe >= 0) _close(hProbe);
  SetErrorMode(uMode);
  return fProtected;
}

void wsDestMessage(UINT wId, LPCSTR lpszArg) {
  char szFormat[STRING_SIZE];
  WSLOADSZ(wId, szFormat);
  char szText[STRING_SIZE + PATH_SIZE];
  wnsprintf(szText, sizeof szText, szFormat, lpszArg);
  MessageBox(0, szText, WSLOADSZ(IDS_INSTALLERROR, nullptr), MB_SYSTEMMODAL | MB_ICONEXCLAMATION | MB_OK);
}

}  // namespace

BOOL wsCheckDestination(void) {
  AnsiUpper(szSetupPath);
  // "C:\FENDRAL\" is the directory C:\FENDRAL; the root keeps its back-slash.
  int cch = lstrlen(szSetupPath);
  if (cch > 3 && szSetupPath[cch - 1] == '\\') szSetupPath[cch - 1] = '\0';
  char ch = szSetupPath[0];
  if (ch < 'A' || ch > 'Z' || szSetupPath[1] != ':' || szSetupPath[2] != '\\') {
    FNOKMSGBOX(IDS_NODRIVELETTER);
    return FALSE;
  }
  char szDrive[3] = {ch, ':', '\0'};
  if (GetDriveType(ch - 'A') == 0) {
    wsDestMessage(IDS_NOSUCHDRIVE, szDrive);
    return FALSE;
  }
  if (!IsDosPath(szSetupPath)) {
    wsDestMessage(IDS_BADDOSNAME, szSetupPath);
    return FALSE;
  }
  if (IsWriteProtected(szSetupPath)) {
    wsDestMessage(IDS_DESTPROTECTED, szDrive);
    return FALSE;
  }
  return TRUE;
}
