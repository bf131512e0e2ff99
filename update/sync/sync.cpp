// sync.cpp - the synchronize pass.
//
// The run ledger names, per directory, every file that the transferring PC
// has; a file of a configured path that it does not name no longer exists
// there and is offered for deletion.  The ledger itself is never offered:
// it lies on the To drive for the whole pass, and every answer after its
// loss would take every file for one the transferring PC no longer has.
#include "sync/sync.h"

#include "common/files.h"
#include "resources/resources.h"

namespace {

const char kSettings[] = "xfer.settings";
const char kPaths[] = "xfer.path";
const char kExclusions[] = "xfer.exclude";
// A working path of one level of the search, and its file mask.
const int kWorkSize = 128;
const int kMaskSize = 16;
// The list of deleted files shows the latest ones.
const WORD kShadListMax = 8;

BOOL fAskEachFile;
DWORD cSyncDeleted;  // unsigned 32 bits: a pass may delete more than 65,535 files
WORD cShadListLines;
HWND hwndShadInfo;

BOOL HasWildcard(LPCSTR lpsz) {
  for (; *lpsz; ++lpsz) {
    if (*lpsz == '*' || *lpsz == '?') return TRUE;
  }
  return FALSE;
}

BOOL HasBackslash(LPCSTR lpsz) {
  for (; *lpsz; ++lpsz) {
    if (*lpsz == '\\') return TRUE;
  }
  return FALSE;
}

// Appends lpszTail to the text in a buffer of cbBuffer bytes, as far as it fits.
void Append(LPSTR lpszBuffer, int cbBuffer, LPCSTR lpszTail) {
  int cch = lstrlen(lpszBuffer);
  if (cch < cbBuffer - 1) lstrcpyn(lpszBuffer + cch, lpszTail, cbBuffer - cch);
}

// TRUE, with the pass ended and the user told, when the last read of the
// run ledger could not read it: a listing, an exclusion or a setting missed
// that way would have a file deleted that the transferring PC still has.
BOOL RunLedgerUnreadable(void) {
  if (!Win16ProfileUnreadable(szRunDbPath)) return FALSE;
  if (!fAbort) ShowFileError(IDS_ERRORREADING, szRunDbPath, TRUE, MB_ICONEXCLAMATION);
  fAbort = TRUE;
  return TRUE;
}

// The value of key "PATH<n>" of a section of the run ledger.
BOOL ReadNumberedPath(LPCSTR lpszSection, int n, LPSTR lpszPath) {
  char szKey[NUMBER_SIZE + 4];
  wnsprintf(szKey, sizeof szKey, "%s%d", "PATH", n);
  GetPrivateProfileString(lpszSection, szKey, "", lpszPath, PATH_SIZE, szRunDbPath);
  return !RunLedgerUnreadable() && lpszPath[0] != '\0';
}

BOOL IsYes(LPCSTR lpszKey) {
  char szValue[PATH_SIZE];
  GetPrivateProfileString(kSettings, lpszKey, "", szValue, sizeof szValue, szRunDbPath);
  return !RunLedgerUnreadable() && lstrcmp(szValue, "YES") == 0;
}

BOOL AnyFileMatches(LPCSTR lpszPath) {
  struct find_t ft;
  return _dos_findfirst(lpszPath, ATTR_FILES, &ft) == 0;
}

// The name or extension of an exclusion entry against the file's: with a
// wildcard, position by position over the positions that both have.
BOOL PartMatches(LPCSTR lpszEntry, LPCSTR lpszFile) {
  if (!HasWildcard(lpszEntry)) return lstrcmp(lpszEntry, lpszFile) == 0;
  for (int i = 0; lpszEntry[i] && lpszFile[i]; ++i) {
    if (lpszEntry[i] != '*' && lpszEntry[i] != '?' && lpszEntry[i] != lpszFile[i]) return FALSE;
  }
  return TRUE;
}

struct PathParts {
  char szDrive[_MAX_DRIVE];
  char szDir[_MAX_DIR];
  char szName[_MAX_FNAME];
  char szExt[_MAX_EXT];
};

// A bare name or pattern: the extension from its last dot on.
void SplitBareName(LPCSTR lpszEntry, PathParts *pParts) {
  pParts->szDrive[0] = '\0';
  pParts->szDir[0] = '\0';
  int iDot = -1;
  for (int i = 0; lpszEntry[i]; ++i) {
    if (lpszEntry[i] == '.') iDot = i;
  }
  int cchName = iDot == -1 ? lstrlen(lpszEntry) : iDot;
  lstrcpyn(pParts->szName, lpszEntry, cchName + 1 < _MAX_FNAME ? cchName + 1 : _MAX_FNAME);
  lstrcpyn(pParts->szExt, iDot == -1 ? "" : lpszEntry + iDot, _MAX_EXT);
}

BOOL EntryMatches(LPCSTR lpszEntry, const PathParts &file) {
  PathParts entry;
  if (HasBackslash(lpszEntry)) {
    char szEntry[kWorkSize];
    lstrcpyn(szEntry, lpszEntry, sizeof szEntry);
    if (!HasWildcard(szEntry) && !AnyFileMatches(szEntry)) Append(szEntry, sizeof szEntry, "\\*.*");
    _splitpath(szEntry, entry.szDrive, entry.szDir, entry.szName, entry.szExt);
  } else {
    SplitBareName(lpszEntry, &entry);
  }
  return (entry.szDrive[0] == '\0' || lstrcmp(entry.szDrive, file.szDrive) == 0) &&
         (entry.szDir[0] == '\0' || lstrcmp(entry.szDir, file.szDir) == 0) && PartMatches(entry.szExt, file.szExt) &&
         PartMatches(entry.szName, file.szName);
}

// A configured path as the run ledger has it must start with a drive and
// its root; anything else would name files relative to whatever drive and
// directory are current.
BOOL IsRootedPath(LPCSTR lpszPath) { return lpszPath[0] != '\0' && lpszPath[1] == ':' && lpszPath[2] == '\\'; }

// The configured path as the search takes it: a pattern, a drive root with
// "*.*", a directory with "\*.*", or a file.  FALSE when its drive is not
// ready: the pass ends.
BOOL ClassifyPath(LPSTR lpszPath, int cbPath) {
  if (HasWildcard(lpszPath)) return TRUE;
  if (lstrlen(lpszPath) <= 3) {
    Append(lpszPath, cbPath, "*.*");
    return TRUE;
  }
  if (AnyFileMatches(lpszPath) || errno != ENOENT) return TRUE;
  if (DriveNotReady(lpszPath)) return FALSE;
  struct find_t ft;
  if (_dos_findfirst(lpszPath, _A_HIDDEN | _A_SYSTEM | _A_SUBDIR, &ft) == 0 && (ft.attrib & _A_SUBDIR) != 0) {
    Append(lpszPath, cbPath, "\\*.*");
  }
  return TRUE;
}

// TRUE when the run ledger lists the file: under its directory without the
// drive, a non-empty value for its name; TRUE too when it cannot be read.
BOOL IsListed(LPCSTR lpszDir, LPCSTR lpszName) {
  char szSection[kWorkSize];
  lstrcpyn(szSection, lpszDir + 2, sizeof szSection);
  int cch = lstrlen(szSection);
  if (cch > 0 && szSection[cch - 1] == '\\') szSection[cch - 1] = '\0';
  GetPrivateProfileString(szSection, lpszName, "", szMsg, PATH_SIZE, szRunDbPath);
  return RunLedgerUnreadable() || szMsg[0] != '\0';
}

// Asks about one file.  TRUE when it is to be deleted.
BOOL ChooseDelete(HWND hwndStatus, LPCSTR lpszPath) {
  if (!fAskEachFile) return TRUE;
  wnsprintf(szMsg, sizeof szMsg, "%s%s%s%s?", LoadMsgString(IDS_SYNCQUESTION1, 0), LoadMsgString(IDS_SYNCQUESTION2, 1),
            LoadMsgString(IDS_SYNCQUESTION3, 2), lpszPath);
  MessageBeep(0);
  DialogBox(hInstUpdate, "VERIFY", hwndStatus, DLGVERIFY);
  switch (nDlgResult) {
    case VERIFY_YES:
      return TRUE;
    case VERIFY_ALL:
      fAskEachFile = FALSE;
      return TRUE;
    case VERIFY_NO:
      fDeclinedDelete = TRUE;
      return FALSE;
    default:
      fAbort = TRUE;
      return FALSE;
  }
}

// Deletes the file, once more without its attributes when that fails.  TRUE
// when it is gone.
BOOL DeleteSyncFile(LPCSTR lpszPath) {
  if (_unlink(lpszPath) == 0) return TRUE;
  _dos_setfileattr(lpszPath, _A_NORMAL);
  if (_unlink(lpszPath) == 0) return TRUE;
  if (errno == ENOENT && DriveNotReady(lpszPath)) {
    ShowDriveNotReady(GetFocus(), IDS_PURGE, lpszPath, MB_TASKMODAL | MB_ICONEXCLAMATION);
    fAbort = TRUE;
  }
  return FALSE;
}

void ListDeleted(HWND hwndStatus, LPCSTR lpszPath) {
  ++cSyncDeleted;
  char szCount[NUMBER_SIZE];
  wnsprintf(szCount, sizeof szCount, "%lu", cSyncDeleted);
  SetDlgItemText(hwndStatus, IDC_DELETEDCOUNT, szCount);
  if (cShadListLines == kShadListMax) {
    SendDlgItemMessage(hwndStatus, IDC_DELETEDLIST, LB_DELETESTRING, 0, 0);
  } else {
    ++cShadListLines;
  }
  SendDlgItemMessage(hwndStatus, IDC_DELETEDLIST, LB_ADDSTRING, 0, (LPARAM)lpszPath);
}

// The files of one directory that match the mask; TRUE when one was deleted.
BOOL SyncFiles(LPCSTR lpszDir, LPCSTR lpszMask, HWND hwndStatus, BOOL fExclude) {
  BOOL fDeleted = FALSE;
  char szSearch[kWorkSize];
  wnsprintf(szSearch, sizeof szSearch, "%s%s", lpszDir, lpszMask);
  struct find_t ft;
  for (unsigned uFound = _dos_findfirst(szSearch, ATTR_FILES, &ft); uFound == 0 && !fAbort;
       uFound = _dos_findnext(&ft)) {
    PumpMessages();
    char szFile[kWorkSize];
    wnsprintf(szFile, sizeof szFile, "%s%s", lpszDir, ft.name);
    SetDlgItemText(hwndStatus, IDC_SEARCHPATH, szFile);
    if (fExclude && IsSyncExcluded(szFile)) continue;
    if (lstrcmpi(szFile, szRunDbPath) == 0) continue;
    if (IsListed(lpszDir, ft.name)) continue;
    if (!ChooseDelete(hwndStatus, szFile) || fAbort) continue;
    SetDlgItemText(hwndStatus, IDC_SEARCHPATH, szFile);
    if (!DeleteSyncFile(szFile)) continue;
    fDeleted = TRUE;
    if (!fAbort) ListDeleted(hwndStatus, szFile);
  }
  return fDeleted;
}

}  // namespace

