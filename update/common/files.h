// files.h - disk space and file helpers, and the messages and clean-up of a
// copy that the walk, the join and the expansion share.
#pragma once

#include "common/common.h"

// A file's DOS last-write date (high word) and time (low word), compared as a
// signed 32-bit number.
typedef LONG TimeStamp;
#define MAKESTAMP(date, time) ((TimeStamp)(((DWORD)(WORD)(date) << 16) | (WORD)(time)))

// The DOS search mask of every file: normal, read-only, hidden, system, archive.
#define ATTR_FILES 0x27
// Every DOS attribute that a program may set on a file.
#define SETTABLE_ATTRIBS (_A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH)

// ---------------------------------------------------------------------------
// Disk space and file helpers.

// Free bytes and whole capacity of a drive (1 = A:), however large the
// drive; -1 when the drive cannot be queried, with errno EINVAL.
long long GetFreeBytes(int nDrive);
long long GetDiskBytes(int nDrive);
// The DOS drive number (1 = A:) of a path's drive letter.
int DriveNumberOf(LPCSTR lpszPath);
// TRUE when the drive of lpszPath answers the free-space probe with EINVAL.
BOOL DriveNotReady(LPCSTR lpszPath);
// The file's date and time from its directory entry; 0 when it is not there.
TimeStamp StampOfFile(LPCSTR lpszPath);
// Cuts the path after its last back-slash.
void CutToDirectory(LPSTR lpszPath);
// Creates the directory lpszDest and its missing parents, giving each new
// directory the attributes of the source directory at the same depth.
int CreateDirPath(LPCSTR lpszDest, LPCSTR lpszSource, int nDepth);
// Sets the read-only, hidden, system and archive bits; 0 or the DOS error.
unsigned SetFileAttrib(LPCSTR lpszPath, unsigned uAttrib);

// ---------------------------------------------------------------------------
// Messages and clean-up of a copy, shared by the walk, the join and the
// expansion.

// A copy never writes into its destination: it writes a new file beside it
// (under a name DOS does not list) and puts that in the destination's place
// only once it is whole and carries its date, time and attributes, in a
// batch with the other new files (common/commit.cpp).  Until then the
// previous version stays whole, whatever stops the copy (an error, a full
// disk, a Cancel, a damaged stream, a signal, a crash): closing the new
// file's handle with _close abandons it.  Since both files stand on the disk
// together until the batch is put in place, a copy needs room for the whole
// new file; a disk with room only for writing over the old version ends the
// run as out of space rather than give up the old version.

// The new file that is to become lpszDest, open for writing; its handle, or
// -1 with errno.  A staged file of the same destination is put in place
// first.
int CreateDestFile(LPCSTR lpszDest);
// Stages the new file hDest (its date and time already set) to take
// lpszDest's place with the attributes bAttrib when the batch is put in
// place; a read-only destination is replaced too, as a delete would have
// it, without being changed first.  lBytes is what the file adds to the
// run's total once it is in place.  FALSE (the new file abandoned, the
// destination as it was, errno telling why) when it cannot be staged.
BOOL FinishDestFile(int hDest, LPCSTR lpszDest, BYTE bAttrib, DWORD lBytes);
// Puts the staged files in place (their journal lines written first, one
// flush for their data, their renames, one flush for their directories),
// then counts each in the progress dialog, lists it and hands it to the
// committed proc; a file that could not be put in place is told.  Called
// before anything is shown to the user, so that what the run counted is on
// the disk.
void CommitDestFiles(void);
// The same once the batch is half a second old; the message pump calls it.
void CommitDestFilesWhenDue(void);
// What is done with each file put in place: the engine records it in the
// update ledger.
typedef void (*CommittedProc)(LPCSTR lpszDest, TimeStamp tsStamp);
void SetCommittedProc(CommittedProc pfn);
// The journal beside the ledger szLedgerPath, of the same name with the
// extension .jnl: one line "C:\DIR\NAME.EXT=stamp" per file that a batch
// was about to put in place.  FALSE when the ledger's path has no extension.
BOOL GetJournalPath(LPSTR lpszPath, int cbPath);
// Makes the missing directories of the destination's path, each new one
// with the attributes of the source's directory at the same depth.  A file
// in the root needs none; FALSE when they cannot be made or the path has no
// directory part.  When a directory cannot be made because its drive or the
// directory above it cannot be written, the user is told so (ShowNotWritable)
// and the run ends.
BOOL MakeDestDirectories(LPCSTR lpszSource, LPCSTR lpszDest);
// The DOS error of the call that failed last (INT 21h function 59h), and
// whether it is a file that another program holds open or has locked.
int LastDosError(void);
BOOL IsSharingError(int nDosError);
// When nDosError says that lpszPath cannot be written there, tells the user
// why, once for the run (a write-protected drive, a directory read-only for
// this user), ends the run (fAbort) and returns TRUE; else FALSE, with
// nothing told.
BOOL ShowNotWritable(LPCSTR lpszPath, int nDosError);
// nWhat ("Source", "Destination", "Purge"), "drive ", the drive letter of
// lpszPath and " is not ready.", after a beep, in a message box of style
// uType owned by hwndOwner.
void ShowDriveNotReady(HWND hwndOwner, UINT nWhat, LPCSTR lpszPath, UINT uType);
// "A Sharing Violation has occurred opening " and the path, owned by
// hwndOwner: for a file that another program holds open or has locked.
void ShowSharingViolation(HWND hwndOwner, LPCSTR lpszPath);
// Tells the user why a copy's source did not open, or its destination
// (fDest) could not be created, after the error nError: a sharing
// violation, the drive not ready, a destination that cannot be written
// (the run then ends), or the file error with "Function aborted."; and
// returns which of them it was.  Called right after the failed call, whose
// DOS error tells EACCES's reasons apart.
typedef enum { OPEN_SHARING, OPEN_NOTREADY, OPEN_FAILED } OpenFailure;
OpenFailure ShowOpenFailure(int nError, LPCSTR lpszPath, BOOL fDest);
// The same for the next piece of a split member, where any other failure
// means that the piece is missing; the destination stays as it was.
OpenFailure ShowPieceNotOpened(int nError, LPCSTR lpszSource);
// "If you cancel the update process at this point, <path> will be left as
// it was before this update. ..."  TRUE unless the user answered No.
BOOL ConfirmCancel(LPCSTR lpszDest);
// The text nId and the path, with "\rFunction aborted.\r " after it when
// fAborted; caption "File Error ", owned by the focus window.
void ShowFileError(UINT nId, LPCSTR lpszPath, BOOL fAborted, UINT uIcon);
void ShowStampError(void);
