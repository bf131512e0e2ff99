// Opening, reading, writing and closing files; directories.
#include "dos/files.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "dos/attrib.h"
#include "dos/diskfree.h"
#include "dos/resolve.h"
#include "dos/share.h"

namespace win16::dos {
namespace {

constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull;
// How much of a new file is written before its write to the device starts.
constexpr int64_t kEarlyWriteOutBytes = 8 << 20;

// The parent directory of target, open for changing its entries.
int OpenParent(const Target &target, host::UniqueFd &out) {
  if (int err =
          host::OpenBeneath(target.drive->RootFd(), target.parentRel, host::kOpenPath | host::kOpenDirectory, 0, out))
    return DosErrorOfHost(err, true);
  // A directory without write bits is read-only, even for a superuser.
  host::FileStat st;
  // One write bit is enough: 0755 & 0222 leaves 0200 and passes, while 0555 & 0222 leaves 0 and is
  // refused.
  if (host::Stat(out.Get(), st) != 0 || (st.mode & 0222) == 0) return DOSERR_ACCESS_DENIED;
  return 0;
}

// Takes the sharing locks that an open for request needs.
int Share(Pc &pc, OpenFile &file) {
  if (file.fWrite) {
    if (!pc.handles.HasWriter(file.dev, file.ino) && CheckNoDataLocks(file.fd.Get(), true) != 0)
      return DOSERR_LOCK_VIOLATION;
    return pc.handles.ShareWriterLock(file) == 0 ? 0 : DOSERR_SHARING_VIOLATION;
  }
  // Another process's writer holds the marker; this process's own do not count.
  if (!pc.handles.HasWriter(file.dev, file.ino)) {
    // One probe tells the common case, no lock at all; the two checks tell which one stands.
    if (CheckNoLocksAgainstReading(file.fd.Get()) == 0) return 0;
    if (CheckNoWriter(file.fd.Get()) != 0) return DOSERR_SHARING_VIOLATION;
  }
  return CheckNoDataLocks(file.fd.Get(), false) == 0 ? 0 : DOSERR_LOCK_VIOLATION;
}

// How many of count bytes at the handle's position fit on its drive.
int Fit(Pc &pc, OpenFile &file, unsigned count, unsigned &fit) {
  // The size limit is applied first, then the drive's free clusters. At position 0xFFFFFFF0 a
  // count of 0x20 is cut to 0x0F, the bytes left below kMaxFileSize.
  fit = count;
  uint64_t at = static_cast<uint64_t>(file.position);
  if (at + count > kMaxFileSize) fit = at >= kMaxFileSize ? 0 : static_cast<unsigned>(kMaxFileSize - at);
  Drive &drive = *pc.DriveAt(file.nDrive);
  // Without a geometry the size limit stands alone; a full host file system then shows up in the
  // write itself, which WriteHandle handles.
  if (!HasGeometry(pc, drive)) return 0;
  host::FileStat st;
  if (host::Stat(file.fd.Get(), st) != 0) return DOSERR_INVALID_HANDLE;
  Space space;
  if (int err = GetSpace(pc, drive, space)) return err;
  // Space is counted in whole clusters, and the slack of the file's last one can still be filled.
  // With 2048-byte clusters and 1 of them free, a 3000-byte file has 2 allocated; 5000 bytes
  // written at 3000 would end at 8000 and need 4, so limit is 3 * 2048 = 6144 and fit becomes
  // 3144.
  uint64_t cluster = space.ClusterBytes();
  uint64_t allocated = (st.size + cluster - 1) / cluster;
  // A write inside the file does not make it longer, so the larger of the two ends counts.
  uint64_t end = std::max<uint64_t>(st.size, at + fit);
  if ((end + cluster - 1) / cluster <= allocated + space.freeClusters) return 0;
  uint64_t limit = (allocated + space.freeClusters) * cluster;
  fit = limit > at ? static_cast<unsigned>(std::min<uint64_t>(fit, limit - at)) : 0;
  return 0;
}

}  // namespace

int OpenFileAt(Pc &pc, const char *path, const OpenRequest &request, int &handle) {
  if (int err = pc.faults.Take(WIN16_FAULT_OPEN)) return err;
  bool fChanges = request.fWrite || request.fTruncate;
  Target target;
  if (int err = Locate(pc, path, fChanges || request.fCreate, target)) return err;
  if (target.path.fTrailingSeparator || target.IsDir()) return DOSERR_ACCESS_DENIED;
  if (target.fExists) {
    if (request.fCreate && request.fExclusive) return DOSERR_FILE_EXISTS;
    if (fChanges && (target.entry.attrib & _A_RDONLY)) return DOSERR_ACCESS_DENIED;
  } else if (!request.fCreate) {
    return DOSERR_FILE_NOT_FOUND;
  }
  if (!pc.handles.HasFree()) return DOSERR_TOO_MANY_OPEN_FILES;
  bool fMake = !target.fExists;
  if (fMake) {
    host::UniqueFd parent;
    if (int err = OpenParent(target, parent)) return err;
  }
  auto file = std::make_unique<OpenFile>();
  int flags = request.fWrite ? (request.fRead ? host::kOpenReadWrite : host::kOpenWrite) : host::kOpenRead;
  if (fMake) flags |= host::kOpenCreate | host::kOpenExclusive;
  if (int err = host::OpenBeneath(target.drive->RootFd(), target.Rel(), flags, 0666, file->fd))
    return DosErrorOfHost(err, false);
  host::FileStat st;
  if (host::Stat(file->fd.Get(), st) != 0) return DOSERR_ACCESS_DENIED;
  file->nDrive = target.drive->Index();
  file->disk = target.drive->DiskId();
  file->fRead = request.fRead;
  file->fWrite = request.fWrite;
  file->fAppend = request.fAppend;
  file->dev = st.dev;
  file->ino = st.ino;
  if (int err = Share(pc, *file)) return err;
  if (request.fTruncate && !fMake && host::Truncate(file->fd.Get(), 0) != 0) return DOSERR_ACCESS_DENIED;
  // DOS marks a new file for backup.
  if (fMake) {
    unsigned attrib = 0;
    WriteAttrib(file->fd.Get(), st, request.createAttrib | _A_ARCH, false, &attrib);
    Entry entry;
    if (DescribeEntry(target.hostName, st, attrib, entry))
      pc.listings.OwnPut(target.drive->Index(), target.parentRel, std::move(entry),
                         host::kWatchMade | host::kWatchAttributes);
    file->made = std::make_unique<MadeFile>(MadeFile{target.parentRel, target.hostName});
  }
  handle = pc.handles.Add(std::move(file));
  return 0;
}

int AccessHandle(Pc &pc, int handle, OpenFile *&file) {
  file = pc.handles.Find(handle);
  if (!file) return DOSERR_INVALID_HANDLE;
  Drive &drive = *pc.DriveAt(file->nDrive);
  for (;;) {
    // A drive of a set capacity counts its free space from its listings.
    int err = pc.Access(drive, false, HasGeometry(pc, drive), true);
    if (err == 0 && drive.DiskId() == file->disk) return 0;
    // The disk the file is on is not in the drive.
    if (err == 0) err = DOSERR_NOT_READY;
    if (err != DOSERR_NOT_READY || !pc.AskRetry(drive, err)) return err;
  }
}

int ReadHandle(Pc &pc, int handle, void *buffer, unsigned count, unsigned &done) {
  done = 0;
  OpenFile *file = nullptr;
  if (int err = AccessHandle(pc, handle, file)) return err;
  // The mode is tested before Take, so that a refused read does not count toward an injected
  // fault.
  if (!file->fRead) return DOSERR_ACCESS_DENIED;
  if (int err = pc.faults.Take(WIN16_FAULT_READ)) return err;
  size_t got = 0;
  if (host::ReadFile(file->fd.Get(), buffer, count, got) != 0) return DOSERR_READ_FAULT;
  // Fit takes position for the descriptor's offset without asking the host, so it must advance by
  // what was really read.
  file->position += static_cast<int64_t>(got);
  done = static_cast<unsigned>(got);
  return 0;
}

int WriteHandle(Pc &pc, int handle, const void *buffer, unsigned count, unsigned &done) {
  done = 0;
  OpenFile *file = nullptr;
  if (int err = AccessHandle(pc, handle, file)) return err;
  if (!file->fWrite) return DOSERR_ACCESS_DENIED;
  if (int err = pc.faults.Take(WIN16_FAULT_WRITE)) return err;
  if (file->fAppend && host::Seek(file->fd.Get(), 0, SEEK_END, file->position) != 0) return DOSERR_INVALID_HANDLE;
  unsigned fit = 0;
  if (int err = Fit(pc, *file, count, fit)) return err;
  size_t wrote = 0;
  int err = host::Write(file->fd.Get(), buffer, fit, wrote);
  if (file->replacement && file->position < static_cast<int64_t>(sizeof file->replacement->head)) {
    size_t at = static_cast<size_t>(file->position);
    std::memcpy(file->replacement->head + at, buffer, std::min(wrote, sizeof file->replacement->head - at));
  }
  file->position += static_cast<int64_t>(wrote);
  file->writtenEnd = std::max(file->writtenEnd, file->position);
  if (wrote > 0) file->timeSet = OpenFile::kNoTimeSet;
  // A big new file's data starts on its way to the device while the rest
  // is written, so that its commit waits for little.
  if (Replacement *replacement = file->replacement.get();
      replacement && file->position - replacement->writtenOut >= kEarlyWriteOutBytes) {
    host::StartWriteOut(file->fd.Get(), replacement->writtenOut, file->position - replacement->writtenOut);
    replacement->writtenOut = file->position;
  }
  done = static_cast<unsigned>(wrote);
  if (err && err != -ENOSPC && err != -EDQUOT) return DOSERR_WRITE_FAULT;
  return 0;
}

void NoteReplaced(Pc &pc, const Target &target, const OpenFile &file, const host::FileStat &made, unsigned attrib) {
  host::FileStat st = made;
  st.size = static_cast<uint64_t>(file.writtenEnd);
  if (file.timeSet != OpenFile::kNoTimeSet) st.mtimeNs = file.timeSet * 1000000000LL;
  Entry entry;
  if (DescribeEntry(target.hostName, st, attrib, entry))
    pc.listings.OwnPut(target.drive->Index(), target.parentRel, std::move(entry),
                       host::kWatchMovedHere | host::kWatchClosed);
}

int CloseHandle(Pc &pc, int handle) {
  if (!pc.handles.Find(handle)) return DOSERR_INVALID_HANDLE;
  // Closed when this returns; the events of the close are expected by then.
  std::unique_ptr<OpenFile> closed = pc.handles.Remove(handle);
  // A file this handle made and wrote: its directory's listing takes it as
  // it is now, while it is still the same file there, instead of reading
  // it again for the events of the writes.
  Drive *drive = closed->made && closed->fWrite ? pc.DriveAt(closed->nDrive) : nullptr;
  if (!drive || drive->DiskId() != closed->disk) return 0;
  const MadeFile &made = *closed->made;
  host::FileStat st;
  if (host::StatAt(drive->RootFd(), Join(made.parentRel, made.hostName), st) == 0 && st.dev == closed->dev && st.ino == closed->ino)
    pc.listings.OwnWritten(drive->Index(), made.parentRel, made.hostName, st);
  return 0;
}

int RenameEntry(Pc &pc, const char *oldname, const char *newname, bool fReplace) {
  Target from;
  Target to;
  if (int err = Locate(pc, oldname, true, from)) return err;
  if (!from.fExists || from.fRoot || from.path.fTrailingSeparator) return DOSERR_FILE_NOT_FOUND;
  if (int err = Locate(pc, newname, true, to)) return err;
  if (to.drive != from.drive) return DOSERR_NOT_SAME_DEVICE;
  if (to.fRoot || to.path.fTrailingSeparator) return DOSERR_ACCESS_DENIED;
  if (to.fExists) {
    bool fReplaceable = fReplace && !to.entry.fDir && !from.entry.fDir && !(to.entry.attrib & _A_RDONLY);
    if (!fReplaceable) return DOSERR_ACCESS_DENIED;
  }
  if (from.entry.fDir && from.parentRel != to.parentRel) return DOSERR_ACCESS_DENIED;
  host::UniqueFd fromParent;
  host::UniqueFd toParent;
  if (int err = OpenParent(from, fromParent)) return err;
  if (int err = OpenParent(to, toParent)) return err;
  if (int err = host::RenameAt(fromParent.Get(), from.hostName, toParent.Get(), to.hostName))
    return DosErrorOfHost(err, false);
  // The entry is the same file under its new name.
  int nDrive = from.drive->Index();
  pc.listings.OwnRemove(nDrive, from.parentRel, from.hostName, host::kWatchMovedAway);
  Entry moved = from.entry;
  if (NameEntry(to.hostName, moved)) pc.listings.OwnPut(nDrive, to.parentRel, std::move(moved), host::kWatchMovedHere);
  return 0;
}

int MakeDir(Pc &pc, const char *path) {
  Target target;
  if (int err = Locate(pc, path, true, target)) return err;
  if (target.fExists) return DOSERR_ACCESS_DENIED;
  if (target.path.Length() - 2 > kMaxDirPath) return DOSERR_PATH_NOT_FOUND;
  host::UniqueFd parent;
  if (int err = OpenParent(target, parent)) return err;
  if (int err = host::MkdirAt(parent.Get(), target.hostName)) return DosErrorOfHost(err, true);
  host::FileStat st;
  Entry entry;
  if (host::StatAt(parent.Get(), target.hostName, st) == 0 && DescribeEntry(target.hostName, st, _A_SUBDIR, entry))
    pc.listings.OwnPut(target.drive->Index(), target.parentRel, std::move(entry), host::kWatchMade);
  return 0;
}

int RemoveDir(Pc &pc, const char *path) {
  Target target;
  if (int err = Locate(pc, path, true, target)) return err;
  if (!target.IsDir()) return DOSERR_PATH_NOT_FOUND;
  if (target.fRoot) return DOSERR_ACCESS_DENIED;
  if (target.drive->cwd == target.path.parts) return DOSERR_CURRENT_DIRECTORY;
  host::UniqueFd parent;
  if (int err = OpenParent(target, parent)) return err;
  // A directory that still holds entries, seen by DOS or not, stays.
  if (int err = host::UnlinkAt(parent.Get(), target.hostName, true)) return DosErrorOfHost(err, true);
  pc.listings.OwnRemove(target.drive->Index(), target.parentRel, target.hostName, host::kWatchRemoved);
  return 0;
}

int ChangeDir(Pc &pc, const char *path) {
  Target target;
  if (int err = Locate(pc, path, false, target)) return err;
  if (!target.IsDir()) return DOSERR_PATH_NOT_FOUND;
  if (target.path.Length() - 2 > kMaxDirPath) return DOSERR_PATH_NOT_FOUND;
  // Only the drive the path leads to gets a new directory; no current drive is switched here.
  target.drive->cwd = target.path.parts;
  return 0;
}

int CurrentDir(Pc &pc, int nDrive, std::string &out) {
  Drive *drive = pc.DriveAt(nDrive);
  if (!drive) return DOSERR_INVALID_DRIVE;
  out.clear();
  for (const auto &part : drive->cwd) out += "\\" + part;
  return 0;
}

}  // namespace win16::dos
