// dos/faults.h - the faults tests inject (win16/faults.h).
#pragma once

#include <array>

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
  // While held, calls and accesses are not counted and no call fault is
  // taken: the faults are meant for the program's own calls.
  void Hold(bool fHold) { fHeld_ = fHold; }

 private:
  struct CallFault {
    int nSkip = -1;  // -1: none
    int dosError = 0;
  };
  struct DriveFault {
    int nOps = -1;  // accesses left before it starts; -1: none
    bool fActive = false;
  };
  bool Active(int nDrive, Win16DriveFault fault) const;

  std::array<CallFault, 4> calls_;
  std::array<std::array<DriveFault, 2>, 26> drives_;
  bool fHeld_ = false;
};

// The DOS error of one of the run time's errno values.
int DosErrorOfErrno(int err);

}  // namespace win16::dos
