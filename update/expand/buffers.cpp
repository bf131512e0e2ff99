// buffers.cpp - explode's callbacks and the two buffers between them and the
// files: the member is read, and the destination written, in DOS calls of
// EXPAND_BUF_SIZE bytes (the last ones shorter), whatever sizes explode asks
// for and hands out.  Like a plain copy, the count of bytes shown moves on
// with each write of the destination, and the user can cancel between reads.
#include <cstring>

#include "expand/state.h"
#include "resources/resources.h"

namespace {

// Before each read of the member the queue is let through, as a plain copy
// does between its buffers: a Cancel (a click, Esc) asks at once whether to
// stop, and Yes stops the expansion, its new file abandoned.
BOOL GoOnExpanding(void) {
  PumpMessages();
  if (!fAbort) return TRUE;
  if (ConfirmCancel(szExpandDest)) {
    fExpandStop = TRUE;
    return FALSE;
  }
  fAbort = FALSE;
  return TRUE;
}

}  // namespace

unsigned int ExpandReadProc(char *lpBuf, unsigned int *pcbSize, void *) {
  WORD cbWanted = *pcbSize < EXPAND_BUF_SIZE ? (WORD)*pcbSize : (WORD)EXPAND_BUF_SIZE;
  // Once stopped, or past the last piece, there is no more input.
  while (!fExpandStop && hExpandSource != -1) {
    if (cbReadLeft == 0 && !GoOnExpanding()) return 0;
    int cbRead = ReadMemberBytes(lpBuf, cbWanted);
    if (cbRead == -1) {
      fExpandStop = TRUE;
      CommitDestFiles();
      MessageBeep(0);
      wnsprintf(szMsg, sizeof szMsg, "%s%s", LoadMsgString(IDS_ERRORREADING, 0), szExpandSource);
      MessageBox(hwndProgress, szMsg, nullptr, MB_OK);
      return 0;
    }
    if (cbRead != 0 || !fSplitMember) return (unsigned int)cbRead;
    // The piece on this disk is done: the member goes on on the next one,
    // and the user is asked for it with the count of bytes so far in view.
    CloseExpandSource();
    ShowExpandedBytes();
    if (!ContinueOnNextDisk(szExpandSource, szExpandDest)) return 0;
  }
  return 0;
}

int ReadMemberBytes(LPSTR lpBuf, WORD cbWanted) {
  if (cbReadLeft == 0) {
    int cbRead = _read(hExpandSource, lpReadBuf, EXPAND_BUF_SIZE);
    if (cbRead == -1) return -1;
    cbReadLeft = (WORD)cbRead;
    ibReadNext = 0;
  }
  WORD cbGiven = cbReadLeft < cbWanted ? cbReadLeft : cbWanted;
  std::memcpy(lpBuf, lpReadBuf + ibReadNext, cbGiven);
  ibReadNext += cbGiven;
  cbReadLeft -= cbGiven;
  return cbGiven;
}

void ExpandWriteProc(char *lpBuf, unsigned int *pcbSize, void *) {
  unsigned int cbLeft = *pcbSize;
  while (cbLeft > 0) {
    WORD cbTaken = BufferExpandedBytes(lpBuf, cbLeft < EXPAND_BUF_SIZE ? (WORD)cbLeft : (WORD)EXPAND_BUF_SIZE);
    if (cbTaken == 0) break;
    lpBuf += cbTaken;
    cbLeft -= cbTaken;
  }
}

WORD BufferExpandedBytes(LPCSTR lpBuf, WORD n) {
  if (fExpandStop) return 0;
  WORD cbRoom = (WORD)(EXPAND_BUF_SIZE - (lpWriteNext - lpWriteBuf));
  WORD cbTaken = n < cbRoom ? n : cbRoom;
  std::memcpy(lpWriteNext, lpBuf, cbTaken);
  lpWriteNext += cbTaken;
  lcbExpanded += cbTaken;
  // A full buffer goes out at once, in one write of EXPAND_BUF_SIZE bytes.
  if (cbTaken == cbRoom) {
    if (!FlushExpandedBytes()) return 0;
    ShowExpandedBytes();
  }
  return cbTaken;
}

void ShowExpandedBytes(void) {
  wnsprintf(szMsg, sizeof szMsg, "%lu", lcbExpanded);
  SetDlgItemText(hwndProgress, IDC_FILEBYTES, szMsg);
}

int FlushExpandedBytes(void) {
  unsigned cbHeld = (unsigned)(lpWriteNext - lpWriteBuf);
  if (cbHeld == 0) return 1;
  int cbWritten = _write(hExpandDest, lpWriteBuf, cbHeld);
  if (cbWritten == -1 && errno != ENOSPC) {
    fExpandStop = TRUE;
    CommitDestFiles();
    MessageBeep(0);
    wnsprintf(szMsg, sizeof szMsg, "%s%s", LoadMsgString(IDS_ERRORWRITING, 0), szExpandDest);
    MessageBox(hwndProgress, szMsg, nullptr, MB_OK);
    return 0;
  }
  if (cbWritten == -1 || (unsigned)cbWritten < cbHeld) {
    // The destination disk is full: the run stops at once, before another
    // member is opened over an existing file, and ends with its
    // out-of-space message.
    CloseExpandSource();
    CloseExpandDest();
    fOutOfSpace = TRUE;
    fAbort = TRUE;
    fExpandStop = TRUE;
    return 0;
  }
  lpWriteNext = lpWriteBuf;
  return 1;
}
