// nextdisk.cpp - a split compressed member goes on on the next disk: that
// disk is asked for, checked to continue the member, and its piece opened.
#include "expand/state.h"
#include "resources/resources.h"
#include "transfer/transfer.h"

namespace {

// Asks for disk nNext until it is in.  FALSE when the user cancelled and
// confirmed it: the expansion is then stopped and its new file abandoned.
BOOL AwaitNextDisk(WORD nNext, char chDrive, LPCSTR lpszDest) {
  for (;;) {
    WaitForDisk(hwndProgress, nNext, chDrive);
    if (!fAbort) return TRUE;
    if (ConfirmCancel(lpszDest)) {
      fExpandStop = TRUE;
      CloseExpandDest();
      LoadSplitTable(chDrive);
      return FALSE;
    }
    fAbort = FALSE;
  }
}

// The first record of the disk just loaded continues this member.
BOOL ContinuesMember(LPCSTR lpszSource) {
  return lstrcmp(SplitTable[0].szName, lpszSource + 2) == 0 && SplitTable[0].nStartDisk == nSplitStartDisk;
}

BOOL PieceIsNewer(void) {
  unsigned uDate = 0, uTime = 0;
  if (_dos_getftime(hExpandSource, &uDate, &uTime) != 0) return FALSE;
  return MAKESTAMP(uDate, uTime) > tsExpandMember;
}

}  // namespace

int ContinueOnNextDisk(LPCSTR lpszSource, LPCSTR lpszDest) {
  WORD nNext = SplitTable[nSplitIndex].nNextDisk;
  if (nNext == 0) return 0;
  char chDrive = lpszSource[0];
  if (!CheckNextDisk(lpszSource, nNext, ProbeDiskNumber(chDrive))) {
    fExpandStop = TRUE;
    CloseExpandDest();
    return 0;
  }
  if (!AwaitNextDisk(nNext, chDrive, lpszDest)) return 0;

  nSplitIndex = 0;
  LoadSplitTable(chDrive);
  if (!ContinuesMember(lpszSource)) {
    fExpandStop = TRUE;
    CloseExpandDest();
    return 0;
  }

  SetErrorMode(1);
  hExpandSource = _open(lpszSource, _O_RDONLY | _O_BINARY);
  if (hExpandSource == -1) {
    if (ShowPieceNotOpened(errno, lpszSource) == OPEN_NOTREADY) fAbort = TRUE;
    SetErrorMode(0);
    CloseExpandDest();
    fExpandStop = TRUE;
    return 0;
  }
  if (PieceIsNewer()) {
    // The piece belongs to another version of the file: its record is
    // dropped so that the rest of the run does not follow it either.
    DropFirstSplitRecord(chDrive);
    CloseExpandSource();
    CloseExpandDest();
    fExpandStop = TRUE;
    SetErrorMode(0);
    return 0;
  }
  SetErrorMode(0);
  return 1;
}
