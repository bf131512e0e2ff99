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
// the DOS error that goes with it: EACCES is access denied), or
// WIN16_ESHARING: EACCES with DOS's sharing violation, as for a file that
// another program holds open.
#define WIN16_ESHARING 0x10020
void Win16InjectFault(Win16FaultOp op, int nSkip, int err);

typedef enum {
  WIN16_DRIVE_NOT_READY,  // as with no disk in the drive
  WIN16_DRIVE_FULL        // no free cluster: writes are short, then fail
} Win16DriveFault;

// After nOps more accesses to the drive (0 = from the next one on), the
// drive (0 = A:) has the fault.
void Win16InjectDriveFault(int nDrive, Win16DriveFault fault, int nOps);

void Win16ClearFaults(void);
