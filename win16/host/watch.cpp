// Watching directories: inotify, and the bell that SIGIO rings.
#include "host/watch.h"

#include <pthread.h>

#include <atomic>
#include <utility>

#include "host/seam.h"
#include "host/system_call_table.h"

namespace win16::host {

int WatchInit(UniqueFd &out) {
  int fd = sys::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return Errno();
  out.Reset(fd);
  return 0;
}

int WatchAdd(int inotifyFd, int dirFd) {
  uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE |
                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  int wd = sys::inotify_add_watch(inotifyFd, ProcPath(dirFd, nullptr).c_str(), mask);
  return wd < 0 ? Errno() : wd;
}

void WatchRemove(int inotifyFd, int wd) { sys::inotify_rm_watch(inotifyFd, wd); }

namespace {

unsigned KindsOf(uint32_t mask) {
  constexpr std::pair<uint32_t, unsigned> kKinds[] = {
      {IN_CREATE, kWatchMade},        {IN_DELETE, kWatchRemoved}, {IN_MOVED_FROM, kWatchMovedAway},
      {IN_MOVED_TO, kWatchMovedHere}, {IN_MODIFY, kWatchWritten}, {IN_ATTRIB, kWatchAttributes},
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

bool WatchPath(int inotifyFd, const std::string &path, std::vector<PathWatch> &watches) {
  // Entries made, removed and renamed alone: no event that a directory's
  // files have (their data, their attributes), so that watching a busy
  // directory costs neither the kernel's walk over its entries nor events.
  constexpr uint32_t kEntries = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
  constexpr uint32_t kSelf = IN_DELETE_SELF | IN_MOVE_SELF;
  auto watch = [&](const std::string &dir, uint32_t mask, const std::string &entry) {
    int wd = sys::inotify_add_watch(inotifyFd, dir.c_str(), mask | IN_ONLYDIR | IN_DONT_FOLLOW | IN_MASK_ADD);
    if (wd >= 0) watches.push_back({wd, entry});
    return wd >= 0;
  };
  // The parts still to resolve, the next one last; dir holds no symlink.
  std::vector<std::string> rest;
  auto push = [&rest](const std::string &text) {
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
      dir = slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
      continue;
    }
    if (!watch(dir, kEntries | kSelf, part)) return false;
    std::string next = dir == "/" ? "/" + part : dir + "/" + part;
    struct stat st;
    if (sys::lstat(next.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      ssize_t len = sys::readlink(next.c_str(), target, sizeof target - 1);
      if (len <= 0 || ++cLinks > 40) return false;
      std::string text(target, static_cast<size_t>(len));
      if (text[0] == '/') dir.assign(1, '/');
      push(text);
      continue;
    }
    if (!S_ISDIR(st.st_mode)) return false;
    dir = std::move(next);
  }
  return watch(dir, kSelf, "");
}

namespace {

std::atomic<uint64_t> g_watchRings{0};
thread_local int t_threadId = 0;  // 0: not asked yet in this thread (or this process)

void RingWatchBell(int) { g_watchRings.fetch_add(1, std::memory_order_relaxed); }

int ThisThread() {
  if (t_threadId == 0) t_threadId = static_cast<int>(sys::gettid());
  return t_threadId;
}

// SIGIO rings the bell, unless the program has a use for it already.
bool TakeWatchSignal() {
  struct sigaction old {};
  if (sys::sigaction(SIGIO, nullptr, &old) != 0) return false;
  if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN && old.sa_handler != RingWatchBell) return false;
  struct sigaction action {};
  action.sa_handler = RingWatchBell;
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

bool WatchBell::CanTell() { return fArmed_ && ThisThread() == thread_; }

bool WatchBell::MayHaveEvents() {
  uint64_t rings = g_watchRings.load();
  if (CanTell() && rings == rings_) return false;
  rings_ = rings;
  return true;
}

}  // namespace win16::host
