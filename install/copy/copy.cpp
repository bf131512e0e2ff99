// copy.cpp - copying a copy section, one source, one file specification.
#include "copy/copy.h"

#include "dos/dos.h"
#include "gauge/gauge.h"
#include "infparse/infparse.h"
#include "install/install.h"
#include "resources/resources.h"

HGLOBAL hCopyBuf;
LPSTR lpCopyBuf;
WORD cbCopyBuf;
int nCopyBufUsers;
char szCopyErrPath[80];
WORD nEntrySteps = 1;
WORD nEntryStepsShown;

namespace {

// The steps an entry has on the bar when the range allows.
constexpr WORD kStepsPerEntry = 20;

// Searches find read-only and system files, never hidden ones.
constexpr WORD kFindFiles = _A_RDONLY | _A_SYSTEM;
// The order of the passes in CopyEntries. '0' is not among them, so a source entry "0:X" is
// reported as an invalid drive, though a destination may begin with "0:".
constexpr char kDiskChars[] = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

char FoldDisk(char ch) { return (ch >= 'a' && ch <= 'z') ? (char)(ch - 'a' + 'A') : ch; }

BOOL HasDiskPrefix(LPCSTR lpszEntry) { return lpszEntry[0] != '\0' && lpszEntry[1] == ':'; }

// Must accept the same characters as kDiskChars: an entry whose character passed here but had no
// pass would be neither copied nor reported.
BOOL IsDiskChar(char ch) {
  ch = FoldDisk(ch);
  return (ch >= '1' && ch <= '9') || (ch >= 'A' && ch <= 'Z');
}

// Does the entry belong to the pass of that disk character?
BOOL InPass(LPCSTR lpszEntry, char chPass) {
  if (HasDiskPrefix(lpszEntry)) return FoldDisk(lpszEntry[0]) == chPass;
  // An entry without a prefix goes with disk 1; an empty one fits no pass.
  return lpszEntry[0] != '\0' && chPass == '1';
}

// Without a callback the answer is 1, which lets queries and status pass and makes CopyEntry skip
// a failed file instead of retrying it forever.
int Send(FCMPROC lpfnStatus, int nMsg, int n, LPSTR lpsz) { return lpfnStatus ? lpfnStatus(nMsg, n, lpsz) : 1; }

void SetErrPath(LPCSTR lpszPath) { lstrcpyn(szCopyErrPath, lpszPath, sizeof szCopyErrPath); }

// The copies staged and not yet put in place, by destination path, at most
// as many as the layer holds.
constexpr int kMostStaged = WIN16_MOST_STAGED;
char aszStaged[kMostStaged][PATH_SIZE];
int nStaged;

// Puts the staged copies in place: one flush for their data, their renames,
// one flush for the directories.  0, or the DOS error of the first that did
// not make it (its path in szCopyErrPath; its old version stays).
int FlushCopies(void) {
  int aErrors[kMostStaged];
  UINT nSettled = Win16CommitStaged(-1, aErrors, kMostStaged);
  nStaged = 0;
  for (UINT i = 0; i < nSettled && i < (UINT)kMostStaged; ++i) {
    if (aErrors[i] == 0) continue;
    SetErrPath(aszStaged[i]);
    return aErrors[i] == ENOSPC ? DOSERR_DISK_FULL : DOSERR_WRITE_FAULT;
  }
  return 0;
}

// Asks the status callback, with the copies made so far put in place first,
// so that what it shows (a prompt, an error) stands on the files as they are.
int Ask(FCMPROC lpfnStatus, int nMsg, int n, LPSTR lpsz) {
  FlushCopies();
  return Send(lpfnStatus, nMsg, n, lpsz);
}

// A write that did not fit: the drive counts as full when it has less room
// left than the write needed, asked while the new file still holds its
// space.
int WriteFailure(LPCSTR lpszDestFile, unsigned cbWanted) {
  int nDrive = lpszDestFile[0] != '\0' && lpszDestFile[1] == ':' ? (lpszDestFile[0] | 0x20) - 'a' + 1 : 0;
  return DOSDISKFREESPACE(nDrive) < cbWanted ? DOSERR_DISK_FULL : DOSERR_WRITE_FAULT;
}

// Copies one open file into a new file beside lpszDestFile and stages it to
// be put in place with the rest of the batch (FlushCopies).  0 or a DOS
// error.
int CopyOpenFile(int hSource, LPCSTR lpszSourceFile, LPCSTR lpszDestFile, unsigned wDate, unsigned wTime) {
  int hDest = Win16CreateReplacement(lpszDestFile);
  if (hDest < 0) {
    SetErrPath(lpszDestFile);
    return DosLastError();
  }
  int nErr = 0;
  LONG lcbFile = _filelength(hSource), lcbDone = 0;
  for (;;) {
    unsigned cbRead = 0, cbWritten = 0;
    if (unsigned uErr = _dos_read(hSource, lpCopyBuf, cbCopyBuf, &cbRead)) {
      SetErrPath(lpszSourceFile);
      nErr = (int)uErr;
      break;
    }
    if (cbRead == 0) break;
    if (_dos_write(hDest, lpCopyBuf, cbRead, &cbWritten) != 0 || cbWritten != cbRead) {
      SetErrPath(lpszDestFile);
      nErr = WriteFailure(lpszDestFile, cbRead - cbWritten);
      break;
    }
    // The bar moves on with the file (the entry's last step is its end's),
    // and the interface stays alive between buffers, so that F3 and Cancel
    // are answered in the middle of a long file; a confirmed exit stops it.
    lcbDone += (LONG)cbRead;
    if (nEntrySteps > 1 && lcbFile > 0) {
      WORD nSteps = (WORD)(lcbDone / (lcbFile / (nEntrySteps - 1) + 1));
      if (nSteps > nEntryStepsShown) {
        PRODELTAPOS((WORD)(nSteps - nEntryStepsShown));
        nEntryStepsShown = nSteps;
      }
    }
    if (!WSYIELD()) {
      nErr = COPY_STOPPED;
      break;
    }
  }
  if (nErr == 0 && _dos_setftime(hDest, wDate, wTime) != 0) {
    SetErrPath(lpszDestFile);
    nErr = DOSERR_WRITE_FAULT;
  }
  if (nErr == 0 && Win16StageReplacement(hDest, _A_NORMAL, FALSE) != 0) {
    SetErrPath(lpszDestFile);
    nErr = DosLastError();
  }
  if (nErr != 0) {
    _close(hDest);  // abandons the new file; the old one stays
    return nErr;
  }
  lstrcpyn(aszStaged[nStaged], lpszDestFile, PATH_SIZE);
  return ++nStaged == kMostStaged ? FlushCopies() : 0;
}

// Copies every file the search found, until one fails.
int CopyFound(FINDDATA *pfd, LPCSTR lpszSource, LPCSTR lpszDestDir, BOOL fCompressed) {
  int nErr = 0;
  do {
    char szSourceFile[_MAX_PATH];
    lstrcpyn(szSourceFile, lpszSource, sizeof szSourceFile);
    STRIPPATHNAME(szSourceFile);
    CATPATH(szSourceFile, sizeof szSourceFile, FINDDATA_NAME(pfd));
    int hSource;
    if (unsigned uErr = _dos_open(szSourceFile, _O_RDONLY, &hSource)) {
      SetErrPath(szSourceFile);
      return (int)uErr;
    }
    unsigned wDate, wTime;
    if (unsigned uErr = _dos_getftime(hSource, &wDate, &wTime)) {
      // Without its date the copy would pass for another version.
      SetErrPath(szSourceFile);
      nErr = (int)uErr;
    } else {
      char szDestFile[_MAX_PATH];
      lstrcpyn(szDestFile, lpszDestDir, sizeof szDestFile);
      CATPATH(szDestFile, sizeof szDestFile, fCompressed ? FILENAME(lpszSource) : FINDDATA_NAME(pfd));
      nErr = CopyOpenFile(hSource, szSourceFile, szDestFile, wDate, wTime);
    }
    _dos_close(hSource);
  } while (nErr == 0 && DOSFINDNEXT(pfd));
  return nErr;
}

// TRUE when the source names a host file that DOS cannot show for its size.
BOOL IsOversize(LPCSTR lpszSource) {
  char szDir[_MAX_PATH];
  lstrcpyn(szDir, lpszSource, sizeof szDir);
  STRIPPATHNAME(szDir);
  char szName[13];
  for (UINT i = 0; Win16FindOversizeFile(szDir, i, szName); ++i) {
    if (lstrcmpi(szName, FILENAME(lpszSource)) == 0) return TRUE;
  }
  return FALSE;
}

// Reports an entry that no pass takes: its disk character names no disk.
int ReportNoDisk(FCMPROC lpfnStatus, LPSTR lpszEntry) {
  int nAnswer;
  while ((nAnswer = Send(lpfnStatus, FCM_ERROR, DOSERR_INVALID_DRIVE, lpszEntry)) == 2) {
  }
  return nAnswer;
}

// Copies one entry in its pass; 0 to go on, else the result that ends the
// call.
int CopyEntry(LPCSTR lpszLine, int nPos, char chDisk, LPCSTR lpszDest, FCMPROC lpfnStatus) {
  char szLine[PATH_SIZE * 2];
  lstrcpyn(szLine, lpszLine, sizeof szLine);
  if (Send(lpfnStatus, FCM_QUERYCOPY, nPos, szLine) == 0) return 0;
  if (Send(lpfnStatus, FCM_STATUS, 0, szLine) == 0) return FCM_STOPPED;
  char szEntry[PATH_SIZE], szSource[PATH_SIZE];
  INFPARSEFIELD(lpszLine, 1, szEntry, sizeof szEntry);
  EXPANDFILENAME(szEntry, szSource);
  for (;;) {
    int nErr = DosCopy(szSource, lpszDest);
    if (nErr == 0) break;
    if (nErr == COPY_STOPPED) return FCM_STOPPED;
    char szName[PATH_SIZE];
    lstrcpyn(szName, FILENAME(szSource), sizeof szName);
    int nAnswer = 1;
    if (nErr == DOSERR_FILE_NOT_FOUND || nErr == DOSERR_PATH_NOT_FOUND) {
      STRIPPATHNAME(szSource);
      nAnswer = Ask(lpfnStatus, FCM_INSERTDISK, chDisk, szSource);
      if (nAnswer == 0) return nErr;
      if (nAnswer == 2) {
        CATPATH(szSource, sizeof szSource, szName);
        continue;
      }
    }
    EXPANDFILENAME(szEntry, szSource);
    char szPath[sizeof szCopyErrPath];
    lstrcpyn(szPath, szCopyErrPath, sizeof szPath);
    nAnswer = Ask(lpfnStatus, FCM_ERROR, nErr, szPath);
    if (nAnswer == 0) return nErr;
    if (nAnswer == 1) break;
  }
  if (Send(lpfnStatus, FCM_STATUS, 100, szLine) == 0) return 1;
  return 0;
}

// Makes the directory and its missing parents, parents first.  0 or the
// DOS error of the one that could not be made.
int MakeDirectories(LPCSTR lpszDir) {
  if (DOSVALIDDIR(lpszDir)) return 0;
  char szParent[PATH_SIZE];
  lstrcpyn(szParent, lpszDir, sizeof szParent);
  STRIPPATHNAME(szParent);
  if (lstrlen(szParent) > 3 && lstrlen(szParent) < lstrlen(lpszDir)) {
    if (int nErr = MakeDirectories(szParent)) return nErr;
  }
  return DOSMKDIR(lpszDir);
}

// Makes the destination directory with its missing parents, and sweeps
// what a killed installation left there.  0 when it is there, DEST_SKIPPED
// when the user chose Ignore (the line is skipped), else the error that
// ends the call; the user may retry.
constexpr int DEST_SKIPPED = -2;
int MakeDestination(LPSTR lpszDest, FCMPROC lpfnStatus) {
  for (;;) {
    int nErr = MakeDirectories(lpszDest);
    if (nErr == 0) break;
    int nAnswer = Ask(lpfnStatus, FCM_ERROR, nErr, lpszDest);
    if (nAnswer == 1) return DEST_SKIPPED;
    if (nAnswer != 2) return nErr;
  }
  Win16SweepReplacements(lpszDest);
  return 0;
}

// The entry after the one at nPos: the next line of a file-list section.
// A single entry has none (it is no line of the image).
LPCSTR NextEntry(LPCSTR lpszEntry, int nPos, int cEntries) {
  return nPos + 1 < cEntries ? INFNEXTLINE(lpszEntry) : nullptr;
}

int CopyEntries(LPCSTR lpszFirst, int cEntries, LPCSTR lpszDest, FCMPROC lpfnStatus) {
  int cRemaining = cEntries;
  char szEntry[PATH_SIZE];
  for (const char *pchPass = kDiskChars; *pchPass != '\0' && cRemaining > 0; ++pchPass) {
    LPCSTR lpszLine = lpszFirst;
    for (int nPos = 0; nPos < cEntries; lpszLine = NextEntry(lpszLine, nPos++, cEntries)) {
      INFPARSEFIELD(lpszLine, 1, szEntry, sizeof szEntry);
      if (!InPass(szEntry, *pchPass)) continue;
      --cRemaining;
      if (int nResult = CopyEntry(lpszLine, nPos, *pchPass, lpszDest, lpfnStatus)) return nResult;
    }
    // One flush per disk: its files are in place before the next is asked for.
    if (int nErr = FlushCopies()) {
      if (Ask(lpfnStatus, FCM_ERROR, nErr, szCopyErrPath) != 1) return nErr;
    }
  }
  if (cRemaining == 0) return 0;
  LPCSTR lpszLine = lpszFirst;
  for (int nPos = 0; nPos < cEntries; lpszLine = NextEntry(lpszLine, nPos++, cEntries)) {
    INFPARSEFIELD(lpszLine, 1, szEntry, sizeof szEntry);
    if (!HasDiskPrefix(szEntry) || IsDiskChar(szEntry[0])) continue;
    FlushCopies();
    int nAnswer = ReportNoDisk(lpfnStatus, szEntry);
    if (nAnswer == 0) return DOSERR_INVALID_DRIVE;
    if (Send(lpfnStatus, FCM_STATUS, 100, szEntry) == 0) return 1;
  }
  return 0;
}

}  // namespace

