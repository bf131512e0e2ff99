// The PC object, the drive access every call begins with, DOS errors, and
// the KERNEL calls that the PC answers.
#include "dos/pc.h"

#include <cstring>

#include "dos/pcini.h"
#include "dos/resolve.h"
#include "host/ascii.h"

namespace win16::dos {
namespace {

std::unique_ptr<Pc> g_pc;
bool g_fLoadFailed = false;
Win16FileAccessHook g_accessHook = nullptr;
bool g_fInAccessHook = false;

int DefaultCriticalErrorProc(int, int) { return IDCANCEL; }

UINT CopyOut(const std::string &text, LPSTR buffer, UINT cbBuffer) {
  if (!buffer || cbBuffer == 0) return static_cast<UINT>(text.size() + 1);
  if (text.size() + 1 > cbBuffer) return static_cast<UINT>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<UINT>(text.size());
}

}  // namespace

Pc *Pc::Get() {
  if (!g_pc && !g_fLoadFailed) Load();
  return g_pc.get();
}

Pc *Pc::IfLoaded() { return g_pc.get(); }

bool Pc::Load() {
  if (g_pc) return true;
  auto pc = std::make_unique<Pc>();
  if (!LoadPcIni(*pc)) {
    g_fLoadFailed = true;
    return false;
  }
  g_pc = std::move(pc);
  g_fLoadFailed = false;
  return true;
}

void Pc::Unload() {
  if (g_pc && HasAccessHook()) RunAccessHook(*g_pc, nullptr);
  if (g_pc) g_pc->FlushWrites();
  g_pc.reset();
  g_fLoadFailed = false;
}

int Pc::FlushWrites() {
  int result = 0;
  for (const auto &drive : drives) {
    if (int err = drive ? drive->FlushWrites() : 0) result = err;
  }
  return result;
}

int Pc::DriveCount() const {
  int count = 0;
  for (const auto &drive : drives) count += drive ? 1 : 0;
  return count;
}

int Pc::LastDrive() const {
  int last = 0;
  for (int i = 0; i < 26; ++i) {
    if (drives[static_cast<size_t>(i)]) last = i;
  }
  return last;
}

int Pc::Access(Drive &drive, bool fWrite, bool fListings, bool fThroughHandle) {
  for (;;) {
    int err = 0;
    bool fListingsReady = true;  // events may wait for the listings
    if (faults.NotReady(drive.Index())) {
      err = DOSERR_NOT_READY;
    } else {
      bool fChanged = false;
      err = drive.Refresh(&fChanged, fListings ? listings.WatchFd() : -1, &fListingsReady, fThroughHandle);
      if (fChanged) {
        // DOS starts a new disk at its root.
        listings.InvalidateDrive(drive.Index());
        drive.cwd.clear();
      }
    }
    faults.CountAccess(drive.Index());
    if (err == 0 && fListings && fListingsReady) listings.Poll();
    if (err == 0 && fWrite) err = CheckWritable(drive);
    if (err == 0 || !AskRetry(drive, err)) return err;
  }
}

int Pc::CheckWritable(Drive &drive) {
  // Whatever makes a drive's root unwritable (its mode, an ACL, another
  // disk) drops the root's listing; a read-only remount is told by the
  // change's own EROFS.
  std::shared_ptr<const Listing> root;
  bool fListed = listings.Get(drive.Index(), drive.RootFd(), "", root) == 0 && root->serial != 0;
  auto &writable = writableRoots_[static_cast<size_t>(drive.Index())];
  if (fListed && writable.lock() == root && !drive.Medium().fWriteProtect) return 0;
  int err = drive.CheckWritable();
  writable = err == 0 && fListed ? root : std::weak_ptr<const Listing>();
  return err;
}

bool Pc::AskRetry(Drive &drive, int dosError) {
  if (errorMode & SEM_FAILCRITICALERRORS) return false;
  Win16CriticalErrorProc proc = criticalProc ? criticalProc : DefaultCriticalErrorProc;
  return proc(drive.Index(), dosError) == IDRETRY;
}

bool HasAccessHook() { return g_accessHook != nullptr && !g_fInAccessHook; }

void RunAccessHook(Pc &pc, const char *dosPath) {
  if (!HasAccessHook()) return;
  int savedErrno = errno;
  int savedLastError = pc.lastError;
  g_fInAccessHook = true;
  host::HoldCallFaults(true);
  g_accessHook(dosPath);
  host::HoldCallFaults(false);
  g_fInAccessHook = false;
  pc.lastError = savedLastError;
  errno = savedErrno;
}

int ErrnoOfDosError(int dosError) {
  switch (dosError) {
    case DOSERR_FILE_NOT_FOUND:
    case DOSERR_PATH_NOT_FOUND:
    case DOSERR_INVALID_DRIVE:
    case DOSERR_NO_MORE_FILES:
    case DOSERR_NOT_READY:
      return ENOENT;
    case DOSERR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case DOSERR_INVALID_HANDLE:
      return EBADF;
    case DOSERR_INVALID_FUNCTION:
    case DOSERR_INVALID_ACCESS:
    case DOSERR_INVALID_DATA:
      return EINVAL;
    case DOSERR_DISK_FULL:
      return ENOSPC;
    case DOSERR_FILE_EXISTS:
      return EEXIST;
    case DOSERR_NOT_SAME_DEVICE:
      return EXDEV;
    default:
      return EACCES;
  }
}

int DosErrorOfHost(int negErrno, bool fPath) {
  switch (-negErrno) {
    case ENOENT:
      return fPath ? DOSERR_PATH_NOT_FOUND : DOSERR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return DOSERR_PATH_NOT_FOUND;
    case EROFS:
      return DOSERR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT:
      return DOSERR_DISK_FULL;
    case EEXIST:
      return DOSERR_FILE_EXISTS;
    case EMFILE:
    case ENFILE:
      return DOSERR_TOO_MANY_OPEN_FILES;
    case EBADF:
      return DOSERR_INVALID_HANDLE;
    case EXDEV:
      return DOSERR_NOT_SAME_DEVICE;
    case EIO:
      return DOSERR_WRITE_FAULT;
    default:
      return DOSERR_ACCESS_DENIED;
  }
}

int FailCrt(int dosError) {
  if (g_pc) g_pc->lastError = dosError;
  errno = ErrnoOfDosError(dosError);
  return -1;
}

unsigned FailDos(int dosError) {
  if (g_pc) g_pc->lastError = dosError;
  errno = ErrnoOfDosError(dosError);
  return static_cast<unsigned>(dosError);
}

}  // namespace win16::dos

