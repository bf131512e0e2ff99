// host/host.h - the host under the layer: the only way win16 reaches Linux.
// Every call below goes through the table of system calls (host/
// system_calls.h), which tests can replace call by call and fail at will.
// Every file the emulated PC touches is reached through a drive's root
// descriptor with openat2 and RESOLVE_BENEATH, so no path (and no symlink
// inside a drive) leads out of the drive's directory.  Results are 0 (or a
// count) or a negative host errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace win16::host {

// How a file is opened: one access, and any of the others.
enum OpenFlags : int {
  kOpenRead = 0x00,
  kOpenWrite = 0x01,
  kOpenReadWrite = 0x02,
  kOpenCreate = 0x04,     // with a mode
  kOpenExclusive = 0x08,  // with kOpenCreate: fails when the file exists
  kOpenDirectory = 0x10,  // fails when it is no directory
  kOpenPath = 0x20,       // names the file without opening its data
  kOpenNoFollow = 0x40,   // a symlink at the last step is not followed
};
constexpr int operator|(OpenFlags a, OpenFlags b) { return int(a) | int(b); }

// Where a seek counts from (the values of DOS's SEEK_SET, _CUR, _END).
enum Whence : int { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

// An owned file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd &&other) noexcept : fd_(other.Release()) {}
  UniqueFd &operator=(UniqueFd &&other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  UniqueFd(const UniqueFd &) = delete;
  UniqueFd &operator=(const UniqueFd &) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

struct FileStat {
  uint64_t dev = 0;
  uint64_t ino = 0;
  uint64_t size = 0;
  int64_t mtimeNs = 0;
  uint32_t mode = 0;
  uint32_t nlink = 0;
  uint32_t uid = 0;
  bool IsDir() const;
  bool IsReg() const;
  bool IsLink() const;
  bool OwnerWritable() const;
};

// Opens rel (relative to root, "" for the root itself) beneath root.
int OpenBeneath(int rootFd, const std::string &rel, int flags, uint32_t mode, UniqueFd &out);
// Opens a host path as given (for a drive's own directory).
int OpenHost(const std::string &path, int flags, UniqueFd &out);
// A second descriptor of the same open file.
int Dup(int fd, UniqueFd &out);
int Stat(int fd, FileStat &out);
// The entry itself, symlinks not followed.
int StatAt(int dirFd, const std::string &name, FileStat &out);
int StatHost(const std::string &path, bool fFollow, FileStat &out);

struct DirEntry {
  std::string name;
  bool fLink;
};
// The entries of an open directory, "." and ".." left out.
int ReadDir(int dirFd, std::vector<DirEntry> &out);
// The same, each handed to each as it is read (the name only lasts the
// call), so that a large directory needs no list of its names.
int ReadDir(int dirFd, const std::function<void(std::string_view name, bool fLink)> &each);

// DOS attributes of a file (its user.DOSATTRIB), reached through an open
// descriptor or an entry of an open directory.
// false when the file has none (or the file system keeps no xattrs).
bool GetDosAttrib(int fd, const char *entry, unsigned &attrib);
int SetDosAttrib(int fd, const char *entry, unsigned attrib);

int MkdirAt(int dirFd, const std::string &name);
int UnlinkAt(int dirFd, const std::string &name, bool fDir);
int RenameAt(int fromDir, const std::string &from, int toDir, const std::string &to);
int ChmodFd(int fd, uint32_t mode);
int SetMtime(int fd, int64_t seconds);

// Reads until count bytes came or the end.
int Read(int fd, void *buffer, size_t count, size_t &done);
// One read of a regular file, which returns fewer bytes than asked for only
// at its end: no second read to learn of it.
int ReadFile(int fd, void *buffer, size_t count, size_t &done);
int Write(int fd, const void *buffer, size_t count, size_t &done);
int Seek(int fd, int64_t offset, int whence, int64_t &position);
int Truncate(int fd, uint64_t size);
// The file's data and size on stable storage (a directory's entries too).
int Fsync(int fd);
// Starts writing the file's dirty data out to the device, without waiting.
// The file system gives the blocks their places as it starts, so a journal
// that orders data before metadata (ext4's default) writes them before it
// commits any later change, such as a rename.  Where the host cannot start
// the write of a range, a whole Fsync.
int StartWriteOut(int fd);
// Everything written to the file system that fd is on, on stable storage.
int SyncFileSystem(int fd);
int Close(int fd);

// Open-file-description locks that mark a file as held for writing.
int LockForWriting(int fd);                 // takes the marker, or -EACCES
int CheckNoWriter(int fd);                  // -EACCES when another holder writes
int CheckNoDataLocks(int fd, bool fWrite);  // -EACCES when a foreign lock forbids it
// Both of a reader's checks in one: 0 when no other holder writes and no
// foreign lock forbids reading; -EACCES when either may (the two tell which).
int CheckNoLocksAgainstReading(int fd);

struct FsSpace {
  uint64_t blockSize = 0;
  uint64_t totalBlocks = 0;
  uint64_t freeBlocks = 0;
  bool fReadOnly = false;
};
int StatFs(int fd, FsSpace &out);
// Whether the host lets this process write into the directory.
bool CanWriteDir(int dirFd);

// Watching directories for changes made by anyone.
int WatchInit(UniqueFd &out);
int WatchAdd(int inotifyFd, int dirFd);
void WatchRemove(int inotifyFd, int wd);
// What an event tells of its entry (the seam's own bits).
enum WatchKinds : unsigned {
  kWatchMade = 0x01,        // made, or linked in
  kWatchRemoved = 0x02,     // deleted
  kWatchMovedAway = 0x04,   // renamed away from this name
  kWatchMovedHere = 0x08,   // renamed to this name
  kWatchWritten = 0x10,     // its data changed
  kWatchAttributes = 0x20,  // its mode, times or xattrs changed
  kWatchClosed = 0x40,      // a descriptor open for writing closed
  kWatchOther = 0x80,       // anything else (the directory itself, a lost queue)
};
struct WatchEvent {
  int wd;
  bool fOverflow;
  // Only the data or the attributes of the entry changed: it is still the
  // same file (or directory).
  bool fSameFile;
  unsigned kinds;    // WatchKinds
  std::string name;  // the entry's, "" for the directory itself
};
int WatchRead(int inotifyFd, std::vector<WatchEvent> &out);

// Watches what path names: every directory that resolving it passes
// through, symlinks followed as the kernel follows them, for an entry made,
// removed or renamed, or for its own removal or renaming, and the directory
// it names for its own, so that the instance is rung by whatever could make
// the path name another directory (but for a mount: MountsChanged).  Each
// watch comes with the entry of its directory that the path goes on
// through ("" for the directory it names): events for other entries do not
// count.  The watches are added to watches, also when one cannot be set;
// false then, or when path names no directory.
struct PathWatch {
  int wd;
  std::string entry;
};
bool WatchPath(int inotifyFd, const std::string &path, std::vector<PathWatch> &watches);

// The mount table of the process's namespace, to be asked whether anything
// was mounted or unmounted since the last ask (true when it cannot tell).
// With watchFd (not -1) the same poll asks whether events wait there
// (*pfWatchReady), so that a look at both costs one call.
int MountsInit(UniqueFd &out);
bool MountsChanged(int mountsFd, int watchFd = -1, bool *pfWatchReady = nullptr);

// Tells, without a system call, that no event can have come to a watch
// descriptor: the kernel signals (SIGIO) the thread that armed the bell of
// every event, and the signal runs before that thread's next instruction
// once the call that caused the event returns, whoever made the change.
// On another thread, or where the signal cannot be had, every ask says
// that events may have come.
class WatchBell {
 public:
  void Arm(int inotifyFd);
  // Stops the signal, which would ring for every event, while the program
  // makes most of them itself (the queue is read at every look meanwhile);
  // Arm starts it again, and the first ask after says that events may have
  // come.
  void Disarm();
  bool Armed() const { return fArmed_; }
  // Whether events may have come since the last ask that said so.
  bool MayHaveEvents();
  // Whether it can tell at all: armed, and asked on the thread that armed
  // it, in the process that did (not in a forked child, which shares the
  // watch descriptor).
  bool CanTell();

 private:
  bool fArmed_ = false;
  int fd_ = -1;
  int flags_ = 0;  // the descriptor's without O_ASYNC
  int thread_ = 0;
  uint64_t rings_ = 0;
};

std::string ReadHostFile(const std::string &path, size_t maxBytes, int &err);
int WriteHostFile(const std::string &path, const std::string &text);
int MakeHostDirs(const std::string &path);
int HostSymlink(const std::string &target, const std::string &path);
int HostUnlink(const std::string &path);
int HostRename(const std::string &from, const std::string &to);
std::string HostCwd();
// The path with every symlink resolved, or "" when it does not exist.
std::string Canonical(const std::string &path);
int64_t NowSeconds();

// ---- Processes.
int ProcessId();
uint32_t EffectiveUid();
// A child that runs on from here (0 in the child, its id in the parent),
// or a negative errno.
int Fork();
// Whether the child has ended (1, with its exit code or -1 when a signal
// ended it), is still running (0, only without fWait), or an errno.
int WaitChild(int pid, bool fWait, int &exitCode);
int KillChild(int pid);
// Whether a process of that id runs on this host.
bool ProcessExists(int pid);
[[noreturn]] void ExitNow(int code);
// Starts the program file at path as a process of its own, detached from
// this one (nobody waits for it), with the arguments (argv[0] included), the
// environment (NAME=value) and the working directory cwd.  0 once the
// program runs, or the negative errno of a failed start (its exec included).
int Spawn(const std::string &path, const std::vector<std::string> &argv, const std::vector<std::string> &env,
          const std::string &cwd);
// This process's environment, NAME=value each.
std::vector<std::string> Environment();

// ---- Waiting on descriptors.
enum PollEvents : short { kPollIn = 0x001, kPollErr = 0x008, kPollHup = 0x010 };
struct PollFd {
  int fd = -1;
  short events = kPollIn;
  short revents = 0;
};
// How many are ready (waits at most timeoutMs, -1 for ever), or an errno.
int Poll(std::vector<PollFd> &fds, int timeoutMs);
// A descriptor that becomes ready to read once timeoutMs have passed, for
// a wait on descriptors that may not last longer.  0 or an errno.
int OneShotTimer(int timeoutMs, UniqueFd &out);

// ---- Local sockets.
// The longest path a local socket's address holds.
constexpr size_t kMaxSocketPathChars = 107;
// A connected pair, each end closed on exec.
int SocketPair(UniqueFd &a, UniqueFd &b);
// Connects to the socket at path.
int ConnectLocal(const std::string &path, UniqueFd &out);
// Listens (without blocking on accept) at path, which names the entry name
// of the open directory dirFd: whatever stood there is replaced, and the
// socket is the owner's alone (mode 0600).
int ListenLocal(int dirFd, const std::string &name, const std::string &path, int backlog, UniqueFd &out);
// A connection that waits, or -EAGAIN when none does.
int AcceptLocal(int listenFd, UniqueFd &out);
// The user and process ids of the process at the other end (of a
// connection not yet accepted: the listener's).
int PeerCredentials(int fd, uint32_t &uid, int &pid);
// Reads and writes on the socket give up after that long.
int SetSocketTimeouts(int fd, int nSeconds);
// An exclusive advisory lock on the whole file, waited for (or, without
// fWait, -EWOULDBLOCK when another holds it).
int LockExclusive(int fd, bool fWait = true);
int Chmod(int dirFd, const std::string &name, uint32_t mode);

// ---- Signals.
// The signals that end a program (SIGHUP, SIGINT, SIGQUIT, SIGTERM, and those
// of a crash: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) are caught by one
// handler, once either call below is made: it removes the files of
// RemoveOnSignal, runs the clean-up, and then the signal's own action ends
// the process, so that the shell sees it ended by that signal (130 for
// SIGINT, 143 for SIGTERM, 129, 131 with a core for SIGQUIT).  A signal that
// was ignored when the program started stays ignored; a stop (HUP, INT,
// QUIT, TERM) that the program had given a handler of its own goes on to
// that handler instead (once).
//
// The clean-up does only async-signal-safe work (it puts the terminal
// back); null takes it away.
int SetSignalCleanup(void (*pfnCleanup)());
// A file being written that an ending signal must not leave behind: the
// entry name of the directory dirFd is removed by the signal's handler
// until ForgetOnSignal(slot), which comes before dirFd is closed.  Made
// before the file, so that no moment leaves it unmarked.  The slot, or a
// negative errno (-EMFILE when every slot is taken).
int RemoveOnSignal(int dirFd, const std::string &name);
void ForgetOnSignal(int slot);
// Starts f on a thread of its own that takes no signal, so that every
// signal meant for the process is handled on the program's thread, as if
// there were no other.  Throws std::system_error when no thread can be had.
std::thread StartQuietThread(std::function<void()> f);

// ---- Terminals.
bool IsTerminal(int fd);
// A terminal's modes (opaque).
struct TerminalModes {
  alignas(8) unsigned char bytes[64];
};
int GetTerminalModes(int fd, TerminalModes &out);
// At once; safe in a signal handler.
int SetTerminalModes(int fd, const TerminalModes &modes);
// One write(2), safe in a signal handler: the bytes written or an errno.
long WriteOnce(int fd, const void *buffer, size_t count);

}  // namespace win16::host
