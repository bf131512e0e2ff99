// The host under the layer; the only place that talks to Linux, and only
// through the table of system calls.
#include "host/host.h"

#include <pthread.h>
#include <sys/un.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>

#include "host/system_call_table.h"

namespace win16::host {
namespace {

constexpr char kAttribName[] = "user.DOSATTRIB";
// The lock marking "open for writing" sits far beyond any data.
constexpr off_t kWriterMarker = LLONG_MAX - 1;

static_assert(kPollIn == POLLIN && kPollErr == POLLERR && kPollHup == POLLHUP);
static_assert(kFromStart == SEEK_SET && kFromCurrent == SEEK_CUR && kFromEnd == SEEK_END);
static_assert(sizeof(TerminalModes::bytes) >= sizeof(struct termios));
static_assert(kMaxSocketPathChars + 1 == sizeof(sockaddr_un::sun_path));

// Turns errno into the negative result used throughout. It must be asked before another call can
// change errno. An errno of 0 becomes -EIO, so a failure is not returned as 0, which means
// success.
int Errno() { return errno ? -errno : -EIO; }

// Read and write together take precedence over write alone; with neither, the file is opened for
// reading. O_CLOEXEC is added in every case, so a started program does not inherit the descriptor.
int HostFlags(int flags) {
  int host = (flags & kOpenReadWrite) ? O_RDWR : (flags & kOpenWrite) ? O_WRONLY : O_RDONLY;
  if (flags & kOpenCreate) host |= O_CREAT;
  if (flags & kOpenExclusive) host |= O_EXCL;
  if (flags & kOpenDirectory) host |= O_DIRECTORY;
  if (flags & kOpenPath) host |= O_PATH;
  if (flags & kOpenNoFollow) host |= O_NOFOLLOW;
  return host | O_CLOEXEC;
}

// A path that reaches entry (or the file itself) through an open descriptor.
std::string ProcPath(int fd, const char *entry) {
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (entry) path += std::string("/") + entry;
  return path;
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

// An open file description lock belongs to the description and not to the process: closing another
// descriptor of the same file does not drop it, and a forked child shares it. The call does not
// wait, and both errors for a conflict become -EACCES.
int SetLock(int fd, short type, off_t start, off_t len) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  if (sys::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
  return (errno == EAGAIN || errno == EACCES) ? -EACCES : Errno();
}

// -EACCES when a lock of another description conflicts with type.  An open
// file description's probe sees every lock but its own: the classic locks of
// any process and the OFD locks of every other description, which is all a
// description opened for the asking can meet.
int TestLock(int fd, short type, off_t start, off_t len) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  if (sys::fcntl(fd, F_OFD_GETLK, &fl) != 0) return Errno();
  return fl.l_type == F_UNLCK ? 0 : -EACCES;
}

// The path has to leave room for its terminator, which is already there because the address was
// zeroed first. A path that is too long is refused, since cut short it would name another socket.
bool LocalAddress(const std::string &path, sockaddr_un &address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.size() > kMaxSocketPathChars) return false;
  path.copy(address.sun_path, path.size());
  return true;
}

const sockaddr *AsSockaddr(const sockaddr_un &address) { return reinterpret_cast<const sockaddr *>(&address); }

}  // namespace

// Takes over fd and closes the one held before. The error of that close is lost, so code that
// needs it uses Close.
void UniqueFd::Reset(int fd) {
  if (fd_ >= 0) sys::close(fd_);
  fd_ = fd;
}

bool FileStat::IsDir() const { return S_ISDIR(mode); }
bool FileStat::IsReg() const { return S_ISREG(mode); }
bool FileStat::IsLink() const { return S_ISLNK(mode); }
bool FileStat::OwnerWritable() const { return (mode & S_IWUSR) != 0; }

