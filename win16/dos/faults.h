// dos/faults.h - the faults tests inject (win16/faults.h): the program's
// DOS calls of a kind, counted and failed as the host seam counts and fails
// its system calls, and drives that go not ready or full.
#pragma once

#include <array>

#include "host/system_calls.h"
#include "win16/faults.h"

namespace win16::dos {

class Faults {
 public:
  void Inject(Win16FaultOp op, int nSkip, int err);
  void InjectDrive(int nDrive, Win16DriveFault fault, int nOps);
  void Clear();
  // The DOS error a call of kind op is to fail with, or 0.
  int Take(Win16FaultOp op);
  // Counts one access to the drive.
  void CountAccess(int nDrive);
  bool NotReady(int nDrive) const { return Active(nDrive, WIN16_DRIVE_NOT_READY); }
  bool Full(int nDrive) const { return Active(nDrive, WIN16_DRIVE_FULL); }

 private:
  struct DriveFault {
    int nOps = -1;  // accesses left before it starts; -1: none
    bool fActive = false;
  };
  bool Active(int nDrive, Win16DriveFault fault) const;

  // While the host seam's faults are held (host::HoldCallFaults), calls
  // and accesses are not counted and no call fails either.
  std::array<host::CallFault, 4> calls_;
  std::array<std::array<DriveFault, 2>, 26> drives_;
};

// The DOS error of one of the run time's errno values.
int DosErrorOfErrno(int err);

}  // namespace win16::dos
