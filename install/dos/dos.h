// dos.h - the DOS services the installer calls through INT 21h.
//
// Drive numbers count from 0 for A: in GetCurrentDrive and SetCurrentDrive,
// and from 1 for A: (0 = the current drive) in DOSDISKFREESPACE.  Results
// are 0 or a DOS error code, except where said.
#pragma once

#include <win16.h>

// DOS's search block (the transfer area of functions 4Eh and 4Fh).
#define FIND_DATA_SIZE 43
#define FIND_NAME_OFFSET 30
typedef struct tagFINDDATA {
  BYTE ab[FIND_DATA_SIZE];
} FINDDATA;
// The found entry's name in a search block.
#define FINDDATA_NAME(pfd) ((LPSTR)(pfd)->ab + FIND_NAME_OFFSET)

// 1 when a file matching the pattern (wildcards allowed) and the attribute
// mask was found, 0 otherwise.
int DOSFINDFIRST(FINDDATA *pfd, LPCSTR lpszPattern, WORD wAttrib);
int DOSFINDNEXT(FINDDATA *pfd);
// 0, or the extended error code.
int DOSMKDIR(LPCSTR lpszPath);
// The extended error code of the last DOS call that failed.
int DosLastError(void);
int GetCurrentDrive(void);
// The number of logical drives.
int SetCurrentDrive(int nDrive);
// "C:\" and the current directory of the current drive, no back-slash after
// it below the root; lpszOut holds DOSCWD_SIZE bytes.
#define DOSCWD_SIZE 67
int DOSCWD(LPSTR lpszOut);
// Makes the path's drive current (when it names one), then its directory.
int DosChDir(LPCSTR lpszPath);
// 1 when the path is an existing directory; the current drive and its
// directory are as they were.
int DOSVALIDDIR(LPCSTR lpszPath);
// Free bytes, however many the drive has; -1 for an invalid drive.
long long DOSDISKFREESPACE(int nDrive);
