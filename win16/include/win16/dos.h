// win16/dos.h - the PC's drives and the DOS file services.
//
// The C run-time calls carry Microsoft C's names with their leading
// underscores, so they never clash with the host's C library.  A failing call
// returns -1 (or a DOS error code for the _dos_ calls) and leaves the reason
// in the host's errno, whose values for EACCES, ENOENT, EINVAL, EMFILE,
// EEXIST, EBADF and ENOSPC equal Microsoft C's.
//
// DOS's limits hold: a path, as given and as the full path it names, has at
// most 79 characters (_MAX_PATH counts the terminating NUL); a directory
// that is made or made current has at most 64 after the drive ("\A\B"); and
// every name is an 8.3 name.  A longer path or a name that is not 8.3 fails
// with ENOENT.  Names are upper-cased; lookups ignore case.
#pragma once

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "win16/types.h"

// ---------------------------------------------------------------------------
// Limits of a DOS path (sizes of buffers, NUL included).
#define _MAX_PATH 80
#define _MAX_DRIVE 3
#define _MAX_DIR 66
#define _MAX_FNAME 9
#define _MAX_EXT 5

// ---------------------------------------------------------------------------
// Low-level I/O.  Handles are DOS handle numbers: 0 to 4 are the standard
// devices, files get 5 and up, and a process holds at most 20 handles.
#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_APPEND 0x0008
#define _O_CREAT 0x0100
#define _O_TRUNC 0x0200
#define _O_EXCL 0x0400
#define _O_TEXT 0x4000
#define _O_BINARY 0x8000

#define _S_IFMT 0170000
#define _S_IFDIR 0040000
#define _S_IFREG 0100000
#define _S_IREAD 0000400
#define _S_IWRITE 0000200
#define _S_IEXEC 0000100

#ifndef SEEK_SET
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#endif

// The number of handles a process may hold, the five standard ones included.
#define WIN16_MAX_HANDLES 20

// Opens a file.  With _O_CREAT the third argument is the permission mode
// (_S_IREAD, _S_IWRITE); a file made without _S_IWRITE is read-only.  Text
// mode is accepted and treated as binary.  A file another process holds open
// for writing, or has locked, fails with EACCES (a sharing violation).
int _open(const char *path, int oflag, ...);
// _open(path, _O_CREAT | _O_TRUNC | _O_RDWR | _O_BINARY, pmode).
int _creat(const char *path, int pmode);
int _read(int handle, void *buffer, unsigned count);
// Writes what fits on the drive; a full drive gives a short count, nothing
// written at all gives -1 with ENOSPC.
int _write(int handle, const void *buffer, unsigned count);
LONG _lseek(int handle, LONG offset, int origin);
int _close(int handle);
LONG _filelength(int handle);
int _unlink(const char *path);
int _rename(const char *oldname, const char *newname);
int _mkdir(const char *path);
int _rmdir(const char *path);
// Puts what was written through the handle on the disk; 0 or -1 with errno.
int _commit(int handle);

// Current drive and directory.  Drives count from 1 for A: here, as in the
// run time; _chdrive returns 0 or -1.
int _chdir(const char *path);
char *_getcwd(char *buffer, int maxlen);
int _chdrive(int drive);
int _getdrive(void);

// ---------------------------------------------------------------------------
// DOS file services with DOS's own results: 0 or a DOS error code (and errno).
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_VOLID 0x08
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

