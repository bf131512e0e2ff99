// engine.h - the update engine's inside: the update ledger fendral.db and the
// run ledger SYNC.DB, the list of files updated under a new name, the
// conflict dialogs, and the walk and the pass.  The run outside the engine
// needs only engine/pass.h.
#pragma once

#include "common/files.h"
#include "engine/pass.h"

// ---------------------------------------------------------------------------
// Ledgers.

// One node of the list of files updated under a new name.
typedef struct tagRenamedFile {
  char szPath[PATH_SIZE];
  TimeStamp tsStamp;
  HGLOBAL hNext;
} RenamedFile;

// Appends a file to the list of files updated under a new name; 0 (fAbort
// set, the user told) when memory is short.
HGLOBAL AddRenamedFile(LPCSTR lpszPath, TimeStamp tsStamp);

LPSTR FormatStamp(LPSTR lpszBuffer, unsigned uDate, unsigned uTime);
// True when the destination file exists, has a ledger entry, and no longer
// carries the stamp that the entry records; tsDest is the file's stamp as
// StampOfFile gives it (0: there is no such file).
BOOL LedgerChanged(LPCSTR lpszPath, TimeStamp tsDest);
void LedgerRecord(LPCSTR lpszPath, unsigned uDate, unsigned uTime);
// The ledger entry of a file a batch put in place: the stamp it was given.
void RecordCommitted(LPCSTR lpszDest, TimeStamp tsStamp);

// ---------------------------------------------------------------------------
// Conflict dialogs.

#define CONFLICT_BOTHCHANGED 5
#define CONFLICT_DESTNEWER 6
#define CHOICE_CANCEL 1
#define CHOICE_OVERWRITE 3
#define CHOICE_RENAME 4

BOOL UPDATEERRORCHECK(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL DLGRENAME(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
// 0 when the name is a valid DOS file name; else 1, the user told why.
int ValidateNewName(HWND hwndOwner, LPCSTR lpszName, int nFlags);

// ---------------------------------------------------------------------------
// The walk and the pass.

// Walks one directory of the transfer disk (lpszSource: the directory and
// the file pattern) and all below it, bringing the files under lpszDest (a
// directory ending in a back-slash) up to date.
void UpdateDirectory(LPCSTR lpszSource, LPCSTR lpszDest, LPCSTR lpszPattern);
// Notes the files of the directory of lpszSourceMask that DOS cannot show
// (4 GB or more): the run passes them over and names them at its end.
void NoteOversizeMembers(LPCSTR lpszSourceMask);
// The pass's copy buffer: cbCopyBuf bytes at lpCopyBuf.  FALSE (the user
// told) when it cannot be had.
BOOL AllocCopyBuffer(void);
void FreeCopyBuffer(void);
// The split member that the run joined last.  Its pieces on the disks that
// follow its first are not examined again: the file was made from them.
void NoteJoinedMember(LPCSTR lpszSource, WORD nStartDisk);
BOOL IsJoinedPiece(LPCSTR lpszSource);
// Brings over the split member of record iRecord (1-based) of SplitTable,
// joined or, when it is compressed, expanded across its disks.  When it came
// over whole (*pfUpdated) it is counted and listed in the progress dialog.
// Returns the number of the disk in the drive at the end, or -1.
int BringSplitMember(LPCSTR lpszSource, LPCSTR lpszDest, BYTE bAttrib, int iRecord, BOOL *pfUpdated);
// "Updating" and "As" beside the two paths of the progress dialog.
void ShowUpdatingLabels(void);
// Tells the user that the member could not be looked into (nKind, a failure
// of IsCompressedMember, after the error nError): such a member is skipped.
// The run ends (fAbort) when it did not open, unless another program had it.
// Which failure it was; OPEN_FAILED when it could not be read.
OpenFailure ShowMemberNotProbed(int nKind, int nError, LPCSTR lpszSource);