// Opens rel below rootFd and lets the kernel see to it that no "..", absolute path or symlink
// leads out of that directory. out is changed only on success.
int OpenBeneath(int rootFd, const std::string &rel, int flags, uint32_t mode, UniqueFd &out) {
  struct open_how how = {};
  how.flags = static_cast<uint64_t>(HostFlags(flags));
  // openat2 refuses a mode other than 0 when nothing is to be created.
  how.mode = (flags & kOpenCreate) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  // The kernel does not take an empty path as the directory itself; "." is.
  const char *path = rel.empty() ? "." : rel.c_str();
  long fd;
  // The kernel answers EAGAIN when a rename or mount elsewhere kept it from being sure about a
  // ".."; asking again is the expected reply.
  do {
    fd = sys::openat2(rootFd, path, &how, sizeof how);
  } while (fd < 0 && errno == EAGAIN);
  // EXDEV means that the path would have left the root. To the caller, what lies outside does not
  // exist.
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

// The copy shares the file position and the open file description locks with the original, so a
// seek through one moves the other.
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

// A symlink is described itself, not its target, so IsLink can be true here.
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

namespace {

// The attributes in an xattr's value of len bytes (negative: none) read
// into text, which has room for the terminator.
bool ParseDosAttrib(char *text, ssize_t len, unsigned &attrib) {
  // The terminator is written at text[len], so callers must ask for one byte less than the buffer
  // holds.
  if (len < 0) return false;
  text[len] = '\0';
  // Samba writes "0x%x", possibly followed by a binary blob.
  if (len < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  // The number ends at the first character that is not a hex digit, so whatever follows it is
  // ignored: "0x21" gives 33.
  attrib = static_cast<unsigned>(std::strtoul(text + 2, nullptr, 16));
  return true;
}

// The argument block of getxattrat.
struct XattrArgs {
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};

bool g_fNoGetxattrat = false;  // the kernel said ENOSYS once

}  // namespace

bool GetDosAttrib(int fd, const char *entry, unsigned &attrib) {
  char text[64];
  // An entry of a directory is read where it stands, by getxattrat where
  // the kernel has it; otherwise (and for a descriptor alone) through the
  // proc link, an entry as it is and a descriptor's link followed.
  if (entry != nullptr && !g_fNoGetxattrat) {
    XattrArgs args{reinterpret_cast<uintptr_t>(text), sizeof text - 1, 0};
    long len = sys::getxattrat(fd, entry, AT_SYMLINK_NOFOLLOW, kAttribName, &args, sizeof args);
    // With the call known to the kernel, its answer is final: an error such as a missing attribute
    // means "none" and is not tried again by the other way.
    if (len >= 0 || errno != ENOSYS) return ParseDosAttrib(text, len, attrib);
    // Remembered for the life of the process, so the call is not tried in vain for each entry.
    g_fNoGetxattrat = true;
  }
  std::string path = ProcPath(fd, entry);
  ssize_t len = entry ? sys::lgetxattr(path.c_str(), kAttribName, text, sizeof text - 1)
                      : sys::getxattr(path.c_str(), kAttribName, text, sizeof text - 1);
  return ParseDosAttrib(text, len, attrib);
}

// Writes the same "0x%x" text that ParseDosAttrib reads, 33 as "0x21". The flags are 0, so an
// attribute is created or replaced as needed.
int SetDosAttrib(int fd, const char *entry, unsigned attrib) {
  char text[16];
  int len = std::snprintf(text, sizeof text, "0x%x", attrib);
  std::string path = ProcPath(fd, entry);
  // With an entry, the proc path ends in its name and the l-variant keeps from following it if it
  // is a symlink. Without one the path is itself a link to the open file and has to be followed.
  int rc = entry ? sys::lsetxattr(path.c_str(), kAttribName, text, static_cast<size_t>(len), 0)
                 : sys::setxattr(path.c_str(), kAttribName, text, static_cast<size_t>(len), 0);
  if (rc != 0) return Errno();
  return 0;
}

int MkdirAt(int dirFd, const std::string &name) { return sys::mkdirat(dirFd, name.c_str(), 0777) == 0 ? 0 : Errno(); }

int UnlinkAt(int dirFd, const std::string &name, bool fDir) {
  return sys::unlinkat(dirFd, name.c_str(), fDir ? AT_REMOVEDIR : 0) == 0 ? 0 : Errno();
}

// An existing target is replaced without a question, as rename does; a caller that must not
// overwrite has to look first.
int RenameAt(int fromDir, const std::string &from, int toDir, const std::string &to) {
  return sys::renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0 ? 0 : Errno();
}

// The mask drops the file type bits, so a mode taken from FileStat can be passed as it is.
int ChmodFd(int fd, uint32_t mode) {
  // Works for O_PATH descriptors too, through their proc path.
  return sys::chmod(ProcPath(fd, nullptr).c_str(), static_cast<mode_t>(mode & 07777)) == 0 ? 0 : Errno();
}

int SetMtime(int fd, int64_t seconds) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  // UTIME_OMIT leaves the access time alone; only the modification time is set, to a whole second.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = 0;
  // The descriptor itself (an O_PATH one will do), where the kernel takes an
  // empty path; otherwise through the proc link.
  static bool fNoEmptyPath = false;
  if (!fNoEmptyPath) {
    if (sys::utimensat(fd, "", times, AT_EMPTY_PATH) == 0) return 0;
    // EINVAL is taken to mean that the kernel does not know the empty path here; any other error
    // is about the file and is returned.
    if (errno != EINVAL) return Errno();
    fNoEmptyPath = true;
  }
  return sys::utimensat(AT_FDCWD, ProcPath(fd, nullptr).c_str(), times, 0) == 0 ? 0 : Errno();
}

// Reads on until count bytes are there or the file ends, so done < count with a result of 0 means
// the end. After an error done tells how much had arrived.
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

// Unlike Read, a single successful read is enough, even a short one. On a terminal or pipe it
// returns what is there instead of waiting for the buffer to fill.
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
      // Once something was written, the call succeeds with done < count and the error is dropped.
      // A caller that needs all of it must compare done with count.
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

// Starts writing the file's changed pages and does not wait for them, so success does not mean
// that the data is on the disk. Offset 0 and length 0 stand for the whole file.
int StartWriteOut(int fd) {
  if (sys::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0) return 0;
  int err = Errno();
  // These errors say that the call does not work here or for this kind of file, so the slower full
  // sync takes its place. Others, such as an I/O error, are returned.
  return err == -EINVAL || err == -ENOSYS || err == -EOPNOTSUPP || err == -ESPIPE ? Fsync(fd) : err;
}

int SyncFileSystem(int fd) { return sys::syncfs(fd) == 0 ? 0 : Errno(); }

int Close(int fd) { return sys::close(fd) == 0 ? 0 : Errno(); }

// Marks the file as open for writing by a lock on one byte at kWriterMarker. The lock goes when
// the last descriptor of the description is closed, so it needs no clearing after a crash. The
// descriptor must be open for writing.
int LockForWriting(int fd) { return SetLock(fd, F_WRLCK, kWriterMarker, 1); }

// Probes with a read lock, which conflicts only with a write lock, the kind that LockForWriting
// sets.
int CheckNoWriter(int fd) { return TestLock(fd, F_RDLCK, kWriterMarker, 1); }

// The length stops one byte short of the marker, so a mere writer does not count as a data lock. A
// write probe meets read and write locks, a read probe only write locks.
int CheckNoDataLocks(int fd, bool fWrite) { return TestLock(fd, fWrite ? F_WRLCK : F_RDLCK, 0, kWriterMarker); }

// One byte longer than the data range, which takes in the marker: one call asks for both a writer
// and write locks on the data.
int CheckNoLocksAgainstReading(int fd) { return TestLock(fd, F_RDLCK, 0, kWriterMarker + 1); }

int StatFs(int fd, FsSpace &out) {
  struct statvfs vfs;
  if (sys::fstatvfs(fd, &vfs) != 0) return Errno();
  // The block counts are in units of f_frsize; f_bsize is used only where the file system leaves
  // that at 0.
  out.blockSize = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  out.totalBlocks = vfs.f_blocks;
  // The blocks open to ordinary users, without those kept for root, so the figure can be lower
  // than the free space of the disk.
  out.freeBlocks = vfs.f_bavail;
  out.fReadOnly = (vfs.f_flag & ST_RDONLY) != 0;
  return 0;
}

bool CanWriteDir(int dirFd) { return sys::access(ProcPath(dirFd, nullptr).c_str(), W_OK) == 0; }

int WatchInit(UniqueFd &out) {
  int fd = sys::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return Errno();
  out.Reset(fd);
  return 0;
}

int WatchAdd(int inotifyFd, int dirFd) {
  uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE |
                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  // A directory that is already watched gives the same watch number again, and this mask replaces
  // its old one.
  int wd = sys::inotify_add_watch(inotifyFd, ProcPath(dirFd, nullptr).c_str(), mask);
  return wd < 0 ? Errno() : wd;
}

void WatchRemove(int inotifyFd, int wd) { sys::inotify_rm_watch(inotifyFd, wd); }

namespace {

unsigned KindsOf(uint32_t mask) {
  constexpr std::pair<uint32_t, unsigned> kKinds[] = {
      {IN_CREATE, kWatchMade},          {IN_DELETE, kWatchRemoved},    {IN_MOVED_FROM, kWatchMovedAway},
      {IN_MOVED_TO, kWatchMovedHere},   {IN_MODIFY, kWatchWritten},    {IN_ATTRIB, kWatchAttributes},
      {IN_CLOSE_WRITE, kWatchClosed},
  };
  unsigned kinds = 0;
  uint32_t known = IN_ISDIR;
  for (const auto &[bit, kind] : kKinds) {
    if (mask & bit) kinds |= kind;
    known |= bit;
  }
  return (mask & ~known) ? kinds | kWatchOther : kinds;
}

}  // namespace

int WatchRead(int inotifyFd, std::vector<WatchEvent> &out) {
  alignas(struct inotify_event) char buffer[16384];
  // The kernel fills the buffer while events fit: a read with room for one
  // more emptied the queue.
  constexpr ssize_t kRoomForOneMore = sizeof buffer - (sizeof(struct inotify_event) + NAME_MAX + 1);
  for (;;) {
    ssize_t n = sys::inotify_read(inotifyFd, buffer, sizeof buffer);
    if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : Errno();
    for (ssize_t at = 0; at < n;) {
      const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
      constexpr uint32_t kSameFile = IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE | IN_ISDIR;
      out.push_back({event->wd, (event->mask & IN_Q_OVERFLOW) != 0, (event->mask & ~kSameFile) == 0,
                     KindsOf(event->mask), event->len ? event->name : ""});
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
    }
    if (n < kRoomForOneMore) return 0;
  }
}

// Follows the path part by part as the kernel would and watches each directory in which a part is
// looked up, links included, so that a change to the way there is noticed too. On false, the
// watches made so far are still in the list and in the inotify descriptor.
bool WatchPath(int inotifyFd, const std::string &path, std::vector<PathWatch> &watches) {
  // Entries made, removed and renamed alone: no event that a directory's
  // files have (their data, their attributes), so that watching a busy
  // directory costs neither the kernel's walk over its entries nor events.
  constexpr uint32_t kEntries = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
  constexpr uint32_t kSelf = IN_DELETE_SELF | IN_MOVE_SELF;
  auto watch = [&](const std::string &dir, uint32_t mask, const std::string &entry) {
    // The same directory can come up twice, through ".." or a link. IN_MASK_ADD then adds to its
    // events; without it, the last watch, which asks for less, would take away those set before.
    int wd = sys::inotify_add_watch(inotifyFd, dir.c_str(), mask | IN_ONLYDIR | IN_DONT_FOLLOW | IN_MASK_ADD);
    if (wd >= 0) watches.push_back({wd, entry});
    return wd >= 0;
  };
  // The parts still to resolve, the next one last; dir holds no symlink.
  std::vector<std::string> rest;
  auto push = [&rest](const std::string &text) {
    // Cuts from the end, so that the first part ends up last, where pop_back takes it: "/usr/lib"
    // pushes "lib", then "usr". Doubled slashes give empty parts, which are left out.
    for (size_t end = text.size(); end > 0;) {
      size_t slash = text.rfind('/', end - 1);
      size_t begin = slash == std::string::npos ? 0 : slash + 1;
      if (end > begin) rest.push_back(text.substr(begin, end - begin));
      end = slash == std::string::npos ? 0 : slash;
    }
  };
  std::string dir = !path.empty() && path[0] == '/' ? "/" : HostCwd();
  if (dir.empty()) return false;
  push(path);
  int cLinks = 0;
  while (!rest.empty()) {
    std::string part = std::move(rest.back());
    rest.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      size_t slash = dir.rfind('/');
      // Cutting the text is correct because dir holds no symlink. The parent of "/" is "/".
      dir = slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
      continue;
    }
    // The watch is set before the entry is looked at; the other way round, a change between the
    // two steps would go unseen.
    if (!watch(dir, kEntries | kSelf, part)) return false;
    std::string next = dir == "/" ? "/" + part : dir + "/" + part;
    struct stat st;
    if (sys::lstat(next.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      ssize_t len = sys::readlink(next.c_str(), target, sizeof target - 1);
      // 40 is also the kernel's own limit for links in one path, and it ends a loop of links.
      if (len <= 0 || ++cLinks > 40) return false;
      std::string text(target, static_cast<size_t>(len));
      // An absolute target starts again at the root; a relative one goes on from the directory
      // holding the link. Its parts go on top of the rest and so are resolved first.
      if (text[0] == '/') dir.assign(1, '/');
      push(text);
      continue;
    }
    if (!S_ISDIR(st.st_mode)) return false;
    dir = std::move(next);
  }
  // The final directory is watched for its own removal or renaming only, not for its entries; the
  // empty name marks it in the list.
  return watch(dir, kSelf, "");
}

int MountsInit(UniqueFd &out) {
  int fd = sys::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return Errno();
  out.Reset(fd);
  return 0;
}

bool MountsChanged(int mountsFd, int watchFd, bool *pfWatchReady) {
  // The table's file tells a change as an exceptional condition, once.
  struct pollfd fds[2] = {{mountsFd, POLLPRI, 0}, {watchFd, POLLIN, 0}};
  int n;
  do {
    n = sys::poll(fds, watchFd >= 0 ? 2 : 1, 0);
  } while (n < 0 && errno == EINTR);
  if (pfWatchReady) *pfWatchReady = n < 0 || fds[1].revents != 0;
  return n < 0 || fds[0].revents != 0;
}

namespace {

std::atomic<uint64_t> g_watchRings{0};
thread_local int t_threadId = 0;  // 0: not asked yet in this thread (or this process)

// Runs as a signal handler, so it does nothing but count. The count says that something happened,
// not how many events wait.
void RingWatchBell(int) { g_watchRings.fetch_add(1, std::memory_order_relaxed); }

int ThisThread() {
  if (t_threadId == 0) t_threadId = static_cast<int>(sys::gettid());
  return t_threadId;
}

// SIGIO rings the bell, unless the program has a use for it already.
bool TakeWatchSignal() {
  struct sigaction old {};
  if (sys::sigaction(SIGIO, nullptr, &old) != 0) return false;
  // A handler of somebody else's is left in place and the bell stays unused. RingWatchBell itself
  // is accepted.
  if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN && old.sa_handler != RingWatchBell) return false;
  struct sigaction action {};
  action.sa_handler = RingWatchBell;
  // Lets system calls interrupted by the bell go on, so that other code does not get EINTR because
  // of it.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sys::sigaction(SIGIO, &action, nullptr) != 0) return false;
  // A forked child's thread has another id than its parent's.
  pthread_atfork(nullptr, nullptr, [] { t_threadId = 0; });
  return true;
}

}  // namespace

