// diskfile.cpp - free space, path cutting, directory creation, attributes;
// and the messages and clean-up of a copy that the walk, the join and the
// expansion share.
#include "common/files.h"
#include "resources/resources.h"

namespace {

// The directory that could not be made last, and DOS's error for it.
char szDirNotMade[PATH_SIZE];
int nDirNotMadeError;

long long DiskBytes(int nDrive, BOOL fFree) {
  struct diskfree_t df;
  if (_dos_getdiskfree((unsigned)nDrive, &df) != 0) {
    errno = EINVAL;
    return -1;
  }
  unsigned long long ullClusters = fFree ? df.avail_clusters : df.total_clusters;
  return (long long)(ullClusters * df.sectors_per_cluster * df.bytes_per_sector);
}

BOOL IsDirectory(LPCSTR lpszPath) {
  unsigned uAttrib;
  return _dos_getfileattr(lpszPath, &uAttrib) == 0 && (uAttrib & _A_SUBDIR) != 0;
}

// Makes one directory; a new one at depth 0 takes the source directory's
// attributes.  1 when it was made or was there already.
int MakeDirectory(LPCSTR lpszDest, LPCSTR lpszSource, int nDepth) {
  if (_mkdir(lpszDest) == 0) {
    unsigned uAttrib;
    if (nDepth == 0 && lstrlen(lpszSource) > 3 && _dos_getfileattr(lpszSource, &uAttrib) == 0) {
      SetFileAttrib(lpszDest, uAttrib);
    }
    return 1;
  }
  int nError = LastDosError();
  if (IsDirectory(lpszDest)) return 1;
  lstrcpyn(szDirNotMade, lpszDest, sizeof szDirNotMade);
  nDirNotMadeError = nError;
  return 0;
}

// A file that another holds (a sharing violation) or a drive that is not
// ready (nWhat names the drive's role), told to the user; OPEN_FAILED, with
// nothing told, when the error was neither.  EACCES is DOS's answer to
// more than a file held open; only DOS's own error tells which it was.
OpenFailure ShowLockedOrNotReady(int nError, LPCSTR lpszPath, UINT nWhat) {
  if (nError == EACCES && IsSharingError(LastDosError())) {
    ShowSharingViolation(GetFocus(), lpszPath);
    return OPEN_SHARING;
  }
  if (nError == ENOENT && DriveNotReady(lpszPath)) {
    ShowDriveNotReady(hwndProgress, nWhat, lpszPath, MB_ICONEXCLAMATION);
    return OPEN_NOTREADY;
  }
  return OPEN_FAILED;
}

LPSTR LastBackslash(LPSTR lpszPath) {
  LPSTR lpLast = nullptr;
  for (LPSTR p = lpszPath; *p; ++p) {
    if (*p == '\\') lpLast = p;
  }
  return lpLast;
}

}  // namespace

long long GetFreeBytes(int nDrive) { return DiskBytes(nDrive, TRUE); }

long long GetDiskBytes(int nDrive) { return DiskBytes(nDrive, FALSE); }

int DriveNumberOf(LPCSTR lpszPath) { return (lpszPath[0] | 0x20) - 'a' + 1; }

BOOL DriveNotReady(LPCSTR lpszPath) { return GetFreeBytes(DriveNumberOf(lpszPath)) == -1 && errno == EINVAL; }

TimeStamp StampOfFile(LPCSTR lpszPath) {
  struct find_t ft;
  if (_dos_findfirst(lpszPath, ATTR_FILES, &ft) != 0) return 0;
  return MAKESTAMP(ft.wr_date, ft.wr_time);
}

void CutToDirectory(LPSTR lpszPath) {
  LPSTR lpLast = LastBackslash(lpszPath);
  if (lpLast) lpLast[1] = '\0';
}

