#include "dos/faults.h"

#include <cerrno>

#include "dos/pc.h"

namespace win16::dos {

void Faults::Inject(Win16FaultOp op, int nSkip, int err) {
  calls_[static_cast<size_t>(op)].Fail(static_cast<unsigned long>(nSkip < 0 ? 0 : nSkip) + 1, err, 1);
}

void Faults::InjectDrive(int nDrive, Win16DriveFault fault, int nOps) {
  if (nDrive < 0 || nDrive >= 26) return;
  DriveFault &slot = drives_[static_cast<size_t>(nDrive)][static_cast<size_t>(fault)];
  slot.nOps = nOps < 0 ? 0 : nOps;
  slot.fActive = slot.nOps == 0;
}

void Faults::Clear() {
  for (host::CallFault &call : calls_) {
    call.Clear();
    call.ResetCount();
  }
  drives_ = {};
  host::ClearCallFaults();
}

int Faults::Take(Win16FaultOp op) {
  int err = calls_[static_cast<size_t>(op)].Take();
  return err ? DosErrorOfErrno(err) : 0;
}

void Faults::CountAccess(int nDrive) {
  if (host::CallFaultsHeld() || nDrive < 0 || nDrive >= 26) return;
  for (DriveFault &fault : drives_[static_cast<size_t>(nDrive)]) {
    if (fault.nOps > 0 && --fault.nOps == 0) fault.fActive = true;
  }
}

bool Faults::Active(int nDrive, Win16DriveFault fault) const {
  if (nDrive < 0 || nDrive >= 26) return false;
  return drives_[static_cast<size_t>(nDrive)][static_cast<size_t>(fault)].fActive;
}

int DosErrorOfErrno(int err) {
  switch (err) {
    case ENOENT:
      return DOSERR_FILE_NOT_FOUND;
    case EMFILE:
      return DOSERR_TOO_MANY_OPEN_FILES;
    case EBADF:
      return DOSERR_INVALID_HANDLE;
    case EINVAL:
      return DOSERR_INVALID_DATA;
    case ENOSPC:
      return DOSERR_DISK_FULL;
    case EEXIST:
      return DOSERR_FILE_EXISTS;
    case WIN16_ESHARING:
      return DOSERR_SHARING_VIOLATION;
    default:
      return DOSERR_ACCESS_DENIED;
  }
}

}  // namespace win16::dos

void Win16InjectFault(Win16FaultOp op, int nSkip, int err) {
  if (auto *pc = win16::dos::Pc::Get()) pc->faults.Inject(op, nSkip, err);
}

void Win16InjectDriveFault(int nDrive, Win16DriveFault fault, int nOps) {
  if (auto *pc = win16::dos::Pc::Get()) pc->faults.InjectDrive(nDrive, fault, nOps);
}

void Win16ClearFaults(void) {
  if (auto *pc = win16::dos::Pc::Get()) {
    pc->faults.Clear();
  } else {
    win16::host::ClearCallFaults();
  }
}
