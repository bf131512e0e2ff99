// pass.cpp - one update pass over the disk in the From drive: the
// destination checked, the copy buffer taken, the disk walked, and the split
// member that begins on this disk joined after the walk.
#include "engine/engine.h"
#include "expand/expand.h"
#include "resources/resources.h"
#include "transfer/transfer.h"

namespace {

// The destination drive can be made current and its directory entered.
BOOL CanEnterDest(LPCSTR lpszToRoot) {
  int nDrive = _getdrive();
  BOOL fEntered = _chdrive((lpszToRoot[0] | 0x20) - 'a' + 1) == 0 && _chdir(".") == 0;
  _chdrive(nDrive);
  return fEntered;
}

// The split member whose first piece is on this disk, joined now that the
// walk is over.  It gets no ledger entry.
void JoinPendingMember(void) {
  SetDlgItemText(hwndProgress, IDC_SOURCEPATH, szSplitSource);
  SetDlgItemText(hwndProgress, IDC_DESTPATH, szSplitDest);
  int iRecord = FindSplitRecord(szSplitSource, FALSE);
  int nDiskNow = ProbeDiskNumber(szSplitSource[0]);
  if (iRecord == 0) return;
  BOOL fUpdated;
  int nResult = BringSplitMember(szSplitSource, szSplitDest, bSplitAttrib, iRecord, &fUpdated);
  if (nResult != -1 && nResult != nDiskNow) fPassAgain = TRUE;
}

}  // namespace

int BringSplitMember(LPCSTR lpszSource, LPCSTR lpszDest, BYTE bAttrib, int iRecord, BOOL *pfUpdated) {
  WORD nStart = SplitTable[iRecord - 1].nStartDisk;
  ShowUpdatingLabels();
  *pfUpdated = FALSE;
  // The open of the test serves an expansion too; a join opens the pieces itself.
  int hSource = _open(lpszSource, _O_RDONLY | _O_BINARY);
  int nKind = hSource == -1 ? MEMBER_NOT_OPENED : IsCompressedMemberFile(hSource);
  int nError = errno;
  if (nKind != 1 && hSource != -1) _close(hSource);
  if (nKind < 0) {
    ShowMemberNotProbed(nKind, nError, lpszSource);
    return -1;
  }
  int nResult;
  if (nKind == 1) {
    SetDlgItemText(hwndProgress, IDC_FILESIZE, "Compressed");
    nResult = ExpandOpenMember(hSource, lpszSource, lpszDest, bAttrib, iRecord - 1, 1);
    *pfUpdated = ExpandMemberUpdated();
    if (*pfUpdated) {
      lFilesUpdated = AddCount(GetProgressNumber(IDC_FILESUPDATED), 1);
      SetProgressNumber(IDC_FILESUPDATED, lFilesUpdated);
      lBytesUpdated = AddCount(GetProgressNumber(IDC_TOTALBYTES), GetProgressNumber(IDC_FILEBYTES));
      SetProgressNumber(IDC_TOTALBYTES, lBytesUpdated);
    }
  } else {
    // The join advances both counters itself.
    nResult = JoinSplitMember(iRecord - 1, lpszSource, lpszDest, bAttrib);
    *pfUpdated = JoinSplitMemberUpdated();
    if (*pfUpdated) {
      lFilesUpdated = GetProgressNumber(IDC_FILESUPDATED);
      lBytesUpdated = GetProgressNumber(IDC_TOTALBYTES);
    }
  }
  if (*pfUpdated) {
    AddUpdatedName(lpszDest);
    NoteJoinedMember(lpszSource, nStart);
  }
  return nResult;
}

OpenFailure ShowMemberNotProbed(int nKind, int nError, LPCSTR lpszSource) {
  if (nKind == MEMBER_NOT_READ) {
    ShowFileError(IDS_ERRORREADING, lpszSource, FALSE, MB_ICONEXCLAMATION);
    return OPEN_FAILED;
  }
  OpenFailure failure = ShowOpenFailure(nError, lpszSource, FALSE);
  if (failure != OPEN_SHARING) fAbort = TRUE;
  return failure;
}

BOOL AllocCopyBuffer(void) {
  UINT cbLargest = LocalCompact(cbCopyBuf);
  hCopyBuf = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cbCopyBuf);
  if (hCopyBuf == 0) {
    wnsprintf(szMsg2, sizeof szMsg2, "%s%d%s", LoadMsgString(IDS_NOMEMORY, 0), cbLargest,
              LoadMsgString(IDS_BYTESAVAILABLE, 1));
    MessageBeep(0);
    MessageBox(GetFocus(), szMsg2, "Fendral", MB_TASKMODAL | MB_ICONSTOP);
    return FALSE;
  }
  lpCopyBuf = (LPSTR)GlobalLock(hCopyBuf);
  return TRUE;
}

void FreeCopyBuffer(void) {
  GlobalUnlock(hCopyBuf);
  GlobalFree(hCopyBuf);
  hCopyBuf = 0;
  lpCopyBuf = nullptr;
}

void UpdatePass(LPCSTR lpszFromMask, LPCSTR lpszToRoot) {
  LPCSTR lpszPattern = lpszFromMask;
  for (LPCSTR p = lpszFromMask; *p; ++p) {
    if (*p == '\\') lpszPattern = p + 1;
  }
  if (!CanEnterDest(lpszToRoot)) {
    LPSTR lpszText = LoadMsgString(IDS_NODESTDRIVE, 0);
    MessageBeep(0);
    MessageBox(GetFocus(), lpszText, nullptr, MB_TASKMODAL | MB_ICONINFORMATION);
    fAbort = TRUE;
    return;
  }
  SplitTable[0].szName[0] = '\0';
  SplitTable[1].szName[0] = '\0';
  if (!AllocCopyBuffer()) return;
  LoadSplitTable(lpszFromMask[0]);
  if (!fAbort) UpdateDirectory(lpszFromMask, lpszToRoot, lpszPattern);
  if (fSplitPending) {
    fSplitPending = FALSE;
    if (!fAbort) JoinPendingMember();
  }
  FreeCopyBuffer();
}
