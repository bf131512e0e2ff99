// common.h - what every module of the Update Utility shares: the run-wide
// state, the message-string loader, the message pump, and the run's report in
// the progress dialog.  It stands at the bottom of the program: it includes
// nothing of the program, and every other module may include it.
#pragma once

#include <win16.h>

// Every DOS path the program composes lives in a buffer of this size.
#define PATH_SIZE 80
// A 32-bit number in signed decimal, with its terminator.
#define NUMBER_SIZE 12

// ---------------------------------------------------------------------------
// Run-wide state.

extern BOOL fAbort;           // the run is to stop
extern BOOL fOutOfSpace;      // the destination ran out of space
extern BOOL fDeclinedDelete;  // the user kept a file the synchronize pass offered to delete
extern BOOL fPassAgain;       // another pass is due over the disk now in the From drive
extern BOOL fSplitPending;    // a split member begins on the disk being walked
extern char szSplitSource[PATH_SIZE];
extern char szSplitDest[PATH_SIZE];
extern BYTE bSplitAttrib;
extern WORD nDisk;         // the transfer disk that the run reads
extern HWND hwndProgress;  // the progress dialog while a run is active, else 0
extern int nDlgResult;     // the choice a modal dialog leaves for its caller
extern char szMsg[320];    // composed texts, profile reads, the new name of a rename
extern char szMsg2[600];   // the conflict dialog's explanation, other long texts
extern HGLOBAL hCopyBuf;   // the pass's copy buffer
extern LPSTR lpCopyBuf;
extern WORD cbCopyBuf;
extern DWORD lFilesUpdated;          // unsigned 32 bits: a set may hold more than 65,535 files
extern DWORD lBytesUpdated;          // unsigned 32 bits: a member may hold up to 4 GB - 1
extern WORD nListLines;              // lines in the progress dialog's list of updated names
extern char szRunDbPath[PATH_SIZE];  // C:\fendral.tmp\SYNC.DB
extern char szConflictSource[PATH_SIZE];
extern char szConflictDest[PATH_SIZE];
extern HGLOBAL hRenamedFirst;  // files updated under a new name
extern HGLOBAL hRenamedLast;
extern HINSTANCE hInstUpdate;
extern char szAppDir[PATH_SIZE];           // the program's directory: the current one at start-up
extern char szLedgerPath[PATH_SIZE + 16];  // fendral.db there

// ---------------------------------------------------------------------------
// Texts and messages.

// The string-table text `wId` in slot 0 to 4; it stays valid until that slot
// is loaded again.  A text that cannot be loaded reads
// "Unable to load string<id>.<slot>".
LPSTR LoadMsgString(UINT wId, int nSlot);
// A signed decimal number at the start of the text (blanks skipped); a value
// beyond 32 bits reads as the nearest 32-bit one.  0 when there are no digits.
LONG ParseLong(LPCSTR lpsz);
// An unsigned decimal number at the start of the text; a value beyond 32
// bits reads as 4,294,967,295.  0 when there are no digits.
DWORD ParseCount(LPCSTR lpsz);
// Dispatches every waiting message, the active modeless dialog's through its
// dialog keyboard; a WM_COMMAND with id 15 (Cancel) sets fAbort.
void PumpMessages(void);

// ---------------------------------------------------------------------------
// The run's report in the progress dialog hwndProgress.

// Appends the name after the last back-slash of lpszPath to the progress
// dialog's list, deleting the oldest line once 14 are shown.
void AddUpdatedName(LPCSTR lpszPath);
// A number field of the progress dialog (a count of files or bytes) read as
// unsigned decimal text of at most 10 digits, and one written so.
DWORD GetProgressNumber(int nId);
void SetProgressNumber(int nId, DWORD dwValue);
// The sum of two counts, held at 4,294,967,295 rather than wrapped.
DWORD AddCount(DWORD dwCount, DWORD dwMore);