// DOS error codes, as INT 21h and the _dos_ calls give them.
#define DOSERR_INVALID_FUNCTION 1
#define DOSERR_FILE_NOT_FOUND 2
#define DOSERR_PATH_NOT_FOUND 3
#define DOSERR_TOO_MANY_OPEN_FILES 4
#define DOSERR_ACCESS_DENIED 5
#define DOSERR_INVALID_HANDLE 6
#define DOSERR_NOT_ENOUGH_MEMORY 8
#define DOSERR_INVALID_ACCESS 12
#define DOSERR_INVALID_DATA 13
#define DOSERR_INVALID_DRIVE 15
#define DOSERR_CURRENT_DIRECTORY 16
#define DOSERR_NOT_SAME_DEVICE 17
#define DOSERR_NO_MORE_FILES 18
#define DOSERR_WRITE_PROTECT 19
#define DOSERR_NOT_READY 21
#define DOSERR_WRITE_FAULT 29
#define DOSERR_READ_FAULT 30
#define DOSERR_SHARING_VIOLATION 32
#define DOSERR_LOCK_VIOLATION 33
#define DOSERR_DISK_FULL 39
#define DOSERR_FILE_EXISTS 80

// The search state lives in reserved, as DOS keeps it in the transfer area:
// a block may be copied, and a search needs no closing.
struct find_t {
  char reserved[21];
  char attrib;
  unsigned wr_time;
  unsigned wr_date;
  DWORD size;
  char name[13];
};

// Finds the first entry that matches a mask ("*.*", "A?C.TXT", ...) and the
// attributes: normal files always match; hidden, system, directory and
// volume-label entries only when attrib asks for them.  A directory other
// than a root lists "." and ".." first, then its entries by DOS name.
// Returns 0, or DOSERR_FILE_NOT_FOUND / DOSERR_PATH_NOT_FOUND /
// DOSERR_NO_MORE_FILES with errno ENOENT.
unsigned _dos_findfirst(const char *mask, unsigned attrib, struct find_t *fileinfo);
unsigned _dos_findnext(struct find_t *fileinfo);

struct diskfree_t {
  unsigned total_clusters;
  unsigned avail_clusters;
  unsigned sectors_per_cluster;
  unsigned bytes_per_sector;
};
// drive: 0 = current, 1 = A:.  A drive that is missing or not ready gives a
// DOS error (DOSERR_INVALID_DRIVE, DOSERR_NOT_READY) with errno EINVAL.  The
// counts are the drive's own, in 32 bits, with clusters of at most 32 KB, so
// a program that multiplies them in 64 bits has the real free bytes of a
// large host drive; DOS3Call's function 36h clamps them to 65,535 clusters
// (2 GB), as its 16-bit registers must.
unsigned _dos_getdiskfree(unsigned drive, struct diskfree_t *diskspace);

// DOS date: bits 15-9 year since 1980, 8-5 month, 4-0 day.  DOS time: bits
// 15-11 hours, 10-5 minutes, 4-0 seconds / 2.  Local time.
unsigned _dos_getftime(int handle, unsigned *date, unsigned *time);
unsigned _dos_setftime(int handle, unsigned date, unsigned time);
unsigned _dos_getfileattr(const char *path, unsigned *attrib);
unsigned _dos_setfileattr(const char *path, unsigned attrib);

// Open and create with DOS results.  mode for _dos_open: _O_RDONLY,
// _O_WRONLY, _O_RDWR; attrib for the creates: the _A_ bits.
unsigned _dos_open(const char *path, unsigned mode, int *handle);
unsigned _dos_creat(const char *path, unsigned attrib, int *handle);
unsigned _dos_read(int handle, void *buffer, unsigned count, unsigned *numread);
unsigned _dos_write(int handle, const void *buffer, unsigned count, unsigned *numwritten);
unsigned _dos_close(int handle);

// ---------------------------------------------------------------------------
// File status.  The host's <sys/stat.h> makes st_atime, st_mtime and st_ctime
// macros; they would rename these fields, so they go (include host headers
// before this one).
#undef st_atime
#undef st_mtime
#undef st_ctime
struct _stat {
  short st_dev;  // drive, 0 = A:
  short st_ino;
  unsigned short st_mode;
  short st_nlink;
  short st_uid;
  short st_gid;
  short st_rdev;
  DWORD st_size;
  time_t st_atime;
  time_t st_mtime;
  time_t st_ctime;
};
// The function and the struct share their name, as in the run time.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
int _stat(const char *path, struct _stat *buffer);
#pragma GCC diagnostic pop

