// join.cpp - a plain member split across disks, joined into its destination
// piece by piece: each next disk is asked for, checked to continue the same
// member, and its piece appended.
#include "common/files.h"
#include "resources/resources.h"
#include "transfer/transfer.h"

namespace {

// The one join under way.
struct Join {
  char szSource[PATH_SIZE];
  char szDest[PATH_SIZE];
  int nIndex;         // the member's record in SplitTable
  WORD nStartDisk;    // kept to check each next disk
  TimeStamp tsFirst;  // the first piece's date and time
  int hSource;
  int hDest;
  DWORD lFileBytes;   // bytes written to the destination
  DWORD cbPiece;      // the size of the piece being read, from its entry
  DWORD cbPieceRead;  // bytes read of it so far
};

Join join;
BOOL fJoinUpdated;

int OpenSource(void) { return _open(join.szSource, _O_RDONLY | _O_BINARY); }

DWORD FileSizeOf(LPCSTR lpszPath) {
  struct find_t ft;
  return _dos_findfirst(lpszPath, ATTR_FILES, &ft) == 0 ? ft.size : 0;
}

void CloseSource(void) {
  if (join.hSource != -1) _close(join.hSource);
  join.hSource = -1;
}

void CloseDest(void) {
  if (join.hDest != -1) _close(join.hDest);
  join.hDest = -1;
}

// The join stops: the new file goes, the destination stays as it was.
int Fail(void) {
  CloseSource();
  CloseDest();
  return -1;
}

// Opens the piece on the disk in the drive and notes its size.
int OpenPiece(void) {
  join.hSource = OpenSource();
  join.cbPiece = FileSizeOf(join.szSource);
  join.cbPieceRead = 0;
  return join.hSource;
}

// The source does not open: why, told to the user.  Always -1.
int SourceOpenFailed(void) {
  if (ShowOpenFailure(errno, join.szSource, FALSE) != OPEN_SHARING) fAbort = TRUE;
  return -1;
}

// Creates the destination, clearing its read-only attribute and making its
// directories when the first try fails.  FALSE (the source closed, the user
// told where there is something to tell) when it cannot be created.
BOOL OpenDest(void) {
  join.hDest = CreateDestFile(join.szDest);
  if (join.hDest != -1) return TRUE;
  int nError = errno;
  if (GetFreeBytes(DriveNumberOf(join.szDest)) == 0) {
    fOutOfSpace = TRUE;
    fAbort = TRUE;
    CloseSource();
    return FALSE;
  }
  if (nError == ENOENT && DriveNotReady(join.szDest)) {
    ShowDriveNotReady(hwndProgress, IDS_DESTINATION, join.szDest, MB_ICONEXCLAMATION);
    fAbort = TRUE;
    CloseSource();
    return FALSE;
  }
  if (!MakeDestDirectories(join.szSource, join.szDest)) {
    CloseSource();
    return FALSE;
  }
  join.hDest = CreateDestFile(join.szDest);
  if (join.hDest != -1) return TRUE;
  if (ShowOpenFailure(errno, join.szDest, TRUE) != OPEN_SHARING) fAbort = TRUE;
  CloseSource();
  return FALSE;
}

// Writes one block.  FALSE (fAbort set, fOutOfSpace too when the disk is
// full, the user told of an error) when not all of it was written.
BOOL WriteBlock(int cbRead) {
  int cbWritten = _write(join.hDest, lpCopyBuf, (unsigned)cbRead);
  if (cbWritten == cbRead) {
    join.lFileBytes += (DWORD)cbWritten;
    SetProgressNumber(IDC_FILEBYTES, join.lFileBytes);
    return TRUE;
  }
  if (cbWritten == -1 && errno != ENOSPC) {
    int nError = errno;
    CommitDestFiles();
    MessageBeep(0);
    wnsprintf(szMsg, sizeof szMsg, "%s%s%s - %d", LoadMsgString(IDS_ERRORWRITING, 0), join.szDest,
              LoadMsgString(IDS_FUNCTIONABORTED, 1), nError);
    MessageBox(hwndProgress, szMsg, "Fendral", MB_ICONEXCLAMATION);
  } else {
    fOutOfSpace = TRUE;
  }
  fAbort = TRUE;
  return FALSE;
}

// Asks for the disk of the next piece until it is in or the user confirms
// the Cancel.  FALSE when the join is to stop.
BOOL FetchNextDisk(void) {
  WORD nNext = SplitTable[join.nIndex].nNextDisk;
  if (!CheckNextDisk(join.szSource, nNext, ProbeDiskNumber(join.szSource[0]))) return FALSE;
  while (WaitForDisk(hwndProgress, nNext, join.szSource[0]) && fAbort) {
    if (ConfirmCancel(join.szDest)) return FALSE;
    fAbort = FALSE;
  }
  return TRUE;
}

// The disk now in the drive holds the next piece of this very member: its
// first record names it, from the same start disk.
BOOL ContinuesMember(void) {
  return lstrcmp(SplitTable[0].szName, join.szSource + 2) == 0 && SplitTable[0].nStartDisk == join.nStartDisk;
}

// Goes on to the next piece.  1 when the copy goes on, -1 when the join
// stopped (the new file abandoned), else 0 with the disk number in
// *pnDisk: the piece is missing, the new file abandoned, the user told.
int OpenNextPiece(int *pnDisk) {
  if (!FetchNextDisk()) {
    Fail();
    LoadSplitTable(join.szSource[0]);
    return -1;
  }
  join.nIndex = 0;
  CloseSource();
  LoadSplitTable(join.szSource[0]);
  if (!ContinuesMember()) return Fail();

  SetErrorMode(1);
  if (OpenPiece() == -1) {
    OpenFailure failure = ShowPieceNotOpened(errno, join.szSource);
    SetErrorMode(0);
    if (failure == OPEN_NOTREADY) fAbort = TRUE;
    Fail();
    if (failure != OPEN_FAILED) return -1;
    *pnDisk = ProbeDiskNumber(join.szSource[0]);
    return 0;
  }
  // A newer piece belongs to another version of the member, whose record
  // on this disk is of no use any more.
  if (StampOfFile(join.szSource) > join.tsFirst) {
    if (FindSplitRecord(join.szSource, FALSE) == 1) DropFirstSplitRecord(join.szSource[0]);
    SetErrorMode(0);
    return Fail();
  }
  SetErrorMode(0);
  return 1;
}

}  // namespace