void WatchBell::Arm(int inotifyFd) {
  static const bool fSignal = TakeWatchSignal();
  if (!fSignal || inotifyFd < 0) return;
  struct f_owner_ex owner {};
  owner.type = F_OWNER_TID;
  owner.pid = ThisThread();
  if (inotifyFd != fd_ || thread_ != owner.pid) {
    fArmed_ = false;
    int flags = 0;
    // SIGIO named as the signal: it goes to that one thread, and queues once.
    if (sys::fcntl_signal(inotifyFd, F_SETSIG, SIGIO) != 0 || sys::fcntl_owner(inotifyFd, &owner) != 0 ||
        (flags = sys::fcntl_signal(inotifyFd, F_GETFL, 0)) < 0)
      return;
    fd_ = inotifyFd;
    flags_ = flags & ~O_ASYNC;
    thread_ = owner.pid;
  }
  if (!fArmed_ && sys::fcntl_signal(inotifyFd, F_SETFL, flags_ | O_ASYNC) != 0) return;
  fArmed_ = true;
  rings_ = g_watchRings.load() - 1;  // the first ask reads what came before
}

void WatchBell::Disarm() {
  if (fArmed_ && sys::fcntl_signal(fd_, F_SETFL, flags_) == 0) fArmed_ = false;
}