struct _utimbuf {
  time_t actime;
  time_t modtime;
};
// A null times sets the current time.
int _utime(const char *path, struct _utimbuf *times);

// Splits a path into its parts; any output may be null.
void _splitpath(const char *path, char *drive, char *dir, char *fname, char *ext);
// Looks for filename in the current directory, then in every directory of
// the environment variable varname; buffer (_MAX_PATH bytes) receives the
// full path or an empty string.
void _searchenv(const char *filename, const char *varname, char *pathname);

// ---------------------------------------------------------------------------
// KERNEL calls that the PC answers.
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4

// nDrive counts from 0 for A:; 0 for a drive that does not exist.
UINT GetDriveType(int nDrive);

#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOOPENFILEERRORBOX 0x8000
UINT SetErrorMode(UINT fuErrorMode);

UINT GetWindowsDirectory(LPSTR lpBuffer, UINT cbBuffer);
UINT GetSystemDirectory(LPSTR lpBuffer, UINT cbBuffer);
// The environment block: NAME=value strings, each NUL-terminated, and an
// empty string at the end.
LPSTR GetDOSEnvironment(void);

// INT 21h.  Far pointers are whole pointers: ds stands for DS:DX (or DS:SI
// for function 47h) and es for ES:BX; the offset registers are then unused.
// On return cflag is 1 when the call failed and ax holds the DOS error code.
typedef struct tagDOSREGS {
  WORD ax;
  WORD bx;
  WORD cx;
  WORD dx;
  WORD si;
  WORD di;
  void *ds;
  void *es;
  WORD cflag;
} DOSREGS, *LPDOSREGS;

// Functions: 0Eh select drive, 19h current drive, 1Ah set transfer area,
// 36h free space, 39h make directory, 3Bh change directory, 47h current
// directory, 4Eh find first, 4Fh find next, 59h extended error.  The
// transfer area of 4Eh/4Fh is DOS's 43-byte block: 21 reserved bytes,
// attribute at 21, time at 22, date at 24, size at 26, name at 30.
void DOS3Call(LPDOSREGS pRegs);

// ---------------------------------------------------------------------------
// The critical-error box.  With the error mode 0, an access to a drive that
// is not ready (or a write-protected disk) calls the proc: IDRETRY tries
// again, IDCANCEL fails the call.  The default proc answers IDCANCEL.
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#ifndef IDRETRY
#define IDRETRY 4
#endif
// nDrive counts from 0 for A:; nError is the DOS error code.
typedef int (*Win16CriticalErrorProc)(int nDrive, int nError);
// Returns the previous proc; null restores the default.
Win16CriticalErrorProc Win16SetCriticalErrorProc(Win16CriticalErrorProc pfn);

// ---------------------------------------------------------------------------
// The layer's own extensions.

// Finds or makes the PC and loads it: $FENDRAL_PC, else
// $XDG_CONFIG_HOME/fendral/pc.ini; when there is none a default PC is made
// under $XDG_DATA_HOME/fendral/pc and its place is told on stderr.  Once
// loaded, later calls do nothing.  FALSE when the PC cannot be loaded (the
// reason is on stderr).
BOOL Win16LoadPc(void);
// A [system] setting of pc.ini (screen, colors, ...), or lpszDefault.
// Returns the length copied, or the size needed when the buffer is short.
UINT Win16GetPcSetting(LPCSTR lpszKey, LPCSTR lpszDefault, LPSTR lpBuffer, UINT cbBuffer);
// The host directory of pc.ini, against which its relative paths count.
UINT Win16GetPcDirectory(LPSTR lpBuffer, UINT cbBuffer);
// pc.ini itself, as an absolute host path (what FENDRAL_PC names for a
// program started on this PC).
UINT Win16GetPcIniPath(LPSTR lpBuffer, UINT cbBuffer);
// The host path that a DOS path stands for (its parts as they are named on
// the host, where they exist), for telling the user where a file is; the
// length, or the size needed when the buffer is too small; 0 when the path
// is on no drive.
UINT Win16GetHostPath(LPCSTR dosPath, LPSTR lpBuffer, UINT cbBuffer);
// Forgets the loaded PC (for tests that load another one in the same process).
void Win16UnloadPc(void);