BOOL SyncDirectory(LPCSTR lpszSearch, BOOL fInclude, HWND hwndStatus, LPCSTR lpszMask, BOOL fExclude) {
  BOOL fEmptied = FALSE;
  char szMask[kMaskSize];
  lstrcpyn(szMask, lpszMask, sizeof szMask);
  char szDir[kWorkSize];
  lstrcpyn(szDir, lpszSearch, sizeof szDir);
  CutToDirectory(szDir);
  char szWork[kWorkSize];
  wnsprintf(szWork, sizeof szWork, "%s*.*", szDir);

  struct find_t ft;
  for (unsigned uFound = fInclude ? _dos_findfirst(szWork, _A_HIDDEN | _A_SYSTEM | _A_SUBDIR, &ft) : 1;
       uFound == 0 && !fAbort; uFound = _dos_findnext(&ft)) {
    PumpMessages();
    SetDlgItemText(hwndStatus, IDC_SEARCHPATH, szWork);
    if ((ft.attrib & _A_SUBDIR) == 0 || ft.name[0] == '.') continue;
    char szSub[kWorkSize];
    wnsprintf(szSub, sizeof szSub, "%s%s\\%s", szDir, ft.name, szMask);
    if (SyncDirectory(szSub, fInclude, hwndStatus, szMask, fExclude)) fEmptied = TRUE;
  }

  if (SyncFiles(szDir, szMask, hwndStatus, fExclude)) fEmptied = TRUE;

  // The directory itself goes when the pass left nothing in it; a root
  // never, nor one that was empty before.
  szDir[lstrlen(szDir) - 1] = '\0';
  if (!fEmptied || lstrlen(szDir) <= 3 || fAbort) return FALSE;
  SetDlgItemText(hwndStatus, IDC_SEARCHPATH, szDir);
  return _rmdir(szDir) == 0;
}