BOOL ALLOCCOPYBUF(void) {
  // Nested users share the buffer: FILECOPY holds it for its whole run, so the DosCopy calls
  // inside only move the count.
  if (nCopyBufUsers++ > 0) return TRUE;
  // Halves the request until memory is found. COPYBUF_SIZE must fit a WORD: 65536 would be cut to
  // 0, and a read of 0 bytes looks like the end of the file.
  for (DWORD cb = COPYBUF_SIZE; cb > 0; cb /= 2) {
    hCopyBuf = GlobalAlloc(GHND, cb);
    if (hCopyBuf != 0) {
      lpCopyBuf = (LPSTR)GlobalLock(hCopyBuf);
      cbCopyBuf = (WORD)cb;
      return TRUE;
    }
  }
  --nCopyBufUsers;
  return FALSE;
}

void FREECOPYBUF(void) {
  // Does nothing without users, so FILECOPY may call it even when its own ALLOCCOPYBUF failed.
  if (nCopyBufUsers == 0 || --nCopyBufUsers > 0) return;
  GlobalUnlock(hCopyBuf);
  GlobalFree(hCopyBuf);
  hCopyBuf = 0;
  lpCopyBuf = nullptr;
  cbCopyBuf = 0;
}

// The result points into the caller's string. A name ending in a dot gives an empty extension, not
// null.
LPSTR GetExtension(LPCSTR lpszPath) {
  for (; *lpszPath != '\0'; ++lpszPath) {
    if (*lpszPath == '.') return const_cast<LPSTR>(lpszPath + 1);
  }
  return nullptr;
}

