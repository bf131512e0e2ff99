// walk.cpp - the walk over a transfer disk: every member compared with the
// file of the same path under the destination root, conflicts settled by
// the user, and the member copied, expanded, joined or left pending.
//
// Time stamps are compared as points in time (date, then time), a missing
// destination counting as the earliest.  A plain member is copied into a new
// file beside its destination, which takes the destination's place only when
// it holds every byte the member's entry promised and carries the member's
// stamp and attributes (common/files.h).  A member that did not make it (a
// read or write error, a full disk, a stopped expansion or join) is neither
// counted, listed nor recorded in the ledger.  When a join ends with a later
// disk in the drive, the same name is examined on that disk and the listing
// goes on there from where it was; the pass that disk then gets examines all
// of it.  The pieces on later disks of a member that this run has joined are
// not examined again: the file was made from them and carries the first
// piece's stamp, which an older later piece would otherwise take for a
// newer destination.
#include "engine/engine.h"
#include "expand/expand.h"
#include "resources/resources.h"
#include "transfer/transfer.h"

namespace {

// The search of a directory's subdirectories.
const unsigned kSubdirSearch = _A_HIDDEN | _A_SYSTEM | _A_SUBDIR;

// What the walk does after a member.
enum Next { NEXT_ENTRY, END_LEVEL, EXAMINE_AGAIN };

// The one file being copied.
struct PlainCopy {
  int hSource;
  int hDest;
  BOOL fFailed;
  DWORD lBytes;
};

PlainCopy copy;

// The member that the run joined last, and the disk its first piece is on.
char szJoinedKey[PATH_SIZE];
WORD nJoinedStart;

void CloseCopy(void) {
  if (copy.hSource != -1) _close(copy.hSource);
  if (copy.hDest != -1) _close(copy.hDest);
  copy.hSource = -1;
  copy.hDest = -1;
}

void CloseCopySource(void) {
  if (copy.hSource != -1) _close(copy.hSource);
  copy.hSource = -1;
}

BOOL IsControlFile(LPCSTR lpszName) {
  char szBase[NAME_SIZE];
  int i = 0;
  for (; lpszName[i] && lpszName[i] != '.' && i < NAME_SIZE - 1; ++i) szBase[i] = lpszName[i];
  szBase[i] = '\0';
  return lstrcmp(szBase, CONTROL_NAME) == 0;
}

// Puts the entry's name after the directory part of the path (PATH_SIZE
// bytes); FALSE when the path would not fit.
BOOL PutName(LPSTR lpszPath, LPCSTR lpszName) {
  CutToDirectory(lpszPath);
  int cchDir = lstrlen(lpszPath);
  if (cchDir + lstrlen(lpszName) >= PATH_SIZE) return FALSE;
  lstrcpyn(lpszPath + cchDir, lpszName, PATH_SIZE - cchDir);
  return TRUE;
}

// Room for the member on the destination, whose free bytes are lFree: TRUE,
// or FALSE with the run ended as out of space (the source closed).  The new
// file is written beside the previous version, so the whole member must fit
// beside it.
BOOL HasRoom(DWORD cbSource, long long llFree) {
  // A drive that cannot be queried is left to the create to report.
  if (llFree == -1 || (llFree > 0 && cbSource <= llFree)) return TRUE;
  fOutOfSpace = TRUE;
  fAbort = TRUE;
  CloseCopySource();
  return FALSE;
}

// What the walk does after a member that did not open or could not be
// read at all (nKind, MEMBER_NOT_OPENED or MEMBER_NOT_READ).
Next SourceNotOpened(int nKind, int nError, LPCSTR lpszSource) {
  OpenFailure failure = ShowMemberNotProbed(nKind, nError, lpszSource);
  return fAbort && failure == OPEN_FAILED ? END_LEVEL : NEXT_ENTRY;
}

// Opens the destination of a plain copy whose source is open.  NEXT_ENTRY
// with both open to copy; else what the walk does next, the member skipped
// or the level ended.
Next OpenPlainCopy(LPCSTR lpszSource, LPCSTR lpszDest, DWORD cbSource, BOOL *pfOpen) {
  *pfOpen = FALSE;
  long long llFree = GetFreeBytes(DriveNumberOf(lpszDest));
  // Only a member larger than the free space can be larger than the disk.
  if (llFree > 0 && cbSource > llFree && cbSource > GetDiskBytes(DriveNumberOf(lpszDest))) {
    CommitDestFiles();
    MessageBeep(0);
    wnsprintf(szMsg, sizeof szMsg, "%s%s", lpszSource, LoadMsgString(IDS_TOOLARGE, 0));
    MessageBox(GetFocus(), szMsg, nullptr, MB_TASKMODAL);
    CloseCopySource();
    fAbort = TRUE;
    return END_LEVEL;
  }
  if (!HasRoom(cbSource, llFree)) return END_LEVEL;

  SetErrorMode(1);
  copy.hDest = CreateDestFile(lpszDest);
  if (copy.hDest == -1) {
    int nError = errno;
    if (GetFreeBytes(DriveNumberOf(lpszDest)) == 0) {
      CloseCopySource();
      SetErrorMode(0);
      return NEXT_ENTRY;
    }
    if (nError == ENOENT && DriveNotReady(lpszDest)) {
      ShowDriveNotReady(hwndProgress, IDS_DESTINATION, lpszDest, MB_ICONEXCLAMATION);
      SetErrorMode(0);
      CloseCopySource();
      fAbort = TRUE;
      return NEXT_ENTRY;
    }
    if (!MakeDestDirectories(lpszSource, lpszDest)) {
      CloseCopySource();
      SetErrorMode(0);
      return NEXT_ENTRY;
    }
    if (!HasRoom(cbSource, GetFreeBytes(DriveNumberOf(lpszDest)))) {
      SetErrorMode(0);
      return END_LEVEL;
    }
    copy.hDest = CreateDestFile(lpszDest);
    if (copy.hDest == -1) {
      ShowOpenFailure(errno, lpszDest, TRUE);
      CloseCopySource();
      SetErrorMode(0);
      fAbort = TRUE;
      return END_LEVEL;
    }
  }
  SetErrorMode(0);
  *pfOpen = TRUE;
  return NEXT_ENTRY;
}

// The copy loop, into the new file.  END_LEVEL when the user cancelled it
// (the new file abandoned); else NEXT_ENTRY, with copy.fFailed telling
// whether all of the member's bytes made it.
Next CopyBlocks(LPCSTR lpszSource, LPCSTR lpszDest, DWORD cbSource) {
  for (;;) {
    int cbRead = _read(copy.hSource, lpCopyBuf, cbCopyBuf);
    if (cbRead == 0) {
      // A member that ends before the size its entry promised (a disk
      // pulled, a file cut short) did not make it.
      if (copy.lBytes == cbSource) return NEXT_ENTRY;
      ShowFileError(IDS_ERRORREADING, lpszSource, FALSE, MB_ICONEXCLAMATION);
      break;
    }
    PumpMessages();
    if (fAbort) {
      if (ConfirmCancel(lpszDest)) {
        CloseCopy();
        return END_LEVEL;
      }
      fAbort = FALSE;
    }
    if (cbRead == -1) {
      ShowFileError(IDS_ERRORREADING, lpszSource, FALSE, MB_ICONEXCLAMATION);
      break;
    }
    int cbWritten = _write(copy.hDest, lpCopyBuf, (unsigned)cbRead);
    if (cbWritten == cbRead) {
      copy.lBytes += (DWORD)cbWritten;
      SetProgressNumber(IDC_FILEBYTES, copy.lBytes);
      continue;
    }
    CommitDestFiles();
    MessageBeep(0);
    if (cbWritten == -1 && errno != ENOSPC) {
      wnsprintf(szMsg, sizeof szMsg, "%s%s%s", LoadMsgString(IDS_ERRORWRITING, 0), lpszDest,
                LoadMsgString(IDS_FUNCTIONABORTED, 1));
      MessageBox(hwndProgress, szMsg, "Fendral", MB_ICONEXCLAMATION);
      fAbort = TRUE;
    } else {
      wnsprintf(szMsg, sizeof szMsg, "%s%s%s", LoadMsgString(IDS_PARTIALUPDATE, 0), lpszDest,
                LoadMsgString(IDS_REMOVEDFROMDEST, 1));
      CommitDestFiles();
      if (MessageBox(GetFocus(), szMsg, nullptr, MB_TASKMODAL | MB_ICONINFORMATION | MB_OKCANCEL) == IDCANCEL) {
        fAbort = TRUE;
      }
    }
    break;
  }
  CloseCopy();
  copy.fFailed = TRUE;
  return NEXT_ENTRY;
}

// A whole plain member, open as hSource at its start: copied, stamped and
// staged, to be counted, listed and recorded once its batch is in place.
Next CopyPlainMember(int hSource, LPCSTR lpszSource, LPCSTR lpszDest, const struct find_t *pEntry) {
  copy.hSource = hSource;
  copy.hDest = -1;
  copy.fFailed = FALSE;
  copy.lBytes = 0;
  BOOL fOpen;
  Next next = OpenPlainCopy(lpszSource, lpszDest, pEntry->size, &fOpen);
  if (!fOpen) return next;

  ShowUpdatingLabels();
  SetProgressNumber(IDC_FILESIZE, pEntry->size);
  if (CopyBlocks(lpszSource, lpszDest, pEntry->size) == END_LEVEL) return END_LEVEL;
  if (copy.fFailed) return NEXT_ENTRY;

  // A new file without the member's stamp would pass for a newer version:
  // it does not take the destination's place.
  CloseCopySource();
  int hDest = copy.hDest;
  copy.hDest = -1;
  if (_dos_setftime(hDest, pEntry->wr_date, pEntry->wr_time) != 0) {
    _close(hDest);
    ShowStampError();
    return NEXT_ENTRY;
  }
  if (!FinishDestFile(hDest, lpszDest, (BYTE)pEntry->attrib, copy.lBytes)) {
    ShowFileError(IDS_ERRORWRITING, lpszDest, FALSE, MB_ICONEXCLAMATION);
  }
  return NEXT_ENTRY;
}

// A compressed member that lies whole on this disk, open as hSource.
void ExpandWholeMember(int hSource, LPCSTR lpszSource, LPCSTR lpszDest, const struct find_t *pEntry) {
  ShowUpdatingLabels();
  SetDlgItemText(hwndProgress, IDC_FILESIZE, "Compressed");
  ExpandOpenMember(hSource, lpszSource, lpszDest, (BYTE)pEntry->attrib, 0, 0);
}

// A split member that began on an earlier disk, joined now from its first
// piece (FindSplitRecord has put that disk in the drive).
Next JoinNow(LPCSTR lpszSource, LPCSTR lpszDest, const struct find_t *pEntry, int iRecord, WORD nDiskBefore) {
  BOOL fUpdated;
  int nResult = BringSplitMember(lpszSource, lpszDest, (BYTE)pEntry->attrib, iRecord, &fUpdated);
  if (nResult == nDiskBefore) return NEXT_ENTRY;
  if (nResult == -1) return fAbort || fOutOfSpace ? END_LEVEL : NEXT_ENTRY;
  fPassAgain = TRUE;
  return EXAMINE_AGAIN;
}

// Copies the member in whatever way it needs (step "copy" of a member).
Next CopyMember(LPCSTR lpszSource, LPCSTR lpszDest, const struct find_t *pEntry) {
  // Only a split member needs the disk it was found on (before any prompt for its start).
  int iRecord = FindSplitRecord(lpszSource, FALSE);
  WORD nDiskBefore = iRecord == 0 ? 0 : ProbeDiskNumber(lpszSource[0]);
  if (iRecord != 0) iRecord = FindSplitRecord(lpszSource, TRUE);
  if (iRecord == -1) return NEXT_ENTRY;
  if (iRecord == 0) {
    if (fAbort) return END_LEVEL;
    SetDlgItemText(hwndProgress, IDC_FILESIZE, "0");
    SetDlgItemText(hwndProgress, IDC_FILEBYTES, "0");
    // One open of the member serves the test and the copy or expansion.
    int hSource = _open(lpszSource, _O_RDONLY | _O_BINARY);
    if (hSource == -1) return SourceNotOpened(MEMBER_NOT_OPENED, errno, lpszSource);
    int nKind = IsCompressedMemberFile(hSource);
    if (nKind == 1) {
      ExpandWholeMember(hSource, lpszSource, lpszDest, pEntry);
      return NEXT_ENTRY;
    }
    if (nKind == 0 && _lseek(hSource, 0, SEEK_SET) != 0) nKind = MEMBER_NOT_READ;
    if (nKind < 0) {
      int nError = errno;
      _close(hSource);
      return SourceNotOpened(nKind, nError, lpszSource);
    }
    return CopyPlainMember(hSource, lpszSource, lpszDest, pEntry);
  }
  if (SplitTable[iRecord - 1].nStartDisk < nDiskBefore) {
    return JoinNow(lpszSource, lpszDest, pEntry, iRecord, nDiskBefore);
  }
  lstrcpyn(szSplitSource, lpszSource, sizeof szSplitSource);
  lstrcpyn(szSplitDest, lpszDest, sizeof szSplitDest);
  bSplitAttrib = (BYTE)pEntry->attrib;
  fSplitPending = TRUE;
  return NEXT_ENTRY;
}

// Puts lpszName in place of the file name of the destination path.  FALSE
// when the new path would not fit a DOS path.
BOOL RenameDest(LPSTR lpszDest, LPCSTR lpszName) {
  char szNew[PATH_SIZE];
  lstrcpyn(szNew, lpszDest, sizeof szNew);
  if (!PutName(szNew, lpszName)) return FALSE;
  lstrcpyn(lpszDest, szNew, PATH_SIZE);
  return TRUE;
}

// The user settles a conflict of kind nDlgResult.  TRUE to copy, to the
// destination path as the choice leaves it.
BOOL SettleConflict(LPCSTR lpszSource, LPSTR lpszDest, const struct find_t *pEntry) {
  lstrcpyn(szConflictSource, lpszSource, sizeof szConflictSource);
  lstrcpyn(szConflictDest, lpszDest, sizeof szConflictDest);
  CommitDestFiles();
  MessageBeep(0);
  DialogBox(hInstUpdate, "UPDATEWARN", hwndProgress, UPDATEERRORCHECK);
  if (nDlgResult == CHOICE_CANCEL) {
    fAbort = TRUE;
    return FALSE;
  }
  if (nDlgResult == CHOICE_RENAME && szMsg[0] != '\0') {
    if (!RenameDest(lpszDest, szMsg)) {
      ShowFileError(IDS_ERRORCREATING, lpszDest, FALSE, MB_ICONINFORMATION);
      return FALSE;
    }
    SetDlgItemText(hwndProgress, IDC_DESTPATH, lpszDest);
    AddRenamedFile(lpszDest, MAKESTAMP(pEntry->wr_date, pEntry->wr_time));
  }
  return TRUE;
}

// One member: compared with its destination and copied when it must be.
Next ExamineMember(LPCSTR lpszSource, LPCSTR lpszDestIn, const struct find_t *pEntry) {
  char szDest[PATH_SIZE];
  lstrcpyn(szDest, lpszDestIn, sizeof szDest);
  if (lstrcmp(lpszSource, szDest) == 0) {
    CommitDestFiles();
    MessageBeep(0);
    MessageBox(GetFocus(), LoadMsgString(IDS_PATHSEQUAL, 0), nullptr, MB_OK);
    fAbort = TRUE;
    return END_LEVEL;
  }
  SetDlgItemText(hwndProgress, IDC_SOURCEPATH, lpszSource);
  SetDlgItemText(hwndProgress, IDC_DESTPATH, szDest);
  if (IsJoinedPiece(lpszSource)) return NEXT_ENTRY;

  DWORD dwSource = (DWORD)MAKESTAMP(pEntry->wr_date, pEntry->wr_time);
  TimeStamp tsDest = StampOfFile(szDest);
  DWORD dwDest = (DWORD)tsDest;
  if (LedgerChanged(szDest, tsDest)) {
    nDlgResult = CONFLICT_BOTHCHANGED;
  } else if (dwSource > dwDest) {
    return CopyMember(lpszSource, szDest, pEntry);
  } else if (dwSource == dwDest) {
    return NEXT_ENTRY;
  } else {
    nDlgResult = CONFLICT_DESTNEWER;
  }
  if (!SettleConflict(lpszSource, szDest, pEntry)) return NEXT_ENTRY;
  return CopyMember(lpszSource, szDest, pEntry);
}

// Lets the queue through; FALSE when the walk is to stop.
BOOL GoOn(void) {
  if (fAbort) return FALSE;
  PumpMessages();
  return !fAbort;
}

// The subdirectories that a search of every name met while it went through
// the files, each as the search stood when it gave it (so that a search
// can go on from there), in the order a search of them would give them;
// fFull when more than it holds were met.
struct SubdirsMet {
  struct find_t aFound[64];
  int cFound;
  BOOL fFull;
};

// Which disk is in the drive of the path: its generation as the drive
// counts disks, asked through the disk's control file; 0 when there is none.
DWORD SourceGeneration(LPCSTR lpszSource) {
  char szName[NAME_SIZE], szControl[PATH_SIZE];
  if (!FindControlFile(lpszSource[0], szName)) return 0;
  wnsprintf(szControl, sizeof szControl, "%c:\\%s", lpszSource[0], szName);
  Win16FileVersion version;
  return Win16GetFileVersion(szControl, &version) ? version.mediumGeneration : 0;
}

// The files of one directory; with pSubdirs, the search of every name
// serves the subdirectories too, which it notes there.  FALSE when the
// level is to end at once.
BOOL UpdateMembers(LPSTR lpszSource, LPSTR lpszDest, SubdirsMet *pSubdirs) {
  struct find_t ft;
  unsigned uAttrib = pSubdirs ? ATTR_FILES | _A_SUBDIR : ATTR_FILES;
  for (unsigned uFound = _dos_findfirst(lpszSource, uAttrib, &ft); uFound == 0; uFound = _dos_findnext(&ft)) {
    if (!GoOn()) return TRUE;
    if (ft.attrib & _A_SUBDIR) {
      if (ft.name[0] == '.') continue;
      if (pSubdirs->cFound == (int)(sizeof pSubdirs->aFound / sizeof pSubdirs->aFound[0])) {
        pSubdirs->fFull = TRUE;
      } else {
        pSubdirs->aFound[pSubdirs->cFound++] = ft;
      }
      continue;
    }
    if (IsControlFile(ft.name)) continue;
    if (!PutName(lpszSource, ft.name) || !PutName(lpszDest, ft.name)) continue;
    Next next = ExamineMember(lpszSource, lpszDest, &ft);
    // A join that ended on a later disk: the same name there is examined
    // before the listing goes on.
    while (next == EXAMINE_AGAIN) {
      struct find_t ftAgain;
      if (_dos_findfirst(lpszSource, ATTR_FILES, &ftAgain) != 0) break;
      next = ExamineMember(lpszSource, lpszDest, &ftAgain);
    }
    if (next == END_LEVEL) return FALSE;
  }
  return TRUE;
}

// The subdirectory lpszName of the source directory, walked onto the one of
// its name in the destination directory (both ending in a back-slash).
void UpdateSubdirectory(LPCSTR lpszSourceDir, LPCSTR lpszDestDir, LPCSTR lpszName, LPCSTR lpszPattern) {
  char szSubSource[PATH_SIZE], szSubDest[PATH_SIZE];
  int cchSource = wnsprintf(szSubSource, sizeof szSubSource, "%s%s\\%s", lpszSourceDir, lpszName, lpszPattern);
  int cchDest = wnsprintf(szSubDest, sizeof szSubDest, "%s%s\\", lpszDestDir, lpszName);
  if (cchSource >= (int)sizeof szSubSource - 1 || cchDest >= (int)sizeof szSubDest - 1) return;
  SetDlgItemText(hwndProgress, IDC_SOURCELABEL, LoadMsgString(IDS_COMPARING, 0));
  SetDlgItemText(hwndProgress, IDC_DESTLABEL, LoadMsgString(IDS_VS, 1));
  SetDlgItemText(hwndProgress, IDC_SOURCEPATH, szSubSource);
  UpdateDirectory(szSubSource, szSubDest, lpszPattern);
}

// The subdirectories: with pSubdirs, those the search of the files met
// while the disk it searched stays in the drive, and then, when it met more
// or the disk changed, the rest of that search from the last one walked, as
// a search of its own would go on on whatever disk is there; else a search
// of its own.
void UpdateSubdirectories(LPSTR lpszSource, LPSTR lpszDest, LPCSTR lpszPattern, const SubdirsMet *pSubdirs,
                          DWORD dwDisk) {
  CutToDirectory(lpszSource);
  CutToDirectory(lpszDest);
  char szSourceDir[PATH_SIZE], szDestDir[PATH_SIZE];
  lstrcpyn(szSourceDir, lpszSource, sizeof szSourceDir);
  lstrcpyn(szDestDir, lpszDest, sizeof szDestDir);
  struct find_t ft;
  unsigned uFound;
  if (pSubdirs) {
    int i = 0;
    for (; i < pSubdirs->cFound; ++i) {
      if (!GoOn()) return;
      if (i > 0 && SourceGeneration(szSourceDir) != dwDisk) break;
      UpdateSubdirectory(szSourceDir, szDestDir, pSubdirs->aFound[i].name, lpszPattern);
    }
    if (i == pSubdirs->cFound && !pSubdirs->fFull) return;
    ft = pSubdirs->aFound[i - 1];
    uFound = _dos_findnext(&ft);
  } else {
    char szAll[PATH_SIZE];
    wnsprintf(szAll, sizeof szAll, "%s*.*", szSourceDir);
    uFound = _dos_findfirst(szAll, kSubdirSearch, &ft);
  }
  for (; uFound == 0; uFound = _dos_findnext(&ft)) {
    if (!GoOn()) return;
    if ((ft.attrib & _A_SUBDIR) == 0 || ft.name[0] == '.') continue;
    UpdateSubdirectory(szSourceDir, szDestDir, ft.name, lpszPattern);
  }
}

}  // namespace

