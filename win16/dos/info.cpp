// File status, attributes, times, free space, and the _dos_ file calls.

#include <cstring>

#include "dos/attrib.h"
#include "dos/diskfree.h"
#include "dos/files.h"
#include "dos/resolve.h"
#include "dos/times.h"

using namespace win16::dos;
namespace host = win16::host;

namespace {

bool IsProgram(std::string_view name) {
  size_t dot = name.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  return ext == "EXE" || ext == "COM" || ext == "BAT";
}

// The run time's view of a time: what DOS stores, read back.
int64_t DosRounded(int64_t mtimeNs) {
  int64_t seconds = 0;
  DosFromUnix(mtimeNs / 1000000000LL, seconds);
  return seconds;
}

void FillStat(int nDrive, bool fDir, unsigned attrib, const std::string &name, uint32_t size, int64_t seconds,
              struct _stat *buffer) {
  std::memset(buffer, 0, sizeof *buffer);
  buffer->st_dev = buffer->st_rdev = static_cast<short>(nDrive);
  unsigned short mode = _S_IREAD;
  if (fDir)
    mode |= _S_IFDIR | _S_IEXEC | _S_IWRITE;
  else
    mode |= _S_IFREG | ((attrib & _A_RDONLY) ? 0 : _S_IWRITE) | (IsProgram(name) ? _S_IEXEC : 0);
  // The run time copies the owner's bits to group and others.
  buffer->st_mode = static_cast<unsigned short>(mode | ((mode & 0700) >> 3) | ((mode & 0700) >> 6));
  buffer->st_nlink = 1;
  buffer->st_size = fDir ? 0 : size;
  buffer->st_atime = buffer->st_mtime = buffer->st_ctime = static_cast<time_t>(seconds);
}

// Opens the existing file or directory of target without reading it.
int OpenTarget(const Target &target, host::UniqueFd &fd, host::FileStat &st) {
  if (int err = host::OpenBeneath(target.drive->RootFd(), target.Rel(), host::kOpenPath, 0, fd))
    return DosErrorOfHost(err, false);
  return host::Stat(fd.Get(), st) == 0 ? 0 : static_cast<int>(DOSERR_ACCESS_DENIED);
}

}  // namespace

int _stat(const char *path, struct _stat *buffer) {
  return CrtCall([&](Pc &pc) {
    if (int err = pc.faults.Take(WIN16_FAULT_QUERY)) return err;
    Target target;
    if (int err = Locate(pc, path, false, target)) return err;
    if (!target.fExists || (target.path.fTrailingSeparator && !target.fRoot))
      return static_cast<int>(DOSERR_FILE_NOT_FOUND);
    if (!buffer) return static_cast<int>(DOSERR_INVALID_DATA);
    if (target.fRoot) {
      host::FileStat st;
      host::Stat(target.drive->RootFd(), st);
      FillStat(target.drive->Index(), true, _A_SUBDIR, "", 0, DosRounded(st.mtimeNs), buffer);
    } else {
      const Entry &entry = target.entry;
      FillStat(target.drive->Index(), entry.fDir, entry.attrib, entry.dosName, entry.size, entry.stampSeconds, buffer);
    }
    return 0;
  });
}

int _utime(const char *path, struct _utimbuf *times) {
  return CrtCall([&](Pc &pc) {
    Target target;
    if (int err = Locate(pc, path, true, target)) return err;
    if (!target.fExists || target.path.fTrailingSeparator) return static_cast<int>(DOSERR_FILE_NOT_FOUND);
    // The run time opens the file for writing to set its time.
    if (target.IsDir() || (target.entry.attrib & _A_RDONLY)) return static_cast<int>(DOSERR_ACCESS_DENIED);
    host::UniqueFd fd;
    host::FileStat st;
    if (int err = OpenTarget(target, fd, st)) return err;
    int64_t when = times ? static_cast<int64_t>(times->modtime) : host::NowSeconds();
    return host::SetMtime(fd.Get(), when) == 0 ? 0 : static_cast<int>(DOSERR_ACCESS_DENIED);
  });
}

unsigned _dos_getftime(int handle, unsigned *date, unsigned *time) {
  return DosCall([&](Pc &pc) {
    if (int err = pc.faults.Take(WIN16_FAULT_QUERY)) return err;
    OpenFile *file = nullptr;
    if (int err = AccessHandle(pc, handle, file)) return err;
    // A new file that only this handle reaches has the time the handle set.
    int64_t seconds = file->timeSet;
    if (!file->replacement || seconds == OpenFile::kNoTimeSet) {
      host::FileStat st;
      if (host::Stat(file->fd.Get(), st) != 0) return static_cast<int>(DOSERR_INVALID_HANDLE);
      seconds = st.mtimeNs / 1000000000LL;
    }
    DosDateTime stamp = DosFromUnix(seconds);
    if (date) *date = stamp.date;
    if (time) *time = stamp.time;
    return 0;
  });
}

unsigned _dos_setftime(int handle, unsigned date, unsigned time) {
  return DosCall([&](Pc &pc) {
    OpenFile *file = nullptr;
    if (int err = AccessHandle(pc, handle, file)) return err;
    int64_t seconds = UnixFromDos(date, time);
    if (int err = host::SetMtime(file->fd.Get(), seconds)) return DosErrorOfHost(err, false);
    file->timeSet = seconds;
    return 0;
  });
}