int GetCompressedName(LPSTR lpszOut, LPCSTR lpszPath) {
  LPCSTR lpszExt = GetExtension(lpszPath);
  if (lpszExt == nullptr || lstrcmpi(lpszExt, "sys") != 0) return 0;
  lstrcpyn(lpszOut, lpszPath, _MAX_PATH);
  lpszOut[lstrlen(lpszOut) - 1] = '$';
  return 1;
}

int DosCopy(LPCSTR lpszSource, LPCSTR lpszDestDir) {
  SetErrPath(lpszSource);
  if (!ALLOCCOPYBUF()) return DOSERR_NOT_ENOUGH_MEMORY;
  FINDDATA fd;
  char szCompressed[_MAX_PATH];
  BOOL fCompressed = GetCompressedName(szCompressed, lpszSource) && DOSFINDFIRST(&fd, szCompressed, kFindFiles);
  int nErr = DOSERR_FILE_NOT_FOUND;
  if (fCompressed || DOSFINDFIRST(&fd, lpszSource, kFindFiles)) {
    nErr = CopyFound(&fd, lpszSource, lpszDestDir, fCompressed);
  } else if (IsOversize(lpszSource)) {
    nErr = COPYERR_TOOLARGE;
  }
  FREECOPYBUF();
  return nErr;
}