// Parents are made first, each paired with the source directory at the same
// distance from the end of the source path; once the source has no directory
// left, nDepth counts the levels beyond it.  Every level tries its own
// directory once more after its parents, and no more: a directory that still
// cannot be made is left to the caller's create to report.
int CreateDirPath(LPCSTR lpszDest, LPCSTR lpszSource, int nDepth) {
  char szDest[PATH_SIZE], szSource[PATH_SIZE];
  lstrcpyn(szDest, lpszDest, sizeof szDest);
  lstrcpyn(szSource, lpszSource, sizeof szSource);
  if (lstrlen(szDest) <= 3) return 0;
  if (MakeDirectory(szDest, szSource, nDepth)) return 1;

  LPSTR lpDestCut = LastBackslash(szDest);
  if (lpDestCut == nullptr) return 0;
  *lpDestCut = '\0';
  LPSTR lpSourceCut = nullptr;
  if (lstrlen(szSource) <= 3) {
    ++nDepth;
  } else {
    lpSourceCut = LastBackslash(szSource);
    if (lpSourceCut) *lpSourceCut = '\0';
  }
  if (lstrlen(szDest) <= 3) return 0;
  if (CreateDirPath(szDest, szSource, nDepth) == 0) return 0;

  *lpDestCut = '\\';
  if (lpSourceCut) {
    *lpSourceCut = '\\';
  } else {
    --nDepth;
  }
  MakeDirectory(szDest, szSource, nDepth);
  return 1;
}

unsigned SetFileAttrib(LPCSTR lpszPath, unsigned uAttrib) {
  return _dos_setfileattr(lpszPath, uAttrib & SETTABLE_ATTRIBS);
}

BOOL IsSharingError(int nDosError) {
  return nDosError == DOSERR_SHARING_VIOLATION || nDosError == DOSERR_LOCK_VIOLATION;
}

int LastDosError(void) {
  DOSREGS regs = {};
  regs.ax = 0x5900;
  DOS3Call(&regs);
  return regs.ax;
}

BOOL ShowNotWritable(LPCSTR lpszPath, int nDosError) {
  if (nDosError == DOSERR_WRITE_PROTECT) {
    wnsprintf(szMsg, sizeof szMsg, "%s%c%s", LoadMsgString(IDS_CANNOTWRITEDRIVE, 0), lpszPath[0],
              LoadMsgString(IDS_DRIVEPROTECTED, 1));
  } else if (nDosError == DOSERR_ACCESS_DENIED) {
    char szDir[PATH_SIZE];
    lstrcpyn(szDir, lpszPath, sizeof szDir);
    CutToDirectory(szDir);
    int cchDir = lstrlen(szDir);
    if (cchDir > 3) szDir[cchDir - 1] = '\0';
    wnsprintf(szMsg, sizeof szMsg, "%s%s%s", LoadMsgString(IDS_CANNOTWRITE, 0), szDir,
              LoadMsgString(IDS_DIRREADONLY, 1));
  } else {
    return FALSE;
  }
  MessageBeep(0);
  MessageBox(hwndProgress, szMsg, nullptr, MB_ICONEXCLAMATION);
  fAbort = TRUE;
  return TRUE;
}

BOOL MakeDestDirectories(LPCSTR lpszSource, LPCSTR lpszDest) {
  char szDestDir[PATH_SIZE], szSourceDir[PATH_SIZE];
  lstrcpyn(szDestDir, lpszDest, sizeof szDestDir);
  lstrcpyn(szSourceDir, lpszSource, sizeof szSourceDir);
  CutToDirectory(szDestDir);
  CutToDirectory(szSourceDir);
  int cchDestDir = lstrlen(szDestDir);
  if (cchDestDir == 0 || szDestDir[cchDestDir - 1] != '\\') return FALSE;
  if (cchDestDir <= 3) return TRUE;
  // Both without their trailing back-slash.
  szDestDir[cchDestDir - 1] = '\0';
  if (lstrlen(szSourceDir) > 3) szSourceDir[lstrlen(szSourceDir) - 1] = '\0';
  szDirNotMade[0] = '\0';
  if (CreateDirPath(szDestDir, szSourceDir, 0) != 0) return TRUE;
  // The directory within which the first one could not be made.
  if (szDirNotMade[0] != '\0') ShowNotWritable(szDirNotMade, nDirNotMadeError);
  return FALSE;
}