void NoteJoinedMember(LPCSTR lpszSource, WORD nStartDisk) {
  lstrcpyn(szJoinedKey, lpszSource + 2, sizeof szJoinedKey);
  nJoinedStart = nStartDisk;
}

BOOL IsJoinedPiece(LPCSTR lpszSource) {
  if (szJoinedKey[0] == '\0' || lstrcmp(szJoinedKey, lpszSource + 2) != 0) return FALSE;
  int iRecord = FindSplitRecord(lpszSource, FALSE);
  return iRecord != 0 && SplitTable[iRecord - 1].nStartDisk == nJoinedStart &&
         nJoinedStart < ProbeDiskNumber(lpszSource[0]);
}

void ForgetJoinedMember(void) {
  szJoinedKey[0] = '\0';
  nJoinedStart = 0;
}

void ShowUpdatingLabels(void) {
  SetDlgItemText(hwndProgress, IDC_SOURCELABEL, LoadMsgString(IDS_UPDATING, 0));
  SetDlgItemText(hwndProgress, IDC_DESTLABEL, LoadMsgString(IDS_AS, 1));
}

void UpdateDirectory(LPCSTR lpszSource, LPCSTR lpszDest, LPCSTR lpszPattern) {
  // Every file the walk puts in place gets its ledger entry.
  SetCommittedProc(RecordCommitted);
  char szSource[PATH_SIZE], szDest[PATH_SIZE];
  lstrcpyn(szSource, lpszSource, sizeof szSource);
  lstrcpyn(szDest, lpszDest, sizeof szDest);
  // What a killed run left in the destination directory goes, whether or
  // not anything is copied into it now.
  int cchDest = lstrlen(szDest);
  if (cchDest > 3) szDest[cchDest - 1] = '\0';
  Win16SweepReplacements(szDest);
  if (cchDest > 3) szDest[cchDest - 1] = '\\';
  NoteOversizeMembers(szSource);
  // Where every name is searched for, the one search of the files meets the
  // subdirectories as the second would, as long as the disk stays.
  SubdirsMet subdirs;
  subdirs.cFound = 0;
  subdirs.fFull = FALSE;
  DWORD dwDisk = lstrcmp(lpszPattern, "*.*") == 0 ? SourceGeneration(szSource) : 0;
  if (!UpdateMembers(szSource, szDest, dwDisk != 0 ? &subdirs : nullptr)) return;
  BOOL fMet = dwDisk != 0 && SourceGeneration(szSource) == dwDisk;
  UpdateSubdirectories(szSource, szDest, lpszPattern, fMet ? &subdirs : nullptr, dwDisk);
}