int FILECOPY(LPCSTR lpszSource, LPCSTR lpszDest, FCMPROC lpfnStatus) {
  if (lpszSource == nullptr || lpszDest == nullptr || lpszSource[0] == '\0' || lpszDest[0] == '\0') return 0;
  ALLOCCOPYBUF();
  char szDest[PATH_SIZE];
  EXPANDFILENAME(lpszDest, szDest);
  LPCSTR lpszFirst = lpszSource;
  int cEntries = 1;
  int nResult = 0;
  if (lpszSource[0] == '#') {
    char szSection[40];
    FARTONEAR(szSection, sizeof szSection, lpszSource + 1);
    lpszFirst = INFFINDSECTION(nullptr, szSection);
    cEntries = INFLINECOUNT(lpszFirst);
  }
  if (lpszFirst != nullptr) {
    nResult = MakeDestination(szDest, lpfnStatus);
    if (nResult == 0) {
      Send(lpfnStatus, FCM_START, 0, nullptr);
      nResult = CopyEntries(lpszFirst, cEntries, szDest, lpfnStatus);
    } else if (nResult == DEST_SKIPPED) {
      // Ignored: the line's entries count as done.
      nResult = 0;
      for (int i = 0; i < cEntries && nResult == 0; ++i) {
        if (Send(lpfnStatus, FCM_STATUS, 100, nullptr) == 0) nResult = 1;
      }
    }
  }
  // However the section ended, what was copied is in place.
  int nFlushed = FlushCopies();
  if (nResult == 0) nResult = nFlushed;
  Send(lpfnStatus, FCM_END, nResult, nullptr);
  FREECOPYBUF();
  return nResult;
}

