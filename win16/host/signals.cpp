// The signals that end a program, and threads that take none.
#include "host/signals.h"

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <utility>

#include "host/seam.h"
#include "host/system_call_table.h"

namespace win16::host {

namespace {

// The signals that end a program: those a user or the system sends to stop
// it, and those of a crash.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The first four are the stops a user or the system sends.
constexpr size_t kStopSignals = 4;

// The files a terminating signal removes; only async-signal-safe work on
// them in the handler.
struct DoomedFile {
  volatile sig_atomic_t fUsed;
  int dirFd;
  bool fPrefix;  // every entry whose name begins with name
  char name[256];
};
// Room for a whole batch of staged replacements, each in a directory of its
// own, and the files being written beside it; no slot before g_firstFree is
// free.
DoomedFile g_doomed[kMostRemovedOnSignal];
int g_firstFree = 0;
void (*volatile g_pfnSignalCleanup)() = nullptr;
bool g_fEndingCaught = false;
// What each of kEndingSignals did before it was caught.
struct sigaction g_beforeEnding[sizeof kEndingSignals / sizeof kEndingSignals[0]];

// Removes the entries of dirFd that begin with prefix; system calls only.
void RemoveBeginningWith(int dirFd, const char *prefix) {
  const size_t cchPrefix = std::strlen(prefix);
  // A directory read while its entries go may skip one: read again until a
  // reading finds none (bounded, should the directory keep changing).
  for (int pass = 0; pass < 4; ++pass) {
    int fd = sys::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return;
    bool fRemoved = false;
    alignas(struct dirent64) char buffer[8192];
    for (ssize_t n; (n = sys::getdents64(fd, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer + at);
        at += entry->d_reclen;
        if (std::strncmp(entry->d_name, prefix, cchPrefix) == 0 && sys::unlinkat(dirFd, entry->d_name, 0) == 0)
          fRemoved = true;
      }
    }
    sys::close(fd);
    if (!fRemoved) return;
  }
}

void EndBySignal(int nSignal) {
  for (DoomedFile &file : g_doomed) {
    if (!file.fUsed) continue;
    if (file.fPrefix) {
      RemoveBeginningWith(file.dirFd, file.name);
    } else {
      sys::unlinkat(file.dirFd, file.name, 0);
    }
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

int Doom(int dirFd, const std::string &name, bool fPrefix) {
  if (name.size() >= sizeof g_doomed[0].name) return -ENAMETOOLONG;
  if (int err = CatchEndingSignals()) return err;
  for (int slot = g_firstFree; slot < kMostRemovedOnSignal; ++slot) {
    DoomedFile &file = g_doomed[slot];
    if (file.fUsed) continue;
    g_firstFree = slot + 1;
    file.dirFd = dirFd;
    file.fPrefix = fPrefix;
    std::memcpy(file.name, name.c_str(), name.size() + 1);
    // The handler runs on this thread: the name is whole before it is used.
    std::atomic_signal_fence(std::memory_order_release);
    file.fUsed = 1;
    return slot;
  }
  return -EMFILE;
}

}  // namespace

int SetSignalCleanup(void (*pfnCleanup)()) {
  g_pfnSignalCleanup = pfnCleanup;
  return pfnCleanup ? CatchEndingSignals() : 0;
}

int RemoveOnSignal(int dirFd, const std::string &name) { return Doom(dirFd, name, false); }

int RemoveOnSignalBeginningWith(int dirFd, const std::string &prefix) {
  return prefix.empty() ? -EINVAL : Doom(dirFd, prefix, true);
}

void ForgetOnSignal(int slot) {
  if (slot < 0 || slot >= kMostRemovedOnSignal || !g_doomed[slot].fUsed) return;
  g_doomed[slot].fUsed = 0;
  if (slot < g_firstFree) g_firstFree = slot;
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

}  // namespace win16::host
