// win16/kernel.h - the KERNEL services: memory, atoms, strings and formatting,
// profiles (INI files), resources, modules and the system's version.
//
// Widths are Win16's (see win16/types.h).  `int` is 32 bits on this host but
// was 16 in Win16: where a Win16 call took or returned an int, these take an
// int and keep to the Win16 range where it matters (wsprintf's %d, see below).
#pragma once

#include <cstdarg>

#include "win16/types.h"

// ---------------------------------------------------------------------------
// Global memory.  Blocks are named by 16-bit handles; a block's bytes are
// reached by locking it.  The heap's total is bounded (Win16SetGlobalHeapLimit)
// so that a shortage can be tested.

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// GlobalFlags: the lock count in the low byte.
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF

HGLOBAL GlobalAlloc(UINT fuAlloc, DWORD cbAlloc);
HGLOBAL GlobalReAlloc(HGLOBAL hglb, DWORD cbNewSize, UINT fuAlloc);
// Null for a bad handle or a block of size 0.
LPVOID GlobalLock(HGLOBAL hglb);
// Nonzero while the block is still locked.
BOOL GlobalUnlock(HGLOBAL hglb);
// 0 when freed, the handle itself when it names no block.
HGLOBAL GlobalFree(HGLOBAL hglb);
DWORD GlobalSize(HGLOBAL hglb);
UINT GlobalFlags(HGLOBAL hglb);
// The largest block that can now be allocated.
DWORD GlobalCompact(DWORD dwMinFree);
// A block's selector is its handle: MAKELONG(handle, selector), 0 for none.
DWORD GlobalHandle(UINT uSelector);

// The number of bytes the global heap may hold in all (default 16 MB).
void Win16SetGlobalHeapLimit(DWORD cbLimit);

// ---------------------------------------------------------------------------
// Local memory: the program's local heap, limited to the module's
// cbLocalHeap (win16/resources.h) or to Win16SetLocalHeapLimit.

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_DISCARDABLE 0x0F00
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define NONZEROLHND LMEM_MOVEABLE
#define NONZEROLPTR LMEM_FIXED

HLOCAL LocalAlloc(UINT fuAlloc, UINT cbAlloc);
HLOCAL LocalReAlloc(HLOCAL hloc, UINT cbNewSize, UINT fuAlloc);
LPVOID LocalLock(HLOCAL hloc);
BOOL LocalUnlock(HLOCAL hloc);
HLOCAL LocalFree(HLOCAL hloc);
UINT LocalSize(HLOCAL hloc);
// The largest block that can now be allocated.
UINT LocalCompact(UINT uMinFree);

void Win16SetLocalHeapLimit(UINT cbLimit);

// The data segment stays where it is on this host; these keep the calls.
void LockData(int nDummy);
void UnlockData(int nDummy);

// ---------------------------------------------------------------------------
// Global atoms.  String atoms are 0xC000-0xFFFF, compared without regard to
// case and counted; a number below 0xC000 (MAKEINTATOM(n) or "#n") is its own
// atom.  Names are at most 255 characters.

ATOM GlobalAddAtom(LPCSTR lpszString);
// 0 when deleted (or the count dropped), the atom itself on failure.
ATOM GlobalDeleteAtom(ATOM atom);
ATOM GlobalFindAtom(LPCSTR lpszString);
// The length copied into the buffer, 0 for an unknown atom.
UINT GlobalGetAtomName(ATOM atom, LPSTR lpszBuffer, int cbBuffer);

// ---------------------------------------------------------------------------
// Strings.  Character classes and case follow the Windows ANSI character set
// (Windows-1252: the Latin-1 letters, and Š Œ Ž š œ ž Ÿ in 0x80-0x9F).
// A null string reads as an empty one.