int WSCOPY(LPCSTR lpszSection) {
  LPCSTR lpszFirst = INFFINDSECTION(nullptr, lpszSection);
  if (lpszFirst == nullptr) return 0;
  PROSETTEXT(IDC_PROLINE1, WSLOADSZ(IDS_SETUPCOPYING, nullptr));
  char szSource[128], szDest[128];
  WORD nTotal = 0;
  for (LPCSTR lpszLine = lpszFirst; lpszLine != nullptr; lpszLine = INFNEXTLINE(lpszLine)) {
    INFPARSEFIELD(lpszLine, 1, szSource, sizeof szSource);
    nTotal += szSource[0] == '#' ? (WORD)INFLINECOUNT(INFFINDSECTION(nullptr, szSource + 1)) : 1;
  }
  nEntrySteps = nTotal <= 0xFFFF / kStepsPerEntry ? kStepsPerEntry : 1;
  nEntryStepsShown = 0;
  PROSETBARRANGE((WORD)(nTotal * nEntrySteps));
  for (LPCSTR lpszLine = lpszFirst; lpszLine != nullptr; lpszLine = INFNEXTLINE(lpszLine)) {
    INFPARSEFIELD(lpszLine, 1, szSource, sizeof szSource);
    INFPARSEFIELD(lpszLine, 2, szDest, sizeof szDest);
    if (FILECOPY(szSource, szDest, WSCOPYSTATUS) != 0) return 0;
  }
  return 1;
}

