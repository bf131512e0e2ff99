// conflict.cpp - the conflict dialog, in which the user settles a destination
// file that must not simply be overwritten, and the rename dialog with its
// DOS name check.
#include "engine/engine.h"
#include "resources/resources.h"

namespace {

// Characters that no part of a DOS file name may hold.
const char kForbidden[] = "\"/\\[]:<>+=;|,";

// A file's date and time as the explanation shows them: month/day/year
// (four digits) and hour:minute (two digits) on a 12-hour clock.
struct ShownStamp {
  int nMonth, nDay, nYear, nHour, nMinute;
  char chHalf;  // 'a' or 'p'
};

ShownStamp StampOf(LPCSTR lpszPath) {
  struct find_t ft;
  unsigned uDate = 0, uTime = 0;
  if (_dos_findfirst(lpszPath, ATTR_FILES, &ft) == 0) {
    uDate = ft.wr_date;
    uTime = ft.wr_time;
  }
  ShownStamp s;
  s.nMonth = (int)((uDate >> 5) & 0x0F);
  s.nDay = (int)(uDate & 0x1F);
  s.nYear = (int)((uDate >> 9) & 0x7F) + 1980;
  int nHour = (int)((uTime >> 11) & 0x1F);
  s.nMinute = (int)((uTime >> 5) & 0x3F);
  s.chHalf = nHour < 12 ? 'a' : 'p';
  s.nHour = nHour % 12 == 0 ? 12 : nHour % 12;
  return s;
}

LPCSTR FileNameOf(LPCSTR lpszPath) {
  LPCSTR lpszName = lpszPath;
  for (LPCSTR p = lpszPath; *p; ++p) {
    if (*p == '\\') lpszName = p + 1;
  }
  return lpszName;
}

void ComposeExplanation(void) {
  BOOL fBothChanged = nDlgResult == CONFLICT_BOTHCHANGED;
  ShownStamp tsTransfer = StampOf(szConflictSource);
  ShownStamp tsDest = StampOf(szConflictDest);
  const ShownStamp &first = fBothChanged ? tsTransfer : tsDest;
  const ShownStamp &second = fBothChanged ? tsDest : tsTransfer;
  UINT wFirst = fBothChanged ? IDS_BOTHCHANGED1 : IDS_DESTNEWER1;
  wnsprintf(szMsg2, sizeof szMsg2, "%s%s dated %d/%d/%d %d:%02d %cm %s%d/%d/%d %d:%02d %cm %s%s%s",
            LoadMsgString(wFirst, 0), FileNameOf(szConflictSource), first.nMonth, first.nDay, first.nYear, first.nHour,
            first.nMinute, first.chHalf, LoadMsgString(wFirst + 1, 1), second.nMonth, second.nDay, second.nYear,
            second.nHour, second.nMinute, second.chHalf, LoadMsgString(wFirst + 2, 2), LoadMsgString(wFirst + 3, 3),
            LoadMsgString(wFirst + 4, 4));
}

BOOL HasForbidden(LPCSTR lpPart, int cchPart) {
  for (int i = 0; i < cchPart; ++i) {
    for (LPCSTR f = kForbidden; *f; ++f) {
      if (lpPart[i] == *f) return TRUE;
    }
  }
  return FALSE;
}

// One part of a name: at most 8 characters, or 1 to 8 before its first dot
// and at most 3 after it.
BOOL IsValidPart(LPCSTR lpPart, int cchPart) {
  if (HasForbidden(lpPart, cchPart)) return FALSE;
  int iDot = 0;
  while (iDot < cchPart && lpPart[iDot] != '.') ++iDot;
  if (iDot == cchPart) return cchPart <= 8;
  return iDot >= 1 && iDot <= 8 && cchPart - iDot - 1 <= 3;
}

// A name without back-slashes is one part; in a name with back-slashes every
// part after a back-slash is checked, and the text before the first is not.
BOOL AreValidParts(LPCSTR lpszName) {
  int cchName = lstrlen(lpszName);
  int iFirstSlash = 0;
  while (iFirstSlash < cchName && lpszName[iFirstSlash] != '\\') ++iFirstSlash;
  if (iFirstSlash == cchName) return IsValidPart(lpszName, cchName);
  for (int iStart = iFirstSlash + 1; iStart <= cchName;) {
    int iEnd = iStart;
    while (iEnd < cchName && lpszName[iEnd] != '\\') ++iEnd;
    if (!IsValidPart(lpszName + iStart, iEnd - iStart)) return FALSE;
    iStart = iEnd + 1;
  }
  return TRUE;
}

BOOL HasDotAfterBackslash(LPCSTR lpszName) {
  for (int i = 0; lpszName[i]; ++i) {
    if (lpszName[i] == '.') return i > 0 && lpszName[i - 1] == '\\';
  }
  return FALSE;
}

void ShowNameProblem(HWND hwndOwner) {
  MessageBeep(0);
  MessageBox(hwndOwner, szMsg2, nullptr, MB_ICONINFORMATION);
  // The name is to be typed again: its field takes the focus, all selected.
  HWND hwndName = GetDlgItem(hwndOwner, IDC_NEWNAME);
  if (hwndName == 0) return;
  SetFocus(hwndName);
  SendMessage(hwndName, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

BOOL HasWildcard(LPCSTR lpszName) {
  for (; *lpszName; ++lpszName) {
    if (*lpszName == '*' || *lpszName == '?') return TRUE;
  }
  return FALSE;
}

// The device names of DOS: a file of such a name (with any extension) would
// be the device, never a file.
const char *const kDeviceNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                    "COM3", "COM4", "LPT1", "LPT2", "LPT3"};

BOOL IsDeviceName(LPCSTR lpszName) {
  char szBase[9];
  int i = 0;
  for (; lpszName[i] && lpszName[i] != '.' && i < (int)sizeof szBase - 1; ++i) szBase[i] = lpszName[i];
  szBase[i] = '\0';
  // Trailing blanks do not make another name.
  while (i > 0 && szBase[i - 1] == ' ') szBase[--i] = '\0';
  for (const char *pszDevice : kDeviceNames) {
    if (lstrcmpi(szBase, pszDevice) == 0) return TRUE;
  }
  return FALSE;
}

// The new name is a name in the destination's own directory: no drive, no
// directory, not "." or "..", and no device.  FALSE, the user told, when it
// is not.
BOOL IsNameInSameDirectory(HWND hwndOwner, LPCSTR lpszName) {
  BOOL fPath = FALSE;
  for (LPCSTR p = lpszName; *p; ++p) {
    if (*p == '\\' || *p == ':' || *p == '/') fPath = TRUE;
  }
  if (fPath || lstrcmp(lpszName, ".") == 0 || lstrcmp(lpszName, "..") == 0) {
    wnsprintf(szMsg2, sizeof szMsg2, "%s is not a file name. Please type a name without a drive or directory.",
              lpszName);
  } else if (IsDeviceName(lpszName)) {
    wnsprintf(szMsg2, sizeof szMsg2, "%s is the name of a device. Please choose another name.", lpszName);
  } else {
    return TRUE;
  }
  ShowNameProblem(hwndOwner);
  return FALSE;
}

// A new name that another file or directory of the destination's directory
// has already would overwrite it: refused, the user told, and asked again.
BOOL NameIsTaken(HWND hwndOwner, LPCSTR lpszName) {
  char szPath[PATH_SIZE];
  lstrcpyn(szPath, szConflictDest, sizeof szPath);
  CutToDirectory(szPath);
  int cchDir = lstrlen(szPath);
  if (cchDir + lstrlen(lpszName) >= PATH_SIZE) return FALSE;
  lstrcpyn(szPath + cchDir, lpszName, PATH_SIZE - cchDir);
  struct find_t ft;
  if (_dos_findfirst(szPath, ATTR_FILES | _A_SUBDIR, &ft) != 0) return FALSE;
  wnsprintf(szMsg2, sizeof szMsg2, "%s already exists. Please choose another name.", szPath);
  ShowNameProblem(hwndOwner);
  return TRUE;
}

}  // namespace

BOOL UPDATEERRORCHECK(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    ComposeExplanation();
    SetDlgItemText(hDlg, IDC_WARNTEXT, szMsg2);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDC_WARNCANCEL:
      nDlgResult = CHOICE_CANCEL;
      EndDialog(hDlg, 1);
      return TRUE;
    case IDC_OVERWRITE:
      nDlgResult = CHOICE_OVERWRITE;
      EndDialog(hDlg, 1);
      return TRUE;
    case IDC_RENAME:
      szMsg[0] = '\0';
      DialogBox(hInstUpdate, "FILERENAME", hDlg, DLGRENAME);
      if (szMsg[0] == '\0') return TRUE;
      nDlgResult = CHOICE_RENAME;
      EndDialog(hDlg, 1);
      return TRUE;
  }
  return FALSE;
}