// Replaces dest by tmp in one step (tmp is renamed over dest), so dest is
// never seen half-written.  Both on the same drive.  The rename reaches
// stable storage at the next Win16FlushWrites.  0 or -1 with errno.
int Win16ReplaceFile(LPCSTR tmp, LPCSTR dest);
// Puts every rename made since the last call (Win16ReplaceFile, and those
// of a commit whose last flush failed) on stable storage, one flush per
// disk written; staged replacements wait for Win16CommitStaged.
// Win16FlushProfiles calls it, so it runs before the program waits for the
// user (a prompt for the next disk, the completion message), before a
// profile is rewritten, when the PC is unloaded and at exit; a disk taken out
// of its drive is flushed first.  0, or -1 with errno (the writes stay to be
// flushed).
int Win16FlushWrites(void);

// A new, empty file to take dest's place once it is whole, open for writing:
// it lies beside dest (which stays as it is) under a name DOS never lists.
// Closing its handle with _close abandons it (the new file goes), as do
// unloading the PC and SIGINT, SIGHUP or SIGTERM; what a killed process
// leaves, the next replacement in that directory removes (and
// Win16SweepReplacements).  The handle, or -1 with errno (EACCES for a
// directory that takes no new file).
int Win16CreateReplacement(LPCSTR dest);
// Stages the whole replacement (set its date and time first with
// _dos_setftime) to be put in dest's place by the next Win16CommitStaged:
// it gets the attributes, its data is started on its way to the device by a
// thread of the layer's own, and the handle is freed; dest stays as it is
// until the commit.  With fOverReadOnly a read-only dest is replaced too
// (its attribute goes with it, as a delete would have it, and the old file
// is never changed); without, it refuses.  -1 with errno leaves dest as it
// was and the handle open (EACCES: dest is read-only or a directory).
int Win16StageReplacement(int handle, unsigned attrib, BOOL fOverReadOnly);
// How many replacements may be staged (and made, not yet staged) at once:
// a program commits its batch before it holds more.
#define WIN16_MOST_STAGED 4096
// Puts every staged replacement in place, in the order staged: one flush
// of the disks for their data (and hJournal's, a handle the program wrote
// the batch's names to, or -1), their renames, one flush for the
// directories.  A staged file whose data did not make it, or whose dest
// became a directory, another disk's file or (without fOverReadOnly) a
// read-only file, is abandoned and dest stays.  pErrors receives 0 or the
// errno of each, up to cMax; the number of replacements settled.
UINT Win16CommitStaged(int hJournal, int *pErrors, UINT cMax);
// A program's one file put in dest's place at once: Win16StageReplacement
// (attrib, a read-only dest refused), then Win16CommitStaged without a
// journal.  0, or -1 with errno: when staging fails the handle stays open.
int Win16CommitReplacement(int handle, unsigned attrib);
// Removes, in the directory dir (a DOS path), the new files that processes
// no longer running left (a kill -9, a crash, power); once per directory
// and process.
void Win16SweepReplacements(LPCSTR dir);

typedef struct tagWIN16FILEVERSION {
  uint64_t dev;
  uint64_t ino;
  uint64_t size;
  int64_t mtimeNs;
  DWORD mediumGeneration;  // changes whenever the disk in the drive changes
  uint64_t watch;          // the cached listing the entry was found in; 0 for none
} Win16FileVersion;
// A cheap identity of a file's state: when any of dev to mediumGeneration
// differs, the file (or the disk it is on) changed.  FALSE with errno when the
// file is not there.
BOOL Win16GetFileVersion(LPCSTR dosPath, Win16FileVersion *pVersion);
// TRUE when the file cannot have changed since its version was taken: it is
// on a fixed drive and the listing it was found in is still cached, which any
// change to its directory, to an entry of it or to a directory above it ends.
// It costs one read of the layer's change queue.  FALSE when the file may
// have changed or it cannot tell; Win16GetFileVersion then tells.
BOOL Win16FileUnchanged(const Win16FileVersion *pVersion);