// Looks for the relative path anywhere in the first line of the text, with letter case folded by
// setting bit 0x20. An empty path is found at once.
int fnMystrstr(LPCSTR lpszText, LPCSTR lpszRelative) {
  while (lpszRelative[0] == '.' && (lpszRelative[1] == '/' || lpszRelative[1] == '\\')) lpszRelative += 2;
  int cch = lstrlen(lpszRelative);
  auto fEnd = [](char ch) { return ch == '\n' || ch == '\r' || ch == '\0' || ch == 0x1A; };
  for (;; ++lpszText) {
    int i = 0;
    while (i < cch && !fEnd(lpszText[i]) && (lpszText[i] | 0x20) == (lpszRelative[i] | 0x20)) ++i;
    if (i == cch) return 1;
    if (fEnd(*lpszText)) return 0;
  }
}

void FARTONEAR(LPSTR lpszOut, int cbOut, LPCSTR lpsz) { lstrcpyn(lpszOut, lpsz, cbOut); }

// lpszOut must hold PATH_SIZE characters; it is left untouched when 0 is returned for a disk the
// INF does not list.
int GetDiskPath(char chDisk, LPSTR lpszOut) {
  if (chDisk == '0') {
    lstrcpyn(lpszOut, szSetupPath, PATH_SIZE);
    return 1;
  }
  char szKey[2] = {chDisk, '\0'};
  char szSection[STRING_SIZE], szValue[128], szPath[128];
  if (!INFGETPROFILESTRING(nullptr, WSLOADSZ(IDS_DISKS, szSection), szKey, szValue, sizeof szValue)) return 0;
  INFPARSEFIELD(szValue, 1, szPath, sizeof szPath);
  // A path that is neither empty nor starts with a dot stands by itself; the others are relative
  // to szDiskPath.
  if (szPath[0] != '\0' && szPath[0] != '.') {
    lstrcpyn(lpszOut, szPath, PATH_SIZE);
    return 1;
  }
  lstrcpyn(lpszOut, szDiskPath, PATH_SIZE);
  // Keeps the directory from being added twice: with szDiskPath "C:\INST\DISK2" and the path
  // ".\disk2", the result stays "C:\INST\DISK2".
  if (!fnMystrstr(szDiskPath, szPath)) CATPATH(lpszOut, PATH_SIZE, szPath);
  return 1;
}

void EXPANDFILENAME(LPCSTR lpszPath, LPSTR lpszOut) {
  // When the character is no known disk the path is kept as it is, so a real drive path such as
  // "C:\DIR" passes through unless the INF lists a disk C.
  if (HasDiskPrefix(lpszPath) && GetDiskPath(lpszPath[0], lpszOut)) {
    if (lpszPath[2] != '\0') CATPATH(lpszOut, PATH_SIZE, lpszPath + 2);
    return;
  }
  lstrcpyn(lpszOut, lpszPath, PATH_SIZE);
}
