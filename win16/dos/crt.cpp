// The C run-time's file and directory calls, on the file services' core.

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "dos/files.h"
#include "dos/resolve.h"

using namespace win16::dos;
namespace host = win16::host;

namespace {

OpenRequest RequestOfFlags(int oflag, int pmode) {
  OpenRequest request;
  int access = oflag & (_O_WRONLY | _O_RDWR);
  request.fRead = access != _O_WRONLY;
  request.fWrite = access != _O_RDONLY;
  request.fCreate = (oflag & _O_CREAT) != 0;
  request.fExclusive = (oflag & _O_EXCL) != 0;
  request.fTruncate = (oflag & _O_TRUNC) != 0;
  request.fAppend = (oflag & _O_APPEND) != 0;
  request.createAttrib = (pmode & _S_IWRITE) ? 0 : _A_RDONLY;
  return request;
}

}  // namespace

int _open(const char *path, int oflag, ...) {
  int pmode = _S_IREAD | _S_IWRITE;
  if (oflag & _O_CREAT) {
    va_list args;
    va_start(args, oflag);
    pmode = va_arg(args, int);
    va_end(args);
  }
  if ((oflag & (_O_WRONLY | _O_RDWR)) == (_O_WRONLY | _O_RDWR)) return FailCrt(DOSERR_INVALID_ACCESS);
  int handle = -1;
  int rc = CrtCall([&](Pc &pc) { return OpenFileAt(pc, path, RequestOfFlags(oflag, pmode), handle); });
  return rc == 0 ? handle : -1;
}

int _creat(const char *path, int pmode) { return _open(path, _O_CREAT | _O_TRUNC | _O_RDWR | _O_BINARY, pmode); }

int _read(int handle, void *buffer, unsigned count) {
  unsigned done = 0;
  if (!buffer && count) return FailCrt(DOSERR_INVALID_DATA);
  count = count > INT_MAX ? INT_MAX : count;
  int rc = CrtCall([&](Pc &pc) {
    // The run time refuses a handle open the other way as a bad one.
    OpenFile *file = pc.handles.Find(handle);
    if (!file || !file->fRead) return static_cast<int>(DOSERR_INVALID_HANDLE);
    return ReadHandle(pc, handle, buffer, count, done);
  });
  return rc == 0 ? static_cast<int>(done) : -1;
}

int _write(int handle, const void *buffer, unsigned count) {
  unsigned done = 0;
  if (!buffer && count) return FailCrt(DOSERR_INVALID_DATA);
  count = count > INT_MAX ? INT_MAX : count;
  int rc = CrtCall([&](Pc &pc) {
    OpenFile *file = pc.handles.Find(handle);
    if (!file || !file->fWrite) return static_cast<int>(DOSERR_INVALID_HANDLE);
    int err = WriteHandle(pc, handle, buffer, count, done);
    // Nothing fitted: the disk is full.
    if (err == 0 && count > 0 && done == 0) return static_cast<int>(DOSERR_DISK_FULL);
    return err;
  });
  return rc == 0 ? static_cast<int>(done) : -1;
}

LONG _lseek(int handle, LONG offset, int origin) {
  int64_t position = 0;
  int rc = CrtCall([&](Pc &pc) {
    OpenFile *file = pc.handles.Find(handle);
    if (!file) return static_cast<int>(DOSERR_INVALID_HANDLE);
    if (origin < SEEK_SET || origin > SEEK_END) return static_cast<int>(DOSERR_INVALID_DATA);
    int64_t base = origin == SEEK_CUR ? file->position : 0;
    if (origin == SEEK_END && host::Seek(file->fd.Get(), 0, SEEK_END, base) != 0)
      return static_cast<int>(DOSERR_INVALID_HANDLE);
    int64_t target = base + offset;
    if (target < 0 || target > 0x7FFFFFFF) return static_cast<int>(DOSERR_INVALID_DATA);
    if (host::Seek(file->fd.Get(), target, SEEK_SET, position) != 0) return static_cast<int>(DOSERR_INVALID_DATA);
    file->position = position;
    return 0;
  });
  return rc == 0 ? static_cast<LONG>(position) : -1L;
}

int _close(int handle) {
  return CrtCall([&](Pc &pc) { return CloseHandle(pc, handle); });
}

LONG _filelength(int handle) {
  host::FileStat st;
  int rc = CrtCall([&](Pc &pc) {
    OpenFile *file = pc.handles.Find(handle);
    if (!file || host::Stat(file->fd.Get(), st) != 0) return static_cast<int>(DOSERR_INVALID_HANDLE);
    return 0;
  });
  return rc == 0 ? static_cast<LONG>(st.size) : -1L;
}

int _unlink(const char *path) {
  return CrtCall([&](Pc &pc) {
    Target target;
    if (int err = Locate(pc, path, true, target)) return err;
    if (!target.fExists || target.path.fTrailingSeparator) return static_cast<int>(DOSERR_FILE_NOT_FOUND);
    if (target.IsDir() || (target.entry.attrib & _A_RDONLY)) return static_cast<int>(DOSERR_ACCESS_DENIED);
    host::UniqueFd parent;
    if (int err = host::OpenBeneath(target.drive->RootFd(), target.parentRel, host::kOpenPath | host::kOpenDirectory, 0,
                                    parent))
      return DosErrorOfHost(err, true);
    if (int err = host::UnlinkAt(parent.Get(), target.hostName, false)) return DosErrorOfHost(err, false);
    pc.listings.OwnRemove(target.drive->Index(), target.parentRel, target.hostName, host::kWatchRemoved);
    return 0;
  });
}

int _rename(const char *oldname, const char *newname) {
  return CrtCall([&](Pc &pc) { return RenameEntry(pc, oldname, newname, false); });
}

int _mkdir(const char *path) {
  return CrtCall([&](Pc &pc) { return MakeDir(pc, path); });
}

int _rmdir(const char *path) {
  return CrtCall([&](Pc &pc) { return RemoveDir(pc, path); });
}

int _chdir(const char *path) {
  return CrtCall([&](Pc &pc) { return ChangeDir(pc, path); });
}

char *_getcwd(char *buffer, int maxlen) {
  Pc *pc = Pc::Get();
  if (!pc) {
    FailCrt(DOSERR_INVALID_DRIVE);
    return nullptr;
  }
  std::string dir;
  CurrentDir(*pc, pc->currentDrive, dir);
  std::string full = std::string(1, static_cast<char>('A' + pc->currentDrive)) + ":" + (dir.empty() ? "\\" : dir);
  size_t need = full.size() + 1;
  if (!buffer) {
    size_t size = maxlen > 0 && static_cast<size_t>(maxlen) > need ? static_cast<size_t>(maxlen) : need;
    buffer = static_cast<char *>(std::malloc(size));
    if (!buffer) {
      errno = ENOMEM;
      return nullptr;
    }
  } else if (maxlen <= 0 || static_cast<size_t>(maxlen) < need) {
    errno = ERANGE;
    return nullptr;
  }
  std::memcpy(buffer, full.c_str(), need);
  return buffer;
}

int _chdrive(int drive) {
  return CrtCall([&](Pc &pc) {
    if (!pc.DriveAt(drive - 1)) return static_cast<int>(DOSERR_INVALID_DRIVE);
    pc.currentDrive = drive - 1;
    return 0;
  });
}

int _getdrive(void) {
  Pc *pc = Pc::Get();
  return pc ? pc->currentDrive + 1 : 0;
}
