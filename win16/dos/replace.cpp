// Replacing a file whole: the new file is written beside the old one under
// a host name DOS does not list, given its time and attributes, its data's
// write to the device started, and renamed over the old one.  Until the rename
// the old file is untouched, so an error, a Cancel, a terminating signal or a
// crash leaves it whole.  A crash that leaves a new file behind leaves it
// under a name that carries the process id, and the next replacement in that
// directory removes it.
//
// The renames reach stable storage in rounds (Win16FlushWrites): one flush
// of the file system puts every rename and every new file's size and blocks
// there, where a flush per file and per directory would cost a disk cache
// flush each.  The data's write starts before the rename is made, which
// gives the blocks their places first; a journal that orders data before
// metadata (ext4's default) writes them before it commits the rename, so
// after a power cut a name holds either its old file or the whole new one.
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "dos/attrib.h"
#include "dos/files.h"
#include "dos/resolve.h"

using namespace win16::dos;
namespace host = win16::host;

namespace {

// ".~fendral-PID-NAME": a leading dot is no DOS name, so DOS never lists it.
constexpr char kTempPrefix[] = ".~fendral-";

std::string TempNameFor(const std::string &hostName) {
  return kTempPrefix + std::to_string(host::ProcessId()) + "-" + hostName;
}

// The process that made a temporary name, or 0 when the name is no such.
int CreatorOf(const std::string &name) {
  size_t cchPrefix = sizeof kTempPrefix - 1;
  if (name.compare(0, cchPrefix, kTempPrefix) != 0) return 0;
  char *end = nullptr;
  long pid = std::strtol(name.c_str() + cchPrefix, &end, 10);
  return end && *end == '-' && pid > 0 && pid < 0x7FFFFFFF ? int(pid) : 0;
}

// Removes what a killed run left in the directory, once per directory and
// process: new files whose maker no longer runs.
void RemoveStaleReplacements(int dirFd, const host::FileStat &dirStat) {
  static std::set<std::pair<uint64_t, uint64_t>> swept;
  if (!swept.insert({dirStat.dev, dirStat.ino}).second) return;
  std::vector<host::DirEntry> entries;
  if (host::ReadDir(dirFd, entries) != 0) return;
  for (const host::DirEntry &entry : entries) {
    int pid = CreatorOf(entry.name);
    if (pid != 0 && !host::ProcessExists(pid)) host::UnlinkAt(dirFd, entry.name, false);
  }
}

int CreateReplacement(Pc &pc, const char *dest, int &handle) {
  if (int err = pc.faults.Take(WIN16_FAULT_OPEN)) return err;
  Target target;
  if (int err = Locate(pc, dest, true, target)) return err;
  if (target.fRoot || target.path.fTrailingSeparator || target.IsDir()) return DOSERR_ACCESS_DENIED;
  if (!pc.handles.HasFree()) return DOSERR_TOO_MANY_OPEN_FILES;
  auto replacement = std::make_unique<Replacement>();
  if (int err = host::OpenBeneath(target.drive->RootFd(), target.parentRel, host::kOpenPath | host::kOpenDirectory, 0,
                                  replacement->parent))
    return DosErrorOfHost(err, true);
  host::FileStat dirStat;
  if (host::Stat(replacement->parent.Get(), dirStat) != 0 || (dirStat.mode & 0222) == 0) return DOSERR_ACCESS_DENIED;
  RemoveStaleReplacements(replacement->parent.Get(), dirStat);

  auto file = std::make_unique<OpenFile>();
  std::string tempName = TempNameFor(target.hostName);
  int flags = host::kOpenWrite | host::kOpenCreate | host::kOpenExclusive;
  int err = host::OpenBeneath(replacement->parent.Get(), tempName, flags, 0666, file->fd);
  if (err == -EEXIST) {
    // This process's own, from a handle it lost: nobody else writes it.
    host::UnlinkAt(replacement->parent.Get(), tempName, false);
    err = host::OpenBeneath(replacement->parent.Get(), tempName, flags, 0666, file->fd);
  }
  if (err) return DosErrorOfHost(err, false);
  pc.listings.OwnName(target.drive->Index(), target.parentRel, tempName);
  replacement->tempName = tempName;
  replacement->parentRel = target.parentRel;
  replacement->destPath = target.path.Text();
  replacement->signalSlot = host::RemoveOnSignal(replacement->parent.Get(), tempName);
  host::FileStat &st = replacement->made;
  if (host::Stat(file->fd.Get(), st) != 0) return DOSERR_ACCESS_DENIED;
  file->nDrive = target.drive->Index();
  file->disk = target.drive->DiskId();
  file->fRead = false;
  file->fWrite = true;
  file->dev = st.dev;
  file->ino = st.ino;
  file->replacement = std::move(replacement);
  if (file->replacement->signalSlot < 0) return DOSERR_TOO_MANY_OPEN_FILES;
  // No writer's lock: no DOS name reaches the new file, so nobody else can
  // ask to share it.
  handle = pc.handles.Add(std::move(file));
  return 0;
}

int CommitReplacement(Pc &pc, int handle, unsigned attrib, bool fDataFirst) {
  OpenFile *file = nullptr;
  if (int err = AccessHandle(pc, handle, file)) return err;
  if (!file->replacement || file->replacement->tempName.empty()) return DOSERR_INVALID_HANDLE;
  Replacement &replacement = *file->replacement;
  Target target;
  if (int err = Locate(pc, replacement.destPath.c_str(), true, target)) return err;
  if (target.parentRel != replacement.parentRel) return DOSERR_PATH_NOT_FOUND;
  if (target.IsDir() || (target.fExists && (target.entry.attrib & _A_RDONLY))) return DOSERR_ACCESS_DENIED;
  // Only this handle reaches the new file, so its mode is still the one it was made with.
  unsigned attribRead = 0;
  if (int err = WriteAttrib(file->fd.Get(), replacement.made, attrib, true, &attribRead))
    return DosErrorOfHost(err, false);
  if (fDataFirst && host::StartWriteOut(file->fd.Get()) != 0) return DOSERR_WRITE_FAULT;
  if (int err =
          host::RenameAt(replacement.parent.Get(), replacement.tempName, replacement.parent.Get(), target.hostName))
    return DosErrorOfHost(err, false);
  replacement.tempName.clear();
  NoteReplaced(pc, target, *file, replacement.made, attribRead);
  target.drive->NoteUnflushedWrites();
  pc.handles.Remove(handle);
  return 0;
}

}  // namespace

namespace win16::dos {

Replacement::~Replacement() {
  if (!tempName.empty() && parent.Valid()) host::UnlinkAt(parent.Get(), tempName, false);
  host::ForgetOnSignal(signalSlot);
}

}  // namespace win16::dos

int Win16CreateReplacement(LPCSTR dest) {
  int handle = -1;
  return CrtCall([&](Pc &pc) { return CreateReplacement(pc, dest, handle); }) == 0 ? handle : -1;
}

int Win16CommitReplacement(int handle, unsigned attrib, BOOL fDataFirst) {
  return CrtCall([&](Pc &pc) { return CommitReplacement(pc, handle, attrib, fDataFirst != FALSE); });
}

int Win16FlushWrites(void) {
  Pc *pc = Pc::IfLoaded();
  int err = pc ? pc->FlushWrites() : 0;
  return err ? FailCrt(err) : 0;
}

int _commit(int handle) {
  return CrtCall([&](Pc &pc) {
    OpenFile *file = nullptr;
    if (int err = AccessHandle(pc, handle, file)) return err;
    return host::Fsync(file->fd.Get()) == 0 ? 0 : static_cast<int>(DOSERR_WRITE_FAULT);
  });
}
