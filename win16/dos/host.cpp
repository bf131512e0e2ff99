// The host calls under the DOS layer; the only place that talks to Linux.
#include "dos/host.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace win16::dos::host {
namespace {

constexpr char kAttribName[] = "user.DOSATTRIB";
// The lock marking "open for writing" sits far beyond any data.
constexpr off_t kWriterMarker = LLONG_MAX - 1;

// Errors are passed on as negative numbers. An errno of 0 becomes -EIO, since 0 would pass for
// success.
int Errno() { return errno ? -errno : -EIO; }

// A path that reaches entry (or the file itself) through an open descriptor.
std::string ProcPath(int fd, const char *entry) {
  // Descriptor 7 gives /proc/self/fd/7, a link to the open file; with entry A.TXT it gives
  // /proc/self/fd/7/A.TXT. Calls that take only a path, or refuse an O_PATH descriptor, are
  // reached this way.
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (entry) path += std::string("/") + entry;
  return path;
}

void Fill(const struct stat &st, FileStat &out) {
  out.dev = st.st_dev;
  out.ino = st.st_ino;
  out.size = static_cast<uint64_t>(st.st_size);
  // Seconds are widened before the multiplication; a signed 32-bit product would overflow from 3
  // seconds on.
  out.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  out.mode = st.st_mode;
  out.nlink = static_cast<uint32_t>(st.st_nlink);
}

int SetLock(int fd, short type, off_t start, off_t len) {
  // Zeroed as a whole because the OFD commands demand an l_pid of 0. F_OFD_SETLK does not wait: a
  // conflict comes back at once as EAGAIN or EACCES, and both become -EACCES.
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
  return (errno == EAGAIN || errno == EACCES) ? -EACCES : Errno();
}

// -EACCES when a lock of another description conflicts with type.
int TestLock(int fd, short type, off_t start, off_t len) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  // The query writes its answer into fl: l_type becomes F_UNLCK when nothing conflicts, otherwise
  // fl describes the lock in the way. The type therefore has to be set again before the second
  // query.
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return Errno();
  if (fl.l_type == F_UNLCK) {
    // Classic process locks of other programs count too.
    fl.l_type = type;
    fl.l_start = start;
    fl.l_len = len;
    if (fcntl(fd, F_GETLK, &fl) != 0) return Errno();
    if (fl.l_type == F_UNLCK || fl.l_pid == getpid()) return 0;
  }
  return -EACCES;
}

}  // namespace