LPSTR lstrcpy(LPSTR lpszString1, LPCSTR lpszString2);
// Copies at most cchMax - 1 characters and always terminates.
LPSTR lstrcpyn(LPSTR lpszString1, LPCSTR lpszString2, int cchMax);
LPSTR lstrcat(LPSTR lpszString1, LPCSTR lpszString2);
int lstrlen(LPCSTR lpszString);
// Word order as Windows sorts: letters compare without regard to case
// first, and of two strings that differ only in case the lower-case one
// comes first.
int lstrcmp(LPCSTR lpszString1, LPCSTR lpszString2);
int lstrcmpi(LPCSTR lpszString1, LPCSTR lpszString2);

// Converts the string in place and returns it; a "pointer" whose high word is
// 0 is a single character in its low byte, and the converted character is
// returned the same way.
LPSTR AnsiUpper(LPSTR lpsz);
LPSTR AnsiLower(LPSTR lpsz);
UINT AnsiUpperBuff(LPSTR lpsz, UINT cb);
LPSTR AnsiNext(LPCSTR lpchCurrent);
LPSTR AnsiPrev(LPCSTR lpchStart, LPCSTR lpchCurrent);
BOOL IsCharAlpha(char ch);
BOOL IsCharAlphaNumeric(char ch);
BOOL IsCharUpper(char ch);
BOOL IsCharLower(char ch);

// ---------------------------------------------------------------------------
// Formatting.  %[-][0][#][width][.precision][l]type with type d i u x X c s
// and %%.  Without `l` a number is Win16's 16-bit int: the argument is read
// as an int and its low 16 bits are formatted (signed for d and i).  With `l`
// it is a 32-bit LONG or DWORD.  %s of a null pointer prints "(null)".
// Precision is the most characters of %s and the fewest digits of a number.
// An unknown type prints the character itself.
//
// wsprintf writes at most 1,024 bytes with the terminator; wnsprintf at most
// cchMax.  A longer text is cut.  Each returns the number of characters
// stored, not counting the terminator.

int wsprintf(LPSTR lpszOutput, LPCSTR lpszFormat, ...);
int wvsprintf(LPSTR lpszOutput, LPCSTR lpszFormat, va_list args);
int wnsprintf(LPSTR lpszOutput, int cchMax, LPCSTR lpszFormat, ...);
int wvnsprintf(LPSTR lpszOutput, int cchMax, LPCSTR lpszFormat, va_list args);

#define WSPRINTF_LIMIT 1024

// ---------------------------------------------------------------------------
// Resources.

// Copies the string-table text `uID` of the instance, cut to cchBuffer - 1
// characters.  Returns the number copied; 0 (and an empty buffer) when the
// table has no such string.
int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpszBuffer, int cchBuffer);

// ---------------------------------------------------------------------------
// Profiles (INI files).
//
// Lines end in CR, LF or CR LF, mixed as they come; a rewrite ends each in
// CR LF.  Sections and keys are found without regard to case; "[]" is a
// section whose name is empty.  Lines before the first section, lines
// without '=' and comments (';') are kept as they are when the file is
// rewritten and are never found.  A value is the text after the first '=',
// without leading and trailing blanks; when what is left begins and ends
// with the same quotation mark (' or "), those two marks delimit the value
// and are not part of it: key = " string" reads " string", key = ""s""
// reads "s" with one pair of quotes, and a lone mark or marks inside are
// kept.  The first of two sections (or keys) of the same name is the one
// that is found and written.
//
// GetPrivateProfileString copies the value, or the default without its
// trailing blanks when the key is absent (a null default is empty), and
// returns the number of characters copied; a value too long for
// the buffer is cut to cbReturnBuffer - 1 characters.  A null section gives
// the list of sections and a null key the list of a section's keys: names
// each followed by a NUL, and one more NUL at the end; a list that does not
// fit is cut, ends with two NULs and the result is cbReturnBuffer - 2.
//
// WritePrivateProfileString adds or replaces a key; a null value deletes the
// key, a null key deletes the section.  New keys go after the last key of
// their section, new sections at the end of the file.  The value is written
// as given, so quotes around it delimit it when it is read.  With all three
// null it writes the file's pending changes now.  It returns FALSE, and
// keeps nothing of the change, when the file cannot be written: its
// directory is missing, the disk is write-protected, the file read-only.
//
// A file named without a drive or directory lives in the Windows directory.
// Each file is read once and kept; it is read again when it changed on disk
// (another program, another disk in the drive).  Changes reach a removable
// disk at once; on a fixed disk they are written when asked (all null, or
// Win16FlushProfiles), before any other DOS call reaches the file or a
// directory above it by its path, when the PC is unloaded, and at exit.  A
// file is rewritten whole: a new file, then a replace, so that it is never
// found half written.  A rewrite that does not fit (the disk filled up since
// the write call) leaves the file as it was: the held changes are dropped,
// the file is read again, and a write of all null returns FALSE.

int GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault, LPSTR lpszReturnBuffer,
                            int cbReturnBuffer, LPCSTR lpszFilename);
// The value's leading decimal digits (after the quotes that delimit it); 0
// for a negative value or none; the default when the key is absent.
UINT GetPrivateProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault, LPCSTR lpszFilename);
BOOL WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString, LPCSTR lpszFilename);

// After a read call on the file: TRUE when that call found the file there
// but could not read it (a read error, locked by another program), so that
// what it gave was the default; FALSE when it was read or is absent.
BOOL Win16ProfileUnreadable(LPCSTR lpszFilename);

// The same on WIN.INI of the Windows directory.
int GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault, LPSTR lpszReturnBuffer,
                     int cbReturnBuffer);
UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString);

// Writes every profile change still held in memory, then puts every write
// on stable storage (Win16FlushWrites).  Cheap when there is none.  The
// message loop calls it before it waits for the user, Win16Run when the
// program returns, and it runs at exit.
void Win16FlushProfiles(void);
// Writes the held changes once the oldest has been held about a second.  The
// message queue calls it at every look, so that a long run that seldom waits
// for the user still has its changes on the disk within a second or so.
void Win16FlushHeldProfiles(void);

// ---------------------------------------------------------------------------
// OpenFile.

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

#define HFILE_ERROR ((HFILE)-1)
#define OFS_MAXPATHNAME 128

typedef struct tagOFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  UINT nErrCode;  // the DOS error code of a failure
  BYTE reserved[4];
  char szPathName[OFS_MAXPATHNAME];
} OFSTRUCT, *LPOFSTRUCT;

// A name without drive or directory is searched for in the current
// directory, the Windows directory, its SYSTEM directory, the program's
// directory and the directories of PATH.  szPathName receives the full DOS
// path.  OF_EXIST opens the file and closes it again, OF_DELETE deletes it
// (result 1), OF_PARSE only fills szPathName (result 0); otherwise the result
// is the DOS handle.  HFILE_ERROR on failure, with the DOS error in nErrCode.
HFILE OpenFile(LPCSTR lpszFileName, LPOFSTRUCT lpOpenBuff, UINT fuMode);

// ---------------------------------------------------------------------------
// Modules, tasks and the system.

HMODULE GetModuleHandle(LPCSTR lpszModuleName);
// The program file's full DOS path: the module name with ".EXE" in the
// directory the program was started from.  Returns its length.
int GetModuleFileName(HINSTANCE hInstance, LPSTR lpszFileName, int cbFileName);
// Windows 3.10 on DOS 5.00: LOWORD major 3 / minor 10, HIWORD DOS 5.0.
DWORD GetVersion(void);

#define WF_PMODE 0x0001
#define WF_CPU286 0x0002
#define WF_CPU386 0x0004
#define WF_CPU486 0x0008
#define WF_STANDARD 0x0010
#define WF_ENHANCED 0x0020
#define WF_80x87 0x0400
DWORD GetWinFlags(void);

// Starts a program: "PROGMAN" (any case, with or without .EXE) is the
// Program Manager stand-in, which runs inside this process; any other name
// is a DOS path to a program of this system on a PC drive (searched as
// OpenFile searches a bare name), started as a process of its own on this
// PC in the program's directory, the rest of the command line its argument.
// More than 31 when started; otherwise 2 (file or path not found), 5
// (access denied: a locked file, or the host refuses to run it) or 11 (not a
// program of this system).
UINT WinExec(LPCSTR lpszCmdLine, UINT fuCmdShow);