unsigned _dos_getfileattr(const char *path, unsigned *attrib) {
  return DosCall([&](Pc &pc) {
    if (int err = pc.faults.Take(WIN16_FAULT_QUERY)) return err;
    Target target;
    if (int err = Locate(pc, path, false, target)) return err;
    if (target.fRoot) return static_cast<int>(DOSERR_PATH_NOT_FOUND);
    if (!target.fExists || target.path.fTrailingSeparator) return static_cast<int>(DOSERR_FILE_NOT_FOUND);
    if (attrib) *attrib = target.entry.attrib;
    return 0;
  });
}

unsigned _dos_setfileattr(const char *path, unsigned attrib) {
  return DosCall([&](Pc &pc) {
    Target target;
    if (int err = Locate(pc, path, true, target)) return err;
    if (target.fRoot) return static_cast<int>(DOSERR_PATH_NOT_FOUND);
    if (!target.fExists || target.path.fTrailingSeparator) return static_cast<int>(DOSERR_FILE_NOT_FOUND);
    // Only the stored bits can be set; a directory may keep its own bit.
    unsigned allowed = kStoredAttribs | (target.entry.fDir ? _A_SUBDIR : 0);
    if (attrib & ~allowed) return static_cast<int>(DOSERR_ACCESS_DENIED);
    host::UniqueFd fd;
    host::FileStat st;
    if (int err = OpenTarget(target, fd, st)) return err;
    Entry entry = target.entry;
    if (int err = WriteAttrib(fd.Get(), st, attrib, false, &entry.attrib)) return DosErrorOfHost(err, false);
    pc.listings.OwnPut(target.drive->Index(), target.parentRel, std::move(entry), host::kWatchAttributes);
    return 0;
  });
}

unsigned _dos_getdiskfree(unsigned drive, struct diskfree_t *diskspace) {
  Pc *pc = Pc::Get();
  int err = pc ? pc->faults.Take(WIN16_FAULT_QUERY) : static_cast<int>(DOSERR_INVALID_DRIVE);
  Drive *target = pc && !err ? pc->DriveAt(drive == 0 ? pc->currentDrive : static_cast<int>(drive) - 1) : nullptr;
  Space space;
  if (!err && (!target || !diskspace)) err = DOSERR_INVALID_DRIVE;
  // Only a drive held to a capacity counts its space from the listings.
  if (!err) err = pc->Access(*target, false, false);
  if (!err && target->Medium().geometry.capacity != 0) pc->listings.Poll();
  if (!err) err = GetSpace(*pc, *target, space);
  if (err) {
    // A drive that is not there or cannot be read is an invalid one: EINVAL.
    FailDos(err);
    errno = EINVAL;
    return static_cast<unsigned>(err);
  }
  diskspace->total_clusters = space.totalClusters;
  diskspace->avail_clusters = space.freeClusters;
  diskspace->sectors_per_cluster = space.sectorsPerCluster;
  diskspace->bytes_per_sector = space.bytesPerSector;
  return 0;
}

unsigned _dos_open(const char *path, unsigned mode, int *handle) {
  return DosCall([&](Pc &pc) {
    unsigned access = mode & 3;
    if (access == 3 || !handle) return static_cast<int>(DOSERR_INVALID_ACCESS);
    OpenRequest request;
    request.fRead = access != _O_WRONLY;
    request.fWrite = access != _O_RDONLY;
    return OpenFileAt(pc, path, request, *handle);
  });
}

namespace {

unsigned Create(const char *path, unsigned attrib, int *handle, bool fNew) {
  return DosCall([&](Pc &pc) {
    if (!handle) return static_cast<int>(DOSERR_INVALID_DATA);
    if (attrib & ~kStoredAttribs) return static_cast<int>(DOSERR_ACCESS_DENIED);
    OpenRequest request;
    request.fWrite = true;
    request.fCreate = true;
    request.fExclusive = fNew;
    request.fTruncate = true;
    request.createAttrib = attrib;
    return OpenFileAt(pc, path, request, *handle);
  });
}

}  // namespace

unsigned _dos_creat(const char *path, unsigned attrib, int *handle) { return Create(path, attrib, handle, false); }

unsigned _dos_read(int handle, void *buffer, unsigned count, unsigned *numread) {
  unsigned done = 0;
  unsigned err = DosCall([&](Pc &pc) {
    if (!buffer && count) return static_cast<int>(DOSERR_INVALID_DATA);
    return ReadHandle(pc, handle, buffer, count, done);
  });
  if (numread) *numread = done;
  return err;
}

unsigned _dos_write(int handle, const void *buffer, unsigned count, unsigned *numwritten) {
  unsigned done = 0;
  unsigned err = DosCall([&](Pc &pc) {
    if (!buffer && count) return static_cast<int>(DOSERR_INVALID_DATA);
    return WriteHandle(pc, handle, buffer, count, done);
  });
  if (numwritten) *numwritten = done;
  return err;
}

unsigned _dos_close(int handle) {
  return DosCall([&](Pc &pc) { return CloseHandle(pc, handle); });
}