void ShowDriveNotReady(HWND hwndOwner, UINT nWhat, LPCSTR lpszPath, UINT uType) {
  CommitDestFiles();
  MessageBeep(0);
  wnsprintf(szMsg, sizeof szMsg, "%s%s%c%s", LoadMsgString(nWhat, 0), LoadMsgString(IDS_DRIVE, 1), lpszPath[0],
            LoadMsgString(IDS_NOTREADY, 2));
  MessageBox(hwndOwner, szMsg, nullptr, uType);
}

void ShowSharingViolation(HWND hwndOwner, LPCSTR lpszPath) {
  CommitDestFiles();
  MessageBeep(0);
  wnsprintf(szMsg, sizeof szMsg, "%s%s", LoadMsgString(IDS_SHARINGVIOLATION, 0), lpszPath);
  MessageBox(hwndOwner, szMsg, LoadMsgString(IDS_FILEERROR, 1), MB_TASKMODAL | MB_ICONINFORMATION);
}

OpenFailure ShowOpenFailure(int nError, LPCSTR lpszPath, BOOL fDest) {
  if (fDest && nError == EACCES && ShowNotWritable(lpszPath, LastDosError())) return OPEN_FAILED;
  OpenFailure failure = ShowLockedOrNotReady(nError, lpszPath, fDest ? IDS_DESTINATION : IDS_SOURCE);
  if (failure != OPEN_FAILED) return failure;
  if (fDest) {
    ShowFileError(IDS_ERRORCREATING, lpszPath, TRUE, MB_ICONINFORMATION);
  } else {
    ShowFileError(IDS_ERROROPENING, lpszPath, TRUE, MB_ICONEXCLAMATION);
  }
  return OPEN_FAILED;
}

OpenFailure ShowPieceNotOpened(int nError, LPCSTR lpszSource) {
  OpenFailure failure = ShowLockedOrNotReady(nError, lpszSource, IDS_SOURCE);
  if (failure != OPEN_FAILED) return failure;
  CommitDestFiles();
  MessageBeep(0);
  wnsprintf(szMsg, sizeof szMsg, "%s\n%s%s", lpszSource, LoadMsgString(IDS_PIECEMISSING, 0),
            LoadMsgString(IDS_DESTDELETED, 1));
  MessageBox(GetFocus(), szMsg, LoadMsgString(IDS_FILEERROR, 2), MB_TASKMODAL | MB_ICONEXCLAMATION);
  return OPEN_FAILED;
}

BOOL ConfirmCancel(LPCSTR lpszDest) {
  wnsprintf(szMsg, sizeof szMsg, "%s %s %s", LoadMsgString(IDS_IFYOUCANCEL, 0), lpszDest,
            LoadMsgString(IDS_LEFTASITWAS, 1));
  CommitDestFiles();
  return MessageBox(GetFocus(), szMsg, nullptr, MB_YESNO) != IDNO;
}

void ShowFileError(UINT nId, LPCSTR lpszPath, BOOL fAborted, UINT uIcon) {
  CommitDestFiles();
  MessageBeep(0);
  wnsprintf(szMsg, sizeof szMsg, "%s%s%s", LoadMsgString(nId, 0), lpszPath,
            fAborted ? LoadMsgString(IDS_FUNCTIONABORTED, 1) : "");
  MessageBox(GetFocus(), szMsg, LoadMsgString(IDS_FILEERROR, 2), MB_TASKMODAL | uIcon);
}

void ShowStampError(void) {
  CommitDestFiles();
  MessageBeep(0);
  MessageBox(GetFocus(), LoadMsgString(IDS_TIMESTAMPERROR, 0), nullptr, MB_TASKMODAL | MB_ICONEXCLAMATION);
}
