// dos/pc.h - the emulated PC: its drives, current drive, error mode and the
// state every DOS call shares.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "dos/drive.h"
#include "dos/faults.h"
#include "dos/find.h"
#include "dos/handles.h"
#include "dos/listing.h"
#include "dos/replace.h"
#include "dos/resolve.h"
#include "win16/dos.h"

namespace win16::dos {

class Pc {
 public:
  // The loaded PC, loading it on first use; null when it cannot be loaded.
  static Pc *Get();
  // The loaded PC, or null: never loads one.
  static Pc *IfLoaded();
  static bool Load();
  static void Unload();

  Drive *DriveAt(int nDrive) {
    return nDrive >= 0 && nDrive < 26 ? drives[static_cast<size_t>(nDrive)].get() : nullptr;
  }
  int DriveCount() const;
  // The highest drive there is (0 = A:).
  int LastDrive() const;

  // Begins an access to a drive: collects outside changes, looks at the
  // disk, and asks the critical-error proc (with the error mode 0) while the
  // drive is not ready or, for fWrite, write-protected.  0 or the DOS error.
  // fListings: collect outside changes to the listings too; a call through
  // an open handle reads no listing and leaves them to the next call by
  // path (the kernel merges the events of its writes meanwhile).
  // fThroughHandle: for a handle's read or write, or a search's next entry
  // (see Drive::Refresh).
  int Access(Drive &drive, bool fWrite, bool fListings = true, bool fThroughHandle = false);
  // The critical-error loop for one error: true when the user chose Retry.
  bool AskRetry(Drive &drive, int dosError);
  // Every drive's unflushed writes on stable storage; 0 or the last error.
  int FlushWrites();

  std::array<std::unique_ptr<Drive>, 26> drives;
  int currentDrive = 2;
  UINT errorMode = 0;
  Win16CriticalErrorProc criticalProc = nullptr;
  int lastError = 0;
  void *dta = nullptr;
  std::string iniDir;
  std::string iniPath;  // pc.ini itself, an absolute host path
  std::string windowsDir = "C:\\WINDOWS";
  std::string environment;                                    // NAME=value\0 ... \0
  std::vector<std::pair<std::string, std::string>> settings;  // [system]
  // What the user should hear of pc.ini at start: its mistakes ("line 3:
  // ..."), or that the default PC was made.
  std::vector<std::string> notes;
  HandleTable handles;
  // Declared after the handles, so that it goes first when the PC goes.
  StagedReplacements staged;
  ReplacementDir replacementDir;
  ListingCache listings;
  SearchTable searches;
  ResolvedDir lastDir;
  Faults faults;

 private:
  // 0 or DOSERR_WRITE_PROTECT, asking the host again only when the root's
  // listing changed since the drive was last found writable.
  int CheckWritable(Drive &drive);
  std::array<std::weak_ptr<const Listing>, 26> writableRoots_;
};

// Whether a file access hook is set (Win16SetFileAccessHook).
bool HasAccessHook();
// Calls the hook for a full DOS path, or for the whole PC with null.  The
// hook's own DOS calls do not call it again, and errno, the last DOS error
// and the counts of injected faults stay as the program's calls left them.
void RunAccessHook(Pc &pc, const char *dosPath);

// Records a failure: the DOS error for function 59h and errno last of all.
// FailCrt returns -1, FailDos the DOS error.
int FailCrt(int dosError);
unsigned FailDos(int dosError);

// Runs a core call (Pc &) that returns a DOS error, for a _dos_ function:
// 0 or the DOS error (and errno); DosCall with no PC loaded fails as an
// invalid drive.
template <typename Call>
unsigned DosCall(Call call) {
  Pc *pc = Pc::Get();
  if (!pc) return FailDos(DOSERR_INVALID_DRIVE);
  int err = call(*pc);
  return err ? FailDos(err) : 0;
}
// The same for a C run-time function: 0, or -1 with errno.
template <typename Call>
int CrtCall(Call call) {
  return DosCall(call) == 0 ? 0 : -1;
}
// The C run-time errno of a DOS error.
int ErrnoOfDosError(int dosError);
// The DOS error of a failed host call (a negative errno); fPath for an error
// on a directory of the path rather than on its last part.
int DosErrorOfHost(int negErrno, bool fPath);

}  // namespace win16::dos
