// copy.h - the copy engine: the product's files from the numbered
// distribution disks into the destination, as the INF file lists them,
// with the insert-disk and file-copy error dialogs.
//
// A copy section's lines name a source (a file with a disk prefix "d:", or
// "#section" for a list of such entries) and a destination directory.  Disk
// characters 1-9 are disks 1 to 9, the letters A-Z (either case) disks 10
// and up; "0:" is the destination directory the user chose.  A file is
// copied into a new file beside its destination and put in place only when
// it is whole, with its source's date and time, so that a failed copy
// leaves the old file (or none) and never a partial one.  Whole files are
// put in place together: at the end of each disk's pass (one flush for
// their data, their renames, one flush for the directories), before any
// prompt or error dialog, at every 256 files and at the end of FILECOPY,
// so the groups are built only over files on the disk.  A write that does
// not fit is told as the drive being full (DOS error 39) while the new file
// still holds its space.  What a killed installation left in a destination
// directory goes when the directory is made or found.
#pragma once

#include <win16.h>

// Status messages: FCMPROC (message, n, text) as each message's comment says.
#define FCM_ERROR 1   // n = DOS error, text = the path; 0 stop, 1 ignore, 2 retry
#define FCM_STATUS 2  // n = 0 before an entry (0 stops: 18), 100 after it (0 stops: 1)
#define FCM_INSERTDISK \
  3                      // n = disk character, text = the directory (66 bytes, may be rewritten);
                         // 0 stop, 1 report the error, 2 retry there
#define FCM_QUERYCOPY 4  // n = the entry's position, text = the entry; 0 skips it
#define FCM_START 5
#define FCM_END 6  // n = the result
typedef int (*FCMPROC)(int nMsg, int n, LPSTR lpsz);

// The run's result when the user stopped it before an entry.
#define FCM_STOPPED 18
// The error of a source that DOS cannot show: a host file of 4 GB or more
// (no DOS error says so).
#define COPYERR_TOOLARGE 100

#define COPYBUF_SIZE 61440U

// The copy buffer, use-counted.
extern HGLOBAL hCopyBuf;
extern LPSTR lpCopyBuf;
extern WORD cbCopyBuf;
extern int nCopyBufUsers;

// 1 when every line of the section was copied or skipped; 0 when it is
// missing or a line's copy ended with a non-zero result.
int WSCOPY(LPCSTR lpszSection);
// 0 when done, else the code that ended it: a DOS error, 18 or 1.
int FILECOPY(LPCSTR lpszSource, LPCSTR lpszDest, FCMPROC lpfnStatus);
// 0 or a DOS error (2 nothing found, 8 no buffer, 29 write error, 39 the
// drive full, or the error of an open, read, date or create), or
// COPYERR_TOOLARGE for a source of 4 GB or more; szCopyErrPath names the
// file concerned.  The messages are handled between buffers (WSYIELD);
// after an exit the file being copied is abandoned and the result is
// COPY_STOPPED.
#define COPY_STOPPED (-1)
int DosCopy(LPCSTR lpszSource, LPCSTR lpszDestDir);
extern char szCopyErrPath[80];
BOOL ALLOCCOPYBUF(void);
void FREECOPYBUF(void);

// Text after the first '.', or null.
LPSTR GetExtension(LPCSTR lpszPath);
// 1 and the name with its last character '$' when the extension is SYS.
int GetCompressedName(LPSTR lpszOut, LPCSTR lpszPath);
// "d:rest" to the disk's directory joined with rest; anything else as is.
void EXPANDFILENAME(LPCSTR lpszPath, LPSTR lpszOut);
// 1 and the disk's directory (66 bytes), 0 when the disks section lacks it.
int GetDiskPath(char chDisk, LPSTR lpszOut);
int fnMystrstr(LPCSTR lpszText, LPCSTR lpszRelative);
void FARTONEAR(LPSTR lpszOut, int cbOut, LPCSTR lpsz);

// The installer's status callback and what it opens.
int WSCOPYSTATUS(int nMsg, int n, LPSTR lpsz);
int WSCOPYERROR(int nError, LPCSTR lpszPath);
int WSINSERTDISK(int chDisk, LPSTR lpszDir);
BOOL wsDiskDlg(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Handles every waiting message, the progress dialog's keys as a dialog's;
// 0 when one was the quit message, and from then on.
int WSYIELD(void);
// A yield took the quit message: the user confirmed the exit request.
extern BOOL fQuitSeen;
// The bar counts each entry in nEntrySteps steps; a file being copied
// shows the steps of its entry that it has done (nEntryStepsShown) as it
// goes, and the entry's end the rest.
extern WORD nEntrySteps;
extern WORD nEntryStepsShown;
// 1 (consumed) for F3, which posts the exit request to hwndWS.
int CHECKSPECIALKEYS(const MSG *pMsg);