BOOL JoinSplitMemberUpdated(void) { return fJoinUpdated; }

int JoinSplitMember(int nIndex, LPCSTR lpszSource, LPCSTR lpszDest, BYTE bAttrib) {
  fJoinUpdated = FALSE;
  lstrcpyn(join.szSource, lpszSource, sizeof join.szSource);
  lstrcpyn(join.szDest, lpszDest, sizeof join.szDest);
  join.nIndex = nIndex == 1 ? 1 : 0;
  join.hSource = -1;
  join.hDest = -1;
  join.tsFirst = StampOfFile(join.szSource);
  join.nStartDisk = SplitTable[join.nIndex].nStartDisk;

  SetDlgItemText(hwndProgress, IDC_FILESIZE, "0");
  SetDlgItemText(hwndProgress, IDC_FILEBYTES, "0");

  SetErrorMode(1);
  if (OpenPiece() == -1) {
    SourceOpenFailed();
    SetErrorMode(0);
    return -1;
  }
  if (!OpenDest()) {
    SetErrorMode(0);
    return -1;
  }
  SetErrorMode(0);
  SetDlgItemText(hwndProgress, IDC_SOURCELABEL, LoadMsgString(IDS_UPDATING, 0));
  SetDlgItemText(hwndProgress, IDC_DESTLABEL, LoadMsgString(IDS_AS, 1));
  SetDlgItemText(hwndProgress, IDC_FILESIZE, "Split File");
  join.lFileBytes = 0;

  for (;;) {
    int cbRead = _read(join.hSource, lpCopyBuf, cbCopyBuf);
    if (cbRead != 0) {
      PumpMessages();
      if (fAbort) {
        if (ConfirmCancel(join.szDest)) return Fail();
        fAbort = FALSE;
      }
      if (cbRead == -1) {
        ShowFileError(IDS_ERRORREADING, join.szSource, FALSE, MB_ICONEXCLAMATION);
        return Fail();
      }
      if (!WriteBlock(cbRead)) return Fail();
      join.cbPieceRead += (DWORD)cbRead;
      continue;
    }
    // A piece that ends before the size its entry promised did not make it.
    if (join.cbPieceRead != join.cbPiece) {
      ShowFileError(IDS_ERRORREADING, join.szSource, FALSE, MB_ICONEXCLAMATION);
      return Fail();
    }
    if (SplitTable[join.nIndex].nNextDisk == 0) break;
    int nDiskOfMissing = 0;
    int nNext = OpenNextPiece(&nDiskOfMissing);
    if (nNext == -1) return -1;
    if (nNext == 0) return nDiskOfMissing;
  }

  CloseSource();
  int nDiskNow = ProbeDiskNumber(join.szSource[0]);
  // Without the first piece's stamp the file would pass for a newer version.
  if (_dos_setftime(join.hDest, HIWORD(join.tsFirst), LOWORD(join.tsFirst)) != 0) {
    CloseDest();
    ShowStampError();
    return nDiskNow;
  }
  int hDest = join.hDest;
  join.hDest = -1;
  if (!FinishDestFile(hDest, join.szDest, bAttrib, join.lFileBytes)) {
    ShowFileError(IDS_ERRORWRITING, join.szDest, FALSE, MB_ICONEXCLAMATION);
    return nDiskNow;
  }
  fJoinUpdated = TRUE;
  return nDiskNow;
}