// Called before a call reaches a file or directory by its path, with the
// full DOS path it names ("C:\DATA\SYNC.DB"; for a search, its directory),
// and with NULL before the PC is unloaded.  The profile code sets it while it
// holds changes that are not on disk yet, so that they get there before
// anything else touches the file.  Calls made by the hook do not call it.
// Returns the previous hook.
typedef void (*Win16FileAccessHook)(LPCSTR lpszDosPath);
Win16FileAccessHook Win16SetFileAccessHook(Win16FileAccessHook pfn);
BOOL Win16IsRemovablePath(LPCSTR dosPath);

// DOS shows no file of 4 GB or more (its sizes hold 32 bits): such a host
// file is in no search.  This names them: the iFile-th (from 0, by DOS
// name) of the directory lpszDir ("A:\DATA", "A:\"), in lpszName (13
// bytes).  FALSE when there is no such file, or with errno when the
// directory cannot be read.
BOOL Win16FindOversizeFile(LPCSTR lpszDir, UINT iFile, LPSTR lpszName);

// The removable drives and their disks, for the Drives menu.
#define WIN16_MAX_MEDIA 16
typedef struct tagWIN16DRIVEINFO {
  char letter;                                    // 'A'..'Z'
  UINT type;                                      // DRIVE_REMOVABLE, ...
  int nMedia;                                     // disks the PC lists for it
  char szMedium[WIN16_MAX_MEDIA][_MAX_PATH * 3];  // as pc.ini names them, cut to fit
  int nInserted;                                  // index of the disk in the slot, -1 for none or another
  BOOL fReady;                                    // something is in the slot
  BOOL fSlotFixed;                                // the slot is a real directory or mount: no ejecting
} Win16DriveInfo;
// Fills info for the drive (0 = A:); FALSE for a drive that does not exist.
BOOL Win16GetDriveInfo(int nDrive, Win16DriveInfo *pInfo);
// Puts disk iMedium of the drive's list into its slot (re-points the slot's
// symlink).  FALSE when the drive is not removable, the index is wrong, or
// the slot is a real directory or mount point.
BOOL Win16InsertDisk(int nDrive, int iMedium);
// Takes the disk out (removes the slot's symlink); same refusals.
BOOL Win16EjectDisk(int nDrive);

// For a host program that writes transfer disks (send).
// Puts a host directory in drive nDrive (0 = A:) as the disk of a removable
// drive, replacing whatever drive had that letter; with dwCapacity (bytes,
// 0 for the host's figures) the disk is held to that size.  FALSE when no
// PC is loaded or the drive number is wrong.
BOOL Win16AttachDisk(int nDrive, LPCSTR lpszHostDir, DWORD dwCapacity);
// Puts everything written to the disk in the drive on the device: its
// files' data, their entries and its directories (one flush of the disk's
// file system).  0, or -1 with errno.
int Win16SyncDisk(int nDrive);
// The host directory of a drive (a removable drive's slot), cut to fit; 0
// for a drive that does not exist.
UINT Win16GetDriveHostDir(int nDrive, LPSTR lpBuffer, UINT cbBuffer);
// Calls pfnEntry for each entry of the DOS directory that DOS does not show
// (a host name that is not an 8.3 name, or a second host name of one DOS
// name), with its host name and whether it is a directory.  The count of
// such entries, or -1 with errno.
int Win16ListUnshownEntries(LPCSTR lpszDosDir, void (*pfnEntry)(LPCSTR lpszHostName, BOOL fDir, void *pParam),
                            void *pParam);
