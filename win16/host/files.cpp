// Files and directories, their status and their data.
#include "host/files.h"

#include <cstring>

#include "host/seam.h"
#include "host/system_call_table.h"

namespace win16::host {

static_assert(kFromStart == SEEK_SET && kFromCurrent == SEEK_CUR && kFromEnd == SEEK_END);

namespace {

int HostFlags(int flags) {
  int host = (flags & kOpenReadWrite) ? O_RDWR : (flags & kOpenWrite) ? O_WRONLY : O_RDONLY;
  if (flags & kOpenCreate) host |= O_CREAT;
  if (flags & kOpenExclusive) host |= O_EXCL;
  if (flags & kOpenDirectory) host |= O_DIRECTORY;
  if (flags & kOpenPath) host |= O_PATH;
  if (flags & kOpenNoFollow) host |= O_NOFOLLOW;
  return host | O_CLOEXEC;
}

void Fill(const struct stat &st, FileStat &out) {
  out.dev = st.st_dev;
  out.ino = st.st_ino;
  out.size = static_cast<uint64_t>(st.st_size);
  out.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  out.mode = st.st_mode;
  out.nlink = static_cast<uint32_t>(st.st_nlink);
  out.uid = st.st_uid;
}

}  // namespace

void UniqueFd::Reset(int fd) {
  if (fd_ >= 0) sys::close(fd_);
  fd_ = fd;
}

bool FileStat::IsDir() const { return S_ISDIR(mode); }
bool FileStat::IsReg() const { return S_ISREG(mode); }
bool FileStat::IsLink() const { return S_ISLNK(mode); }
bool FileStat::OwnerWritable() const { return (mode & S_IWUSR) != 0; }

int OpenBeneath(int rootFd, const std::string &rel, int flags, uint32_t mode, UniqueFd &out) {
  struct open_how how = {};
  how.flags = static_cast<uint64_t>(HostFlags(flags));
  how.mode = (flags & kOpenCreate) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const char *path = rel.empty() ? "." : rel.c_str();
  long fd;
  do {
    fd = sys::openat2(rootFd, path, &how, sizeof how);
  } while (fd < 0 && errno == EAGAIN);
  if (fd < 0) return errno == EXDEV ? -ENOENT : Errno();
  out.Reset(static_cast<int>(fd));
  return 0;
}

int OpenHost(const std::string &path, int flags, UniqueFd &out) {
  int fd = sys::open(path.c_str(), HostFlags(flags), 0);
  if (fd < 0) return Errno();
  out.Reset(fd);
  return 0;
}

int Dup(int fd, UniqueFd &out) {
  int copy = sys::dup(fd);
  if (copy < 0) return Errno();
  out.Reset(copy);
  return 0;
}

int Stat(int fd, FileStat &out) {
  struct stat st;
  if (sys::fstat(fd, &st) != 0) return Errno();
  Fill(st, out);
  return 0;
}

int StatAt(int dirFd, const std::string &name, FileStat &out) {
  struct stat st;
  if (sys::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Errno();
  Fill(st, out);
  return 0;
}

int StatHost(const std::string &path, bool fFollow, FileStat &out) {
  struct stat st;
  if ((fFollow ? sys::stat(path.c_str(), &st) : sys::lstat(path.c_str(), &st)) != 0) return Errno();
  Fill(st, out);
  return 0;
}

int ReadDir(int dirFd, std::vector<DirEntry> &out) {
  out.clear();
  return ReadDir(dirFd, [&out](std::string_view name, bool fLink) { out.push_back({std::string(name), fLink}); });
}

int ReadDir(int dirFd, const std::function<void(std::string_view name, bool fLink)> &each) {
  // A descriptor open for reading is read from its start; one that cannot
  // be read (O_PATH) through a new one of the same directory.
  UniqueFd readable;
  int fd = dirFd;
  if (sys::lseek(dirFd, 0, SEEK_SET) != 0) {
    readable.Reset(sys::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (!readable.Valid()) return Errno();
    fd = readable.Get();
  }
  alignas(struct dirent64) char buffer[16384];
  for (;;) {
    ssize_t n = sys::getdents64(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 ? 0 : Errno();
    for (ssize_t at = 0; at < n;) {
      const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer + at);
      at += entry->d_reclen;
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      each(entry->d_name, entry->d_type == DT_LNK);
    }
  }
}

int MkdirAt(int dirFd, const std::string &name) { return sys::mkdirat(dirFd, name.c_str(), 0777) == 0 ? 0 : Errno(); }

int UnlinkAt(int dirFd, const std::string &name, bool fDir) {
  return sys::unlinkat(dirFd, name.c_str(), fDir ? AT_REMOVEDIR : 0) == 0 ? 0 : Errno();
}

int RenameAt(int fromDir, const std::string &from, int toDir, const std::string &to) {
  return sys::renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0 ? 0 : Errno();
}

int ChmodFd(int fd, uint32_t mode) {
  // Works for O_PATH descriptors too, through their proc path.
  return sys::chmod(ProcPath(fd, nullptr).c_str(), static_cast<mode_t>(mode & 07777)) == 0 ? 0 : Errno();
}

int SetMtime(int fd, int64_t seconds) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = 0;
  // The descriptor itself (an O_PATH one will do), where the kernel takes an
  // empty path; otherwise through the proc link.
  static bool fNoEmptyPath = false;
  if (!fNoEmptyPath) {
    if (sys::utimensat(fd, "", times, AT_EMPTY_PATH) == 0) return 0;
    if (errno != EINVAL) return Errno();
    fNoEmptyPath = true;
  }
  return sys::utimensat(AT_FDCWD, ProcPath(fd, nullptr).c_str(), times, 0) == 0 ? 0 : Errno();
}

int Read(int fd, void *buffer, size_t count, size_t &done) {
  done = 0;
  while (done < count) {
    ssize_t n = sys::read(fd, static_cast<char *>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errno();
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return 0;
}

int ReadFile(int fd, void *buffer, size_t count, size_t &done) {
  done = 0;
  for (;;) {
    ssize_t n = sys::read(fd, buffer, count);
    if (n >= 0) {
      done = static_cast<size_t>(n);
      return 0;
    }
    if (errno != EINTR) return Errno();
  }
}

int Write(int fd, const void *buffer, size_t count, size_t &done) {
  done = 0;
  while (done < count) {
    ssize_t n = sys::write(fd, static_cast<const char *>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done ? 0 : Errno();
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

int Seek(int fd, int64_t offset, int whence, int64_t &position) {
  off_t at = sys::lseek(fd, static_cast<off_t>(offset), whence);
  if (at < 0) return Errno();
  position = at;
  return 0;
}

int Truncate(int fd, uint64_t size) { return sys::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : Errno(); }

int Fsync(int fd) { return sys::fsync(fd) == 0 ? 0 : Errno(); }

int StartWriteOut(int fd, int64_t offset, int64_t length) {
  if (sys::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE) == 0) return 0;
  int err = Errno();
  bool fUnsupported = err == -EINVAL || err == -ENOSYS || err == -EOPNOTSUPP || err == -ESPIPE;
  return fUnsupported && length == 0 ? Fsync(fd) : err;
}

int SyncFileSystem(int fd) { return sys::syncfs(fd) == 0 ? 0 : Errno(); }

int Close(int fd) { return sys::close(fd) == 0 ? 0 : Errno(); }

int StatFs(int fd, FsSpace &out) {
  struct statvfs vfs;
  if (sys::fstatvfs(fd, &vfs) != 0) return Errno();
  out.blockSize = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  out.totalBlocks = vfs.f_blocks;
  out.freeBlocks = vfs.f_bavail;
  out.fReadOnly = (vfs.f_flag & ST_RDONLY) != 0;
  return 0;
}

bool CanWriteDir(int dirFd) { return sys::access(ProcPath(dirFd, nullptr).c_str(), W_OK) == 0; }

std::string ReadHostFile(const std::string &path, size_t maxBytes, int &err) {
  UniqueFd file;
  err = OpenHost(path, kOpenRead, file);
  if (err != 0) return {};
  std::string text(maxBytes, '\0');
  size_t done = 0;
  err = Read(file.Get(), text.data(), maxBytes, done);
  text.resize(err == 0 ? done : 0);
  return text;
}

int WriteHostFile(const std::string &path, const std::string &text) {
  int fd = sys::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Errno();
  size_t done = 0;
  int err = Write(fd, text.data(), text.size(), done);
  if (err == 0 && done != text.size()) err = -EIO;
  int errClose = Close(fd);
  return err ? err : errClose;
}

int MakeHostDirs(const std::string &path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == '/') {
      std::string prefix = path.substr(0, at);
      if (sys::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return Errno();
    }
  }
  return 0;
}

int HostSymlink(const std::string &target, const std::string &path) {
  return sys::symlink(target.c_str(), path.c_str()) == 0 ? 0 : Errno();
}

int HostUnlink(const std::string &path) { return sys::unlink(path.c_str()) == 0 ? 0 : Errno(); }

int HostRename(const std::string &from, const std::string &to) {
  return sys::renameat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str()) == 0 ? 0 : Errno();
}

std::string HostCwd() {
  char buffer[PATH_MAX];
  return sys::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string Canonical(const std::string &path) {
  char buffer[PATH_MAX];
  return sys::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

int64_t NowSeconds() { return static_cast<int64_t>(sys::time(nullptr)); }

int Chmod(int dirFd, const std::string &name, uint32_t mode) {
  return sys::fchmodat(dirFd, name.c_str(), static_cast<mode_t>(mode & 07777), 0) == 0 ? 0 : Errno();
}

}  // namespace win16::host
