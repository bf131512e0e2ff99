// expand.cpp - one compressed member from the transfer disk to its
// destination: the member and the destination opened, the buffers taken,
// explode run over them, the result given the member's stamp and attributes.
#include "expand/state.h"
#include "resources/resources.h"
#include "transfer/transfer.h"

char szExpandSource[PATH_SIZE];
char szExpandDest[PATH_SIZE];
int hExpandSource = -1;
int hExpandDest = -1;
LPSTR lpReadBuf;
WORD cbReadLeft;
WORD ibReadNext;
LPSTR lpWriteBuf;
LPSTR lpWriteNext;
LPSTR lpExplodeWork;
BOOL fExpandStop;
DWORD lcbExpanded;
int nSplitIndex;
BOOL fSplitMember;
WORD nSplitStartDisk;
TimeStamp tsExpandMember;

namespace {

// Said of a member whose stream explode could not decode to its end.
const char kDamagedStream[] = "The compressed file is damaged and could not be expanded. ";

BOOL fExpandUpdated;

// The three blocks, taken in this order and freed work area first.
struct ExpandBlock {
  LPSTR *plpBlock;
  DWORD cbBlock;
  HGLOBAL hBlock;
};
ExpandBlock aExpandBlocks[] = {
    {&lpReadBuf, EXPAND_BUF_SIZE, 0},
    {&lpWriteBuf, EXPAND_BUF_SIZE, 0},
    {&lpExplodeWork, EXPAND_WORK_SIZE, 0},
};

void FreeExpandBlocks(void) {
  for (int i = (int)(sizeof aExpandBlocks / sizeof aExpandBlocks[0]) - 1; i >= 0; --i) {
    ExpandBlock &block = aExpandBlocks[i];
    if (block.hBlock == 0) continue;
    GlobalUnlock(block.hBlock);
    GlobalFree(block.hBlock);
    block.hBlock = 0;
    *block.plpBlock = nullptr;
  }
}

// Takes the three blocks, each zero-filled and locked after compacting the
// heap for its size.  FALSE when one cannot be had: the user is told how
// much the last compaction found, and the blocks already taken are freed.
BOOL AllocExpandBlocks(void) {
  for (ExpandBlock &block : aExpandBlocks) {
    DWORD cbLargest = GlobalCompact(block.cbBlock);
    block.hBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, block.cbBlock);
    if (block.hBlock == 0) {
      CommitDestFiles();
      MessageBeep(0);
      wnsprintf(szMsg, sizeof szMsg, "%s%lu%s", LoadMsgString(IDS_NOMEMORY, 0), cbLargest,
                LoadMsgString(IDS_BYTESAVAILABLE, 1));
      MessageBox(GetFocus(), szMsg, "Fendral", MB_TASKMODAL | MB_ICONHAND);
      FreeExpandBlocks();
      return FALSE;
    }
    *block.plpBlock = (LPSTR)GlobalLock(block.hBlock);
  }
  return TRUE;
}

void ResetExpansion(LPCSTR lpszSource, LPCSTR lpszDest, int nIndex, BOOL fSplit) {
  lcbExpanded = 0;
  fExpandStop = FALSE;
  fExpandUpdated = FALSE;
  cbReadLeft = 0;
  ibReadNext = 0;
  lstrcpyn(szExpandSource, lpszSource, sizeof szExpandSource);
  lstrcpyn(szExpandDest, lpszDest, sizeof szExpandDest);
  tsExpandMember = StampOfFile(szExpandSource);
  nSplitIndex = nIndex;
  fSplitMember = fSplit;
  nSplitStartDisk = fSplit ? SplitTable[nIndex].nStartDisk : 0;
}

// A stream that explode could not decode to its end: nothing written is to
// be trusted, so the expansion stops and the user learns which member it was.
void StopDamagedStream(void) {
  fExpandStop = TRUE;
  CommitDestFiles();
  MessageBeep(0);
  wnsprintf(szMsg, sizeof szMsg, "%s\n%s%s", szExpandSource, kDamagedStream, LoadMsgString(IDS_DESTDELETED, 0));
  MessageBox(hwndProgress, szMsg, LoadMsgString(IDS_FILEERROR, 1), MB_TASKMODAL | MB_ICONEXCLAMATION);
}

// The complete file takes the member's stamp and attributes and the
// destination's place.  FALSE, the user told, when it cannot.
BOOL FinishDest(BYTE bAttrib) {
  int hDest = hExpandDest;
  hExpandDest = -1;
  if (_dos_setftime(hDest, HIWORD(tsExpandMember), LOWORD(tsExpandMember)) != 0) {
    _close(hDest);
    ShowStampError();
    return FALSE;
  }
  if (FinishDestFile(hDest, szExpandDest, bAttrib, GetProgressNumber(IDC_FILEBYTES))) return TRUE;
  ShowFileError(IDS_ERRORWRITING, szExpandDest, FALSE, MB_ICONEXCLAMATION);
  return FALSE;
}

}  // namespace

BOOL ExpandMemberUpdated(void) { return fExpandUpdated; }

int ExpandMember(LPCSTR lpszSource, LPCSTR lpszDest, BYTE bAttrib, int nIndex, BOOL fSplit) {
  return ExpandOpenMember(_open(lpszSource, _O_RDONLY | _O_BINARY), lpszSource, lpszDest, bAttrib, nIndex, fSplit);
}

int ExpandOpenMember(int hSource, LPCSTR lpszSource, LPCSTR lpszDest, BYTE bAttrib, int nIndex, BOOL fSplit) {
  if (nIndex < 0 || nIndex > 1) nIndex = 0;
  ResetExpansion(lpszSource, lpszDest, nIndex, fSplit);
  hExpandSource = hSource;
  if (hExpandSource == -1) {
    CommitDestFiles();
    MessageBox(GetFocus(), "Unable to open input file", nullptr, MB_OK);
    return -1;
  }
  // The buffers come before the destination is opened, so that a shortage
  // of memory leaves an existing destination as it was.
  if (!AllocExpandBlocks()) {
    CloseExpandSource();
    return -1;
  }
  hExpandDest = OpenExpandDest(hwndProgress, szExpandDest, szExpandSource, bAttrib);
  if (hExpandDest == -1) {
    CloseExpandSource();
    CommitDestFiles();
    MessageBox(GetFocus(), "Unable to open output file. ", nullptr, MB_OK);
    FreeExpandBlocks();
    return -1;
  }

  lpWriteNext = lpWriteBuf;
  _lseek(hExpandSource, MEMBER_SIGNATURE_SIZE, SEEK_SET);
  unsigned int uResult = explode(ExpandReadProc, ExpandWriteProc, lpExplodeWork, nullptr);
  if (!fExpandStop && uResult != CMP_NO_ERROR) StopDamagedStream();
  if (!fExpandStop) FlushExpandedBytes();
  ShowExpandedBytes();

  CloseExpandSource();
  if (fExpandStop) {
    CloseExpandDest();
  } else {
    fExpandUpdated = FinishDest(bAttrib);
  }
  FreeExpandBlocks();
  return ProbeDiskNumber(szExpandSource[0]);
}
