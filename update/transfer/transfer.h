// transfer.h - the transfer set as update reads it: control files and disk
// numbers, disk prompts, and the split records of the disk last loaded.
#pragma once

#include "common/common.h"

// A control file's name in a disk's root: ~TARVEL~.NNN, NNN the disk's number.
#define CONTROL_NAME "~TARVEL~"
// A DOS 8.3 name and its terminator.
#define NAME_SIZE 13

// ---------------------------------------------------------------------------
// Control files.

// Finds the first entry of the drive's root that matches ~TARVEL~.*, and
// gives its name (NAME_SIZE bytes).
BOOL FindControlFile(char chDrive, LPSTR lpszName);
// The number of the transfer disk in the drive; 0 when it holds no control
// file, or one whose number is not a 16-bit disk number.
WORD ProbeDiskNumber(char chDrive);
// A disk number in decimal at the start of the text; 0 for no digits and for
// a number that is not a 16-bit disk number.
WORD ParseDiskNumber(LPCSTR lpszText);
// The disk number that a control file's name carries after its dot.
WORD DiskNumberOfName(LPCSTR lpszName);
// The full path of disk nNumber's control file, addressed by name.
void ControlFilePath(char chDrive, WORD nNumber, LPSTR lpszPath, int cbPath);

// ---------------------------------------------------------------------------
// Disk prompts.

// Asks for disk nDisk (disk nDisk + 1 when fNext, advancing nDisk) in the
// drive and waits until it is in; loads its split records.  Returns fAbort.
BOOL PromptForDisk(char chDrive, BOOL fNext);
// Asks for disk nWanted in the drive in the middle of a file; 1 when the user
// cancelled, else fAbort.
BOOL WaitForDisk(HWND hwndOwner, WORD nWanted, char chDrive);
// 1 when the control file of disk nDisk says that another disk follows.
BOOL HasNextDisk(char chDrive);

// ---------------------------------------------------------------------------
// Split records.

typedef struct tagSplitRecord {
  char szName[PATH_SIZE];  // the member's path without its drive; empty for no record
  WORD nStartDisk;         // the disk that holds the member's first piece
  WORD nNextDisk;          // the disk that holds its next piece; 0 after the last
} SplitRecord;

// The records of the disk last loaded: record 1 and record 2.
extern SplitRecord SplitTable[2];

// Loads the records of the disk in the drive; 0 (and the table unchanged)
// when the drive holds no control file.
int LoadSplitTable(char chDrive);
// 1 or 2, the record of the member at lpszPath, or 0.  With fFetch the disk
// that holds the member's first piece is asked for and its records loaded;
// -1 (the user told) when the record names no disk number to start from.
int FindSplitRecord(LPCSTR lpszPath, BOOL fFetch);
// Whether the next piece of the member at lpszPath may come from disk nNext
// after the piece on disk nCurrent: no next piece, or a later disk.  A set
// whose pieces would go back or stay on one disk is damaged: FALSE, and the
// user is told.
BOOL CheckNextDisk(LPCSTR lpszPath, WORD nNext, WORD nCurrent);
// Tells the user that the member's split records are damaged and that its
// destination was left as it was.
void ShowDamagedSet(LPCSTR lpszPath);
// Removes record 1 from the table and its key from the disk's control file.
void DropFirstSplitRecord(char chDrive);

// ---------------------------------------------------------------------------
// Joining a plain split member.

// Copies the member's piece on the disk in the source drive into lpszDest,
// then the pieces on the disks that follow, asking for each; gives the file
// the first piece's date and time and bAttrib.  nIndex is the member's record
// (0 or 1) in SplitTable.  Returns the number of the disk in the source
// drive at the end (0 when it holds no control file), or -1 when the join did
// not start or stopped; in every case but a complete join the destination is
// left as it was.  A complete join adds the member to "Files
// Updated" and "Total Bytes Updated" itself.
int JoinSplitMember(int nIndex, LPCSTR lpszSource, LPCSTR lpszDest, BYTE bAttrib);
// TRUE when the last JoinSplitMember brought the whole member over; FALSE
// when it returned -1 or found the next piece missing (the result is then
// the disk number, but the destination is gone).
BOOL JoinSplitMemberUpdated(void);
