// state.h - the state of the one expansion under way, shared by the parts of
// the expander; ExpandMember resets all of it.
#pragma once

#include "common/files.h"
#include "expand/expand.h"

extern char szExpandSource[PATH_SIZE];  // the member on the transfer disk
extern char szExpandDest[PATH_SIZE];    // the file it expands into
extern int hExpandSource;               // the member (or its current piece); -1 when closed
extern int hExpandDest;                 // the new file for the destination; -1 when closed
extern LPSTR lpReadBuf;                 // EXPAND_BUF_SIZE bytes read from the member
extern WORD cbReadLeft;                 // bytes of lpReadBuf not yet handed out
extern WORD ibReadNext;                 // where in lpReadBuf the next of them lies
extern LPSTR lpWriteBuf;                // EXPAND_BUF_SIZE bytes of output
extern LPSTR lpWriteNext;               // where the next expanded byte goes
extern LPSTR lpExplodeWork;             // explode's work area
extern BOOL fExpandStop;                // neither read nor write any more
extern DWORD lcbExpanded;               // expanded bytes taken for the destination so far
extern int nSplitIndex;                 // the member's record in SplitTable
extern BOOL fSplitMember;               // the member goes on on later disks
extern WORD nSplitStartDisk;            // the start disk its record names
extern TimeStamp tsExpandMember;        // the member's date and time; no later piece is newer

// Closes the member (piece) and the new file, as far as they are open; the
// new file closed so is abandoned, and the destination stays as it was.
void CloseExpandSource(void);
void CloseExpandDest(void);

// Shows the count of expanded bytes in control 342 of hwndProgress.
void ShowExpandedBytes(void);