void UniqueFd::Reset(int fd) {
  // A negative number stands for no descriptor, so Reset(-1) just closes the one held.
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

bool FileStat::IsDir() const { return S_ISDIR(mode); }
bool FileStat::IsReg() const { return S_ISREG(mode); }
bool FileStat::IsLink() const { return S_ISLNK(mode); }
bool FileStat::OwnerWritable() const { return (mode & S_IWUSR) != 0; }

int OpenBeneath(int rootFd, const std::string &rel, int flags, mode_t mode, UniqueFd &out) {
  struct open_how how = {};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  // openat2 rejects a mode given without O_CREAT.
  how.mode = (flags & O_CREAT) ? mode : 0;
  // No part of rel, be it .. or a symbolic link, may lead out of rootFd. Such an attempt ends in
  // EXDEV, which is passed on as -ENOENT, so to the caller the entry is simply not there.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  // An empty rel is the root itself, which the kernel has to be given as a dot.
  const char *path = rel.empty() ? "." : rel.c_str();
  long fd;
  // EAGAIN means that a rename or mount raced with the resolving of .., so the kernel could not
  // vouch for the result; the open is tried again.
  do {
    fd = syscall(SYS_openat2, rootFd, path, &how, sizeof how);
  } while (fd < 0 && errno == EAGAIN);
  if (fd < 0) return errno == EXDEV ? -ENOENT : Errno();
  out.Reset(static_cast<int>(fd));
  return 0;
}

int OpenHost(const std::string &path, int flags, UniqueFd &out) {
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return Errno();
  out.Reset(fd);
  return 0;
}

int Dup(int fd, UniqueFd &out) {
  // The copy shares the open file description, with its offset and OFD locks, and stays open when
  // fd is closed.
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return Errno();
  out.Reset(copy);
  return 0;
}

int Stat(int fd, FileStat &out) {
  struct stat st;
  if (fstat(fd, &st) != 0) return Errno();
  Fill(st, out);
  return 0;
}

int StatAt(int dirFd, const std::string &name, FileStat &out) {
  struct stat st;
  if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Errno();
  Fill(st, out);
  return 0;
}

int StatHost(const std::string &path, bool fFollow, FileStat &out) {
  struct stat st;
  if ((fFollow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) return Errno();
  Fill(st, out);
  return 0;
}

int ReadDir(int dirFd, std::vector<DirEntry> &out) {
  // Opening the directory anew gives the listing an offset of its own, and it works when dirFd is
  // an O_PATH descriptor, which cannot be read.
  int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Errno();
  DIR *dir = fdopendir(fd);
  if (!dir) {
    // Saved first, since close may change errno. fdopendir takes over fd only when it succeeds, so
    // it is closed here.
    int err = Errno();
    close(fd);
    return err;
  }
  out.clear();
  // readdir returns null both at the end and on an error; errno tells them apart, so it must start
  // at 0.
  errno = 0;
  while (struct dirent *entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    out.push_back({entry->d_name, entry->d_type == DT_LNK});
  }
  // Taken before closedir can change errno. On an error out keeps the entries read so far.
  int err = errno ? -errno : 0;
  closedir(dir);
  return err;
}

bool GetDosAttrib(int fd, const char *entry, unsigned &attrib) {
  char text[64];
  std::string path = ProcPath(fd, entry);
  // An entry is read as it is; a descriptor alone is reached through its
  // proc link, which has to be followed.
  ssize_t len = entry ? lgetxattr(path.c_str(), kAttribName, text, sizeof text - 1)
                      : getxattr(path.c_str(), kAttribName, text, sizeof text - 1);
  if (len < 0) return false;
  // The calls were given one byte less than text holds, which leaves room for this terminator.
  text[len] = '\0';
  // Samba writes "0x%x", possibly followed by a binary blob.
  if (len < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  // Parsing stops at the first character that is no hex digit; the text 0x21 gives 33.
  attrib = static_cast<unsigned>(std::strtoul(text + 2, nullptr, 16));
  return true;
}

int SetDosAttrib(int fd, const char *entry, unsigned attrib) {
  char text[16];
  int len = std::snprintf(text, sizeof text, "0x%x", attrib);
  std::string path = ProcPath(fd, entry);
  int rc = entry ? lsetxattr(path.c_str(), kAttribName, text, static_cast<size_t>(len), 0)
                 : setxattr(path.c_str(), kAttribName, text, static_cast<size_t>(len), 0);
  if (rc != 0) return Errno();
  return 0;
}

int MkdirAt(int dirFd, const std::string &name) { return mkdirat(dirFd, name.c_str(), 0777) == 0 ? 0 : Errno(); }

// With fDir the kernel removes a directory only when it is empty, which RemoveDir relies on.
int UnlinkAt(int dirFd, const std::string &name, bool fDir) {
  return unlinkat(dirFd, name.c_str(), fDir ? AT_REMOVEDIR : 0) == 0 ? 0 : Errno();
}

// An existing file named to is replaced in the same step, so a caller that must not lose it checks
// first, as RenameEntry does.
int RenameAt(int fromDir, const std::string &from, int toDir, const std::string &to) {
  return renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0 ? 0 : Errno();
}

// The mask drops the file type bits, so the mode of a FileStat can be passed as it is.
int ChmodFd(int fd, uint32_t mode) {
  // Works for O_PATH descriptors too, through their proc path.
  return chmod(ProcPath(fd, nullptr).c_str(), static_cast<mode_t>(mode & 07777)) == 0 ? 0 : Errno();
}

int SetMtime(int fd, int64_t seconds) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = 0;
  // Through the proc link, so that an O_PATH descriptor will do.
  return utimensat(AT_FDCWD, ProcPath(fd, nullptr).c_str(), times, 0) == 0 ? 0 : Errno();
}

// Goes on after short reads until count bytes are in or the file ends, so 0 with done below count
// means the end was reached. On an error done still tells how much came in.
int Read(int fd, void *buffer, size_t count, size_t &done) {
  done = 0;
  while (done < count) {
    ssize_t n = read(fd, static_cast<char *>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errno();
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return 0;
}

int Write(int fd, const void *buffer, size_t count, size_t &done) {
  done = 0;
  while (done < count) {
    ssize_t n = write(fd, static_cast<const char *>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Once some bytes are written, an error is returned as success with a short done, so that
      // the caller can advance its position by them.
      return done ? 0 : Errno();
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

int Seek(int fd, int64_t offset, int whence, int64_t &position) {
  off_t at = lseek(fd, static_cast<off_t>(offset), whence);
  if (at < 0) return Errno();
  position = at;
  return 0;
}

int Truncate(int fd, uint64_t size) { return ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : Errno(); }

// Locks the marker byte alone, which needs fd open for writing. A lock may lie beyond the end of a
// file and does not make it longer.
int LockForWriting(int fd) { return SetLock(fd, F_WRLCK, kWriterMarker, 1); }

int CheckNoWriter(int fd) { return TestLock(fd, F_RDLCK, kWriterMarker, 1); }

// The length kWriterMarker covers bytes 0 to kWriterMarker - 1, so the marker itself does not
// count as a data lock. A test for writing meets shared and exclusive locks, one for reading only
// exclusive ones.
int CheckNoDataLocks(int fd, bool fWrite) { return TestLock(fd, fWrite ? F_WRLCK : F_RDLCK, 0, kWriterMarker); }

int StatFs(int fd, FsSpace &out) {
  struct statvfs vfs;
  if (fstatvfs(fd, &vfs) != 0) return Errno();
  // The block counts are in units of f_frsize; f_bsize stands in when that is 0.
  out.blockSize = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  out.totalBlocks = vfs.f_blocks;
  // What an ordinary user may still fill, without the blocks reserved for the superuser.
  out.freeBlocks = vfs.f_bavail;
  out.fReadOnly = (vfs.f_flag & ST_RDONLY) != 0;
  return 0;
}

// The kernel answers for the real user and says no on a read-only file system; OpenParent looks at
// the mode bits instead.
bool CanWriteDir(int dirFd) { return access(ProcPath(dirFd, nullptr).c_str(), W_OK) == 0; }

int WatchInit(UniqueFd &out) {
  // Nonblocking, because WatchRead reads until the queue is empty and would otherwise wait there.
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return Errno();
  out.Reset(fd);
  return 0;
}

int WatchAdd(int inotifyFd, int dirFd) {
  uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE |
                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  // Watch descriptors are positive, so a negative result is an error. A directory already watched
  // gives its old number again.
  int wd = inotify_add_watch(inotifyFd, ProcPath(dirFd, nullptr).c_str(), mask);
  return wd < 0 ? Errno() : wd;
}

// The kernel queues one more event for wd, so WatchRead may still report it afterwards.
void WatchRemove(int inotifyFd, int wd) { inotify_rm_watch(inotifyFd, wd); }

int WatchRead(int inotifyFd, std::vector<WatchEvent> &out) {
  alignas(struct inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = read(inotifyFd, buffer, sizeof buffer);
    // An empty queue is the normal way out. Events are added to out, which is not cleared.
    if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : Errno();
    for (ssize_t at = 0; at < n;) {
      const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
      // An overflow event carries wd -1: events were lost, and it cannot tell for which directory.
      out.push_back({event->wd, (event->mask & IN_Q_OVERFLOW) != 0});
      // len counts the name with its padding, so the next event starts right after it.
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
    }
  }
}

std::string ReadHostFile(const std::string &path, size_t maxBytes, int &err) {
  err = 0;
  FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) {
    err = Errno();
    return {};
  }
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0 && text.size() < maxBytes) text.append(chunk, n);
  std::fclose(file);
  // The loop takes whole chunks and may pass the limit: with maxBytes 5000, two full chunks bring
  // 8192 bytes, cut back here.
  if (text.size() > maxBytes) text.resize(maxBytes);
  return text;
}

int WriteHostFile(const std::string &path, const std::string &text) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) return Errno();
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose stands first so that the file is closed even after a short write. It also flushes, so a
  // full disk may show up only here.
  ok = std::fclose(file) == 0 && ok;
  return ok ? 0 : -EIO;
}

int MakeHostDirs(const std::string &path) {
  // Starting at 1 passes over a leading slash: /a/b makes /a, then /a/b. An empty path makes
  // nothing and returns 0.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == '/') {
      std::string prefix = path.substr(0, at);
      if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return Errno();
    }
  }
  return 0;
}

int HostSymlink(const std::string &target, const std::string &path) {
  return symlink(target.c_str(), path.c_str()) == 0 ? 0 : Errno();
}

int HostUnlink(const std::string &path) { return unlink(path.c_str()) == 0 ? 0 : Errno(); }

std::string HostCwd() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string Canonical(const std::string &path) {
  char buffer[PATH_MAX];
  // realpath resolves links and dots and needs the path to exist; otherwise the result is empty.
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

int64_t NowSeconds() { return static_cast<int64_t>(time(nullptr)); }

}  // namespace win16::dos::host
