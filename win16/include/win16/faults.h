// win16/faults.h - fault injection into the layer, for tests only.
//
// A fault fails a chosen DOS call of a kind, or a chosen system call the
// layer makes of the host, or makes a drive not ready or full from a
// chosen moment on.  Call faults last until they have fired, drive faults
// until Win16ClearFaults, which clears them all.  DOS call and drive
// faults belong to the PC: a PC newly loaded has none.  System call faults
// are the process's, so that they can fail the loading of a PC too.
#pragma once

#include "win16/types.h"

typedef enum {
  WIN16_FAULT_OPEN,   // _open, _creat, _dos_open, _dos_creat and the other opens
  WIN16_FAULT_READ,   // _read, _dos_read
  WIN16_FAULT_WRITE,  // _write, _dos_write
  WIN16_FAULT_QUERY   // _stat, _dos_findfirst, _dos_getdiskfree, attributes, times
} Win16FaultOp;

// Fails the call of kind op that comes after nSkip more of them succeeded,
// with err (EACCES, ENOENT, EINVAL, EMFILE, EBADF, ENOSPC or EEXIST, with
// the DOS error that goes with it).
void Win16InjectFault(Win16FaultOp op, int nSkip, int err);

typedef enum {
  WIN16_DRIVE_NOT_READY,  // as with no disk in the drive
  WIN16_DRIVE_FULL        // no free cluster: writes are short, then fail
} Win16DriveFault;

// After nOps more accesses to the drive (0 = from the next one on), the
// drive (0 = A:) has the fault.
void Win16InjectDriveFault(int nDrive, Win16DriveFault fault, int nOps);

// Fails the dwCall-th call from now (1 = the next) of the host's system
// call lpszCall with err, and dwTimes calls from there on (0: every one
// after it too).  The names are the system calls' own: "openat2" (every
// file and directory of a drive), "open", "read", "write", "close",
// "renameat", "unlinkat", "mkdirat", "chmod", "fchmodat", "getxattr",
// "lgetxattr", "setxattr", "lsetxattr", "utimensat", "fsync", "fstat",
// "fstatat", "fstatvfs", "ftruncate", "lseek", "fcntl" (locks), ... (win16/
// host/system_call_table.h lists them all).  FALSE for an unknown name.
BOOL Win16FailSystemCall(LPCSTR lpszCall, DWORD dwCall, int err, DWORD dwTimes);
// The calls of lpszCall made since the counts were last reset, so that a
// test can run once to count them and then fail the first, a middle or the
// last one.
DWORD Win16SystemCallCount(LPCSTR lpszCall);
void Win16ResetSystemCallCounts(void);

void Win16ClearFaults(void);