BOOL DLGRENAME(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDC_RENAMECANCEL:
      szMsg[0] = '\0';
      EndDialog(hDlg, 1);
      return TRUE;
    case IDC_RENAMEOK:
      szMsg[0] = '\0';
      GetDlgItemText(hDlg, IDC_NEWNAME, szMsg, PATH_SIZE);
      if (szMsg[0] == '\0') return TRUE;
      if (HasWildcard(szMsg)) {
        MessageBox(hDlg, "Global characters (* and ?)\tare not permitted", nullptr, MB_OK);
        return TRUE;
      }
      if (ValidateNewName(hDlg, szMsg, 1) == 0 && IsNameInSameDirectory(hDlg, szMsg) && !NameIsTaken(hDlg, szMsg))
        EndDialog(hDlg, 1);
      return TRUE;
  }
  return FALSE;
}

int ValidateNewName(HWND hwndOwner, LPCSTR lpszName, int) {
  HCURSOR hcurPrevious = SetCursor(LoadCursor(0, IDC_WAIT));
  BOOL fValid = !HasDotAfterBackslash(lpszName);
  int cchName = lstrlen(lpszName);
  if (fValid && cchName > 3 && lpszName[cchName - 1] == '\\') {
    wnsprintf(szMsg2, sizeof szMsg2, "%s%s", lpszName, LoadMsgString(IDS_BACKSLASHEND, 0));
    SetCursor(hcurPrevious);
    ShowNameProblem(hwndOwner);
    return 1;
  }
  fValid = fValid && AreValidParts(lpszName);
  SetCursor(hcurPrevious);
  if (fValid) return 0;
  wnsprintf(szMsg2, sizeof szMsg2, "%s is an invalid filename.", lpszName);
  ShowNameProblem(hwndOwner);
  return 1;
}