int IsSyncExcluded(LPCSTR lpszPath) {
  PathParts file;
  _splitpath(lpszPath, file.szDrive, file.szDir, file.szName, file.szExt);
  char szEntry[PATH_SIZE];
  for (int n = 1; ReadNumberedPath(kExclusions, n, szEntry); ++n) {
    if (EntryMatches(szEntry, file)) return 1;
  }
  return 0;
}

void SynchronizePass(HWND hDlg) {
  cShadListLines = 0;
  cSyncDeleted = 0;
  EnableWindow(hwndProgress, FALSE);
  hwndShadInfo = CreateDialog(hInstUpdate, "SHADINFO", hwndProgress, SHADOW);
  BOOL fInclude = IsYes("IncludeSubdirectories");
  BOOL fExclude = IsYes("DoExclusions");
  fAskEachFile = TRUE;

  char szConfigured[PATH_SIZE];
  for (int n = 1; !fAbort && ReadNumberedPath(kPaths, n, szConfigured); ++n) {
    LRESULT iSel = SendDlgItemMessage(hDlg, IDC_TOLIST, CB_GETCURSEL, 0, 0);
    char szTo[PATH_SIZE] = "";
    if (iSel != CB_ERR && SendDlgItemMessage(hDlg, IDC_TOLIST, CB_GETLBTEXTLEN, (WPARAM)iSel, 0) < PATH_SIZE) {
      SendDlgItemMessage(hDlg, IDC_TOLIST, CB_GETLBTEXT, (WPARAM)iSel, (LPARAM)szTo);
    }
    if (szTo[0] == '\0') {
      MessageBeep(0);
      MessageBox(0, "To drive not specified", nullptr, MB_OK);
      break;
    }
    if (!IsRootedPath(szConfigured)) continue;
    char szPath[kWorkSize];
    lstrcpyn(szPath, szConfigured, sizeof szPath);
    szPath[0] = szTo[0];
    if (!ClassifyPath(szPath, sizeof szPath)) break;
    LPCSTR lpszMask = szPath;
    for (LPCSTR p = szPath; *p; ++p) {
      if (*p == '\\') lpszMask = p + 1;
    }
    SyncDirectory(szPath, fInclude, hwndShadInfo, lpszMask, fExclude);
  }

  EnableWindow(hwndProgress, TRUE);
  DestroyWindow(hwndShadInfo);
  hwndShadInfo = 0;
}

BOOL SHADOW(HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && LOWORD(wParam) == IDC_SHADCANCEL) {
    fAbort = TRUE;
    return TRUE;
  }
  return FALSE;
}

BOOL DLGVERIFY(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    SetDlgItemText(hDlg, IDC_VERIFYTEXT, szMsg);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDC_VERIFYYES:
      nDlgResult = VERIFY_YES;
      break;
    case IDC_VERIFYNO:
      nDlgResult = VERIFY_NO;
      break;
    case IDC_VERIFYCANCEL:
      nDlgResult = VERIFY_CANCEL;
      break;
    case IDC_VERIFYALL:
      nDlgResult = VERIFY_ALL;
      break;
    default:
      return FALSE;
  }
  EndDialog(hDlg, 1);
  return TRUE;
}