// The signal goes to the thread that armed the bell. In another thread, or in a forked child,
// silence proves nothing, so the bell cannot be relied on.
bool WatchBell::CanTell() { return fArmed_ && ThisThread() == thread_; }

// False only if the bell can tell and has not rung since the last ask; in doubt the answer is
// true, which costs no more than a read in vain.
bool WatchBell::MayHaveEvents() {
  // Loaded once and kept: a ring that comes after this differs from rings_ at the next ask and is
  // not lost.
  uint64_t rings = g_watchRings.load();
  if (CanTell() && rings == rings_) return false;
  rings_ = rings;
  return true;
}

// Returns at most maxBytes and gives no sign that the file was longer. On an error the text is
// empty and err is negative, which tells it from an empty file.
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
  // Write calls a partial result a success, so a short count has to be turned into an error here.
  if (err == 0 && done != text.size()) err = -EIO;
  // Some file systems report a failed write only at the close, so its result counts, unless an
  // earlier error is already known.
  int errClose = Close(fd);
  return err ? err : errClose;
}

// Makes each leading part in turn: "/a/b" makes "/a", then "/a/b". Starting at 1 passes over a
// leading slash. What exists already is no error, so the call can be repeated.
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

// Resolves links and dots to an absolute path. The path has to exist; otherwise the result is
// empty.
std::string Canonical(const std::string &path) {
  char buffer[PATH_MAX];
  return sys::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

int64_t NowSeconds() { return static_cast<int64_t>(sys::time(nullptr)); }

// ---- Processes.

namespace {

int g_processId = 0;  // 0: not asked yet in this process

}  // namespace

int ProcessId() {
  // The number is remembered, and a forked child clears its copy so that it does not answer with
  // its parent's. If that hook cannot be set, the kernel is asked each time.
  static const bool fForgetsOnFork = pthread_atfork(nullptr, nullptr, [] { g_processId = 0; }) == 0;
  if (g_processId == 0 || !fForgetsOnFork) g_processId = sys::getpid();
  return g_processId;
}

uint32_t EffectiveUid() { return sys::geteuid(); }

int Fork() {
  pid_t pid = sys::fork();
  return pid < 0 ? Errno() : pid;
}

// Returns 1 when the child has ended and was collected, 0 when it still runs (without fWait only),
// or a negative error. exitCode is set only with 1, and is -1 for a child ended by a signal.
int WaitChild(int pid, bool fWait, int &exitCode) {
  int status = 0;
  pid_t got;
  do {
    got = sys::waitpid(pid, &status, fWait ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return Errno();
  if (got == 0) return 0;
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return 1;
}

int KillChild(int pid) { return sys::kill(pid, SIGKILL) == 0 ? 0 : Errno(); }

// Signal 0 is not sent, only checked, and EPERM means the process is there but belongs to another
// user. Numbers below 1 are kept out because kill takes them as groups of processes.
bool ProcessExists(int pid) { return pid > 0 && (sys::kill(pid, 0) == 0 || errno == EPERM); }

void ExitNow(int code) {
  sys::_exit(code);
  // Only a test's stand-in returns; the process ends all the same.
  std::abort();
}

namespace {

// The pointers lead into the given strings, which must outlive the result unchanged. The closing
// null is what execve ends its lists by.
std::vector<char *> CStrings(const std::vector<std::string> &strings) {
  std::vector<char *> pointers;
  for (const std::string &s : strings) pointers.push_back(const_cast<char *>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Reports a failed step's errno through the pipe; safe after fork.
void ReportErrno(int reportFd) {
  int err = errno;
  // An int is far below the size up to which a pipe takes a write in one piece, so the reader gets
  // all of it or nothing.
  ssize_t written = sys::write(reportFd, &err, sizeof err);
  (void)written;
}

}  // namespace

// Starts a program and returns once it is known whether it could be started, not when it ends. A
// failed step below sends its errno through a pipe, and the result is that errno, negative.
int Spawn(const std::string &path, const std::vector<std::string> &argv, const std::vector<std::string> &env,
          const std::string &cwd) {
  // Built before the fork, since memory must not be allocated between fork and exec when other
  // threads may have held the allocator's lock.
  std::vector<char *> args = CStrings(argv);
  std::vector<char *> envp = CStrings(env);
  int report[2];
  // O_CLOEXEC is what makes success visible: a successful exec closes the last writing end, and
  // the reader finds the end of the pipe.
  if (sys::pipe2(report, O_CLOEXEC) != 0) return Errno();
  // The program runs as a grandchild, so that it is nobody's child here to
  // wait for: the child that starts it ends at once.  After fork only calls
  // that are safe there.
  pid_t child = sys::fork();
  if (child == 0) {
    sys::close(report[0]);
    pid_t program = sys::fork();
    if (program == 0) {
      // If the directory cannot be entered, the exec is skipped and errno is still that of chdir
      // when it is reported.
      if (sys::chdir(cwd.c_str()) == 0) sys::execve(path.c_str(), args.data(), envp.data());
      ReportErrno(report[1]);
      // _exit leaves out the exit handlers and buffered output copied from the parent, which would
      // otherwise run or be written twice.
      sys::_exit(127);
    }
    if (program < 0) ReportErrno(report[1]);
    sys::_exit(0);
  }
  // Taken before the close below, which could change errno.
  int err = child < 0 ? Errno() : 0;
  // Must come before the read: as long as the parent holds a writing end itself, the pipe would
  // not end and the read would wait for good.
  sys::close(report[1]);
  if (child > 0) {
    // The child ends right after its fork, so this wait is short and leaves no zombie behind.
    while (sys::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without a word when the exec succeeded.
    int reported = 0;
    ssize_t got;
    do {
      got = sys::read(report[0], &reported, sizeof reported);
    } while (got < 0 && errno == EINTR);
    // A missing program, for instance, sends ENOENT, and the result is -ENOENT. A read of 0 bytes
    // leaves err at 0.
    if (got == static_cast<ssize_t>(sizeof reported)) err = -reported;
  }
  sys::close(report[0]);
  return err;
}

std::vector<std::string> Environment() {
  std::vector<std::string> env;
  for (char **pp = environ; *pp != nullptr; ++pp) env.emplace_back(*pp);
  return env;
}

// ---- Waiting on descriptors.

int Poll(std::vector<PollFd> &fds, int timeoutMs) {
  std::vector<pollfd> host(fds.size());
  for (size_t i = 0; i < fds.size(); ++i) host[i] = pollfd{fds[i].fd, fds[i].events, 0};
  int n = sys::poll(host.data(), nfds_t(host.size()), timeoutMs);
  // An interruption by a signal is returned as -EINTR and not retried, so the caller can react to
  // it; the revents are then left as they were.
  if (n < 0) return Errno();
  for (size_t i = 0; i < fds.size(); ++i) fds[i].revents = host[i].revents;
  return n;
}

int OneShotTimer(int timeoutMs, UniqueFd &out) {
  int fd = sys::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd < 0) return Errno();
  out.Reset(fd);
  itimerspec spec{};
  // Zero would disarm the timer: a wait that is over is ready at once.
  long long ns = timeoutMs > 0 ? timeoutMs * 1000000LL : 1;
  spec.it_value.tv_sec = static_cast<time_t>(ns / 1000000000LL);
  spec.it_value.tv_nsec = static_cast<long>(ns % 1000000000LL);
  if (sys::timerfd_settime(fd, 0, &spec, nullptr) != 0) return Errno();
  return 0;
}

// ---- Local sockets.

int SocketPair(UniqueFd &a, UniqueFd &b) {
  int fds[2];
  if (sys::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return Errno();
  a.Reset(fds[0]);
  b.Reset(fds[1]);
  return 0;
}

int ConnectLocal(const std::string &path, UniqueFd &out) {
  sockaddr_un address;
  if (!LocalAddress(path, address)) return -ENAMETOOLONG;
  UniqueFd fd(sys::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return Errno();
  if (sys::connect(fd.Get(), AsSockaddr(address), sizeof address) != 0) return Errno();
  // out is handed the socket only after the connection stands; on failure it keeps what it had and
  // fd closes the new one.
  out = std::move(fd);
  return 0;
}

// path and name within dirFd must mean the same file: bind knows only the path, while removing and
// setting the mode go through the directory.
int ListenLocal(int dirFd, const std::string &name, const std::string &path, int backlog, UniqueFd &out) {
  sockaddr_un address;
  if (!LocalAddress(path, address)) return -ENAMETOOLONG;
  UniqueFd fd(sys::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.Valid()) return Errno();
  // A socket file left by an earlier run would make bind fail. That there is none is the usual
  // case, so the result is not looked at.
  sys::unlinkat(dirFd, name.c_str(), 0);
  // With this mask the socket file is owner-only from the moment it exists. The mask applies to
  // the whole process, so it is put back right after bind, success or not.
  mode_t oldMask = sys::umask(0177);
  bool fBound = sys::bind(fd.Get(), AsSockaddr(address), sizeof address) == 0;
  int err = fBound ? 0 : Errno();
  sys::umask(oldMask);
  if (err) return err;
  // Connections are refused until listen, so the mode is final before the first one can come in.
  if (sys::fchmodat(dirFd, name.c_str(), 0600, 0) != 0 || sys::listen(fd.Get(), backlog) != 0) return Errno();
  out = std::move(fd);
  return 0;
}

// A socket from ListenLocal does not block, so with nobody waiting this gives -EAGAIN. The
// accepted socket does not take over that setting and blocks.
int AcceptLocal(int listenFd, UniqueFd &out) {
  int fd = sys::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return Errno();
  out.Reset(fd);
  return 0;
}

int PeerCredentials(int fd, uint32_t &uid, int &pid) {
  struct ucred cred {};
  socklen_t cb = sizeof cred;
  if (sys::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &cb) != 0) return Errno();
  uid = cred.uid;
  pid = cred.pid;
  return 0;
}

// Sets the limit for receiving and sending alike; 0 means to wait without limit. A call that runs
// out of time fails with EAGAIN.
int SetSocketTimeouts(int fd, int nSeconds) {
  struct timeval tv {};
  tv.tv_sec = nSeconds;
  if (sys::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0 ||
      sys::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) {
    return Errno();
  }
  return 0;
}

int LockExclusive(int fd, bool fWait) {
  int rc;
  do {
    rc = sys::flock(fd, fWait ? LOCK_EX : LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : Errno();
}

int Chmod(int dirFd, const std::string &name, uint32_t mode) {
  return sys::fchmodat(dirFd, name.c_str(), static_cast<mode_t>(mode & 07777), 0) == 0 ? 0 : Errno();
}

// ---- Signals.

namespace {

// The signals that end a program: those a user or the system sends to stop
// it, and those of a crash.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The first four are the stops a user or the system sends.
constexpr size_t kStopSignals = 4;

// The files a terminating signal removes; only async-signal-safe work on
// them in the handler.
struct DoomedFile {
  // Says whether the other fields are valid. Its type can be read and written in one step, even
  // with a signal in between.
  volatile sig_atomic_t fUsed;
  int dirFd;
  char name[256];
};
// Room for a whole batch of staged replacements (256) and the files being
// written beside it.
DoomedFile g_doomed[320];
void (*volatile g_pfnSignalCleanup)() = nullptr;
bool g_fEndingCaught = false;
// What each of kEndingSignals did before it was caught.
struct sigaction g_beforeEnding[sizeof kEndingSignals / sizeof kEndingSignals[0]];

void EndBySignal(int nSignal) {
  for (DoomedFile &file : g_doomed) {
    if (file.fUsed) sys::unlinkat(file.dirFd, file.name, 0);
  }
  if (void (*pfn)() = g_pfnSignalCleanup) pfn();
  // The signal's own action ends the process, so that whoever started it
  // sees it ended by the signal (a shell: 128 + the number; a core for
  // SIGQUIT and the crashes).  Raised here it waits until this handler
  // returns; a crash's fault simply strikes again.  A stop (HUP, INT, QUIT,
  // TERM) that the program gave a handler of its own before the layer
  // caught it goes on to that handler instead, once.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kStopSignals; ++i) {
    if (kEndingSignals[i] == nSignal && g_beforeEnding[i].sa_handler != SIG_DFL) action = g_beforeEnding[i];
  }
  sys::sigaction(nSignal, &action, nullptr);
  sys::raise(nSignal);
}

// Once; a signal the program was started with ignored (nohup) stays so.
int CatchEndingSignals() {
  if (g_fEndingCaught) return 0;
  for (size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i) {
    int nSignal = kEndingSignals[i];
    struct sigaction &old = g_beforeEnding[i];
    if (sys::sigaction(nSignal, nullptr, &old) != 0) return Errno();
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = EndBySignal;
    sigemptyset(&action.sa_mask);
    for (int nOther : kEndingSignals) sigaddset(&action.sa_mask, nOther);
    if (sys::sigaction(nSignal, &action, nullptr) != 0) return Errno();
  }
  g_fEndingCaught = true;
  return 0;
}

}  // namespace

int SetSignalCleanup(void (*pfnCleanup)()) {
  g_pfnSignalCleanup = pfnCleanup;
  return pfnCleanup ? CatchEndingSignals() : 0;
}

int RemoveOnSignal(int dirFd, const std::string &name) {
  if (name.size() >= sizeof g_doomed[0].name) return -ENAMETOOLONG;
  if (int err = CatchEndingSignals()) return err;
  for (int slot = 0; slot < int(sizeof g_doomed / sizeof g_doomed[0]); ++slot) {
    DoomedFile &file = g_doomed[slot];
    if (file.fUsed) continue;
    file.dirFd = dirFd;
    std::memcpy(file.name, name.c_str(), name.size() + 1);
    // The handler runs on this thread: the name is whole before it is used.
    std::atomic_signal_fence(std::memory_order_release);
    file.fUsed = 1;
    return slot;
  }
  return -EMFILE;
}

void ForgetOnSignal(int slot) {
  if (slot < 0 || slot >= int(sizeof g_doomed / sizeof g_doomed[0]) || !g_doomed[slot].fUsed) return;
  g_doomed[slot].fUsed = 0;
  std::atomic_signal_fence(std::memory_order_release);
}

std::thread StartQuietThread(std::function<void()> f) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  // The new thread starts with the mask in force now: every signal blocked.
  struct Restore {
    sigset_t mask;
    ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } restore{before};
  return std::thread(std::move(f));
}

// ---- Terminals.

bool IsTerminal(int fd) { return sys::isatty(fd) == 1; }

int GetTerminalModes(int fd, TerminalModes &out) {
  struct termios modes;
  if (sys::tcgetattr(fd, &modes) != 0) return Errno();
  std::memcpy(out.bytes, &modes, sizeof modes);
  return 0;
}

int SetTerminalModes(int fd, const TerminalModes &modes) {
  struct termios copy;
  std::memcpy(&copy, modes.bytes, sizeof copy);
  // TCSANOW changes the modes at once, without waiting for output to drain or throwing away typed
  // input.
  return sys::tcsetattr(fd, TCSANOW, &copy) == 0 ? 0 : -errno;
}

// One write and no retry: the result may be less than count, and an interruption comes back as
// -EINTR. Write is the one that goes on until all is out.
long WriteOnce(int fd, const void *buffer, size_t count) {
  ssize_t n = sys::write(fd, buffer, count);
  return n < 0 ? -errno : long(n);
}

}  // namespace win16::host