using win16::dos::Pc;

BOOL Win16LoadPc(void) { return Pc::Load() ? TRUE : FALSE; }

void Win16UnloadPc(void) { Pc::Unload(); }

UINT GetDriveType(int nDrive) {
  Pc *pc = Pc::Get();
  auto *drive = pc ? pc->DriveAt(nDrive) : nullptr;
  if (!drive) return 0;
  switch (drive->Kind()) {
    case win16::dos::DriveKind::Removable:
      return DRIVE_REMOVABLE;
    case win16::dos::DriveKind::Remote:
      return DRIVE_REMOTE;
    case win16::dos::DriveKind::Fixed:
      break;
  }
  return DRIVE_FIXED;
}

UINT SetErrorMode(UINT fuErrorMode) {
  Pc *pc = Pc::Get();
  if (!pc) return 0;
  UINT previous = pc->errorMode;
  pc->errorMode = fuErrorMode;
  return previous;
}

Win16FileAccessHook Win16SetFileAccessHook(Win16FileAccessHook pfn) {
  Win16FileAccessHook previous = win16::dos::g_accessHook;
  win16::dos::g_accessHook = pfn;
  return previous;
}

Win16CriticalErrorProc Win16SetCriticalErrorProc(Win16CriticalErrorProc pfn) {
  Pc *pc = Pc::Get();
  if (!pc) return nullptr;
  Win16CriticalErrorProc previous = pc->criticalProc;
  pc->criticalProc = pfn;
  return previous;
}

UINT GetWindowsDirectory(LPSTR lpBuffer, UINT cbBuffer) {
  Pc *pc = Pc::Get();
  return win16::dos::CopyOut(pc ? pc->windowsDir : std::string("C:\\WINDOWS"), lpBuffer, cbBuffer);
}

UINT GetSystemDirectory(LPSTR lpBuffer, UINT cbBuffer) {
  Pc *pc = Pc::Get();
  return win16::dos::CopyOut((pc ? pc->windowsDir : std::string("C:\\WINDOWS")) + "\\SYSTEM", lpBuffer, cbBuffer);
}

LPSTR GetDOSEnvironment(void) {
  static char empty[2] = {0, 0};
  Pc *pc = Pc::Get();
  return pc ? pc->environment.data() : empty;
}

UINT Win16GetPcSetting(LPCSTR lpszKey, LPCSTR lpszDefault, LPSTR lpBuffer, UINT cbBuffer) {
  Pc *pc = Pc::Get();
  std::string value = lpszDefault ? lpszDefault : "";
  if (pc && lpszKey) {
    for (const auto &[key, text] : pc->settings) {
      if (win16::ascii::CompareNoCase(key.c_str(), lpszKey) == 0) value = text;
    }
  }
  return win16::dos::CopyOut(value, lpBuffer, cbBuffer);
}

UINT Win16GetPcDirectory(LPSTR lpBuffer, UINT cbBuffer) {
  Pc *pc = Pc::Get();
  return win16::dos::CopyOut(pc ? pc->iniDir : std::string(), lpBuffer, cbBuffer);
}

UINT Win16GetPcIniPath(LPSTR lpBuffer, UINT cbBuffer) {
  Pc *pc = Pc::Get();
  return win16::dos::CopyOut(pc ? pc->iniPath : std::string(), lpBuffer, cbBuffer);
}

UINT Win16GetHostPath(LPCSTR dosPath, LPSTR lpBuffer, UINT cbBuffer) {
  Pc *pc = Pc::Get();
  win16::dos::Target target;
  if (!pc || !dosPath || win16::dos::Locate(*pc, dosPath, false, target) != 0) return 0;
  std::string rel = target.fRoot ? std::string() : target.Rel();
  std::string host = target.drive->HostDir() + (rel.empty() ? "" : "/" + rel);
  return win16::dos::CopyOut(host, lpBuffer, cbBuffer);
}
