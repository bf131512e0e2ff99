// The per-user socket between instances of a program.
//
// The socket is named after the user, the PC (a hash of its directory) and
// the module, so that programs on different PCs, or of different users,
// never meet.  It lives in the user's runtime directory, else in a private
// directory of the user's in the temporary directory, never beside the
// PC.  A lock file beside it makes "find the first instance, else become
// it" one step, and a socket left by a first instance that died is taken
// over.  A first instance that does not answer (it is ending, or stuck) is
// waited for a while, and then a later one starts on its own.
#include "user/second_instance.h"

#include <cctype>
#include <cstdio>
#include <cstdint>

#include "host/clock.h"
#include "host/environment.h"
#include "host/host.h"
#include "user/instance_link.h"
#include "user/instance_serve.h"
#include "user/message_queue.h"
#include "win16/dos.h"

namespace win16::user {

namespace {

// How long a later instance waits for the first one's greeting (a first
// one that pumps its messages answers at once), for the answers to its
// calls once greeted, and how long the first waits for the rest of a call
// that has begun to arrive (a later instance sends it whole at once).
constexpr int kGreetingTimeoutSeconds = 1;
constexpr int kAnswerTimeoutSeconds = 10;
constexpr int kCallTimeoutSeconds = 1;
// How long a later instance waits for a first one that did not answer to
// end, before it starts on its own.
constexpr uint64_t kEndingWaitMs = 3000;
constexpr unsigned kEndingLookMs = 20;
constexpr size_t kMaxModuleChars = 16;
constexpr int kListenBacklog = 8;

struct Instances {
  int owner = 0;  // the process that listens; a child it forks does not
  int dirFd = -1;
  std::string directory;
  std::string name;
  int listenFd = -1;
  int socketSlot = -1;  // an ending signal removes the socket
  host::FileStat socketStat;  // the socket's file as it was made
  int linkFd = -1;
  int firstPid = 0;
  std::string firstName;
  std::vector<int> clients;
};
Instances g_instances;

std::string PcDirectory() {
  char szPc[4096];
  UINT cch = Win16GetPcDirectory(szPc, sizeof szPc);
  return cch > 0 && cch < sizeof szPc ? std::string(szPc) : std::string();
}

bool IsPrivateDirectory(const host::FileStat &st) {
  return st.IsDir() && st.uid == host::EffectiveUid() && (st.mode & 077) == 0;
}

// "fendral-UID" in the temporary directory, made the user's own (mode
// 0700) when it is not there; "" when what stands there is not that.
std::string PrivateTempDirectory() {
  const char *pszTemp = host::GetEnv("TMPDIR");
  std::string temp = pszTemp && pszTemp[0] == '/' ? pszTemp : "/tmp";
  std::string name = "fendral-" + std::to_string(host::EffectiveUid());
  host::UniqueFd tempDir;
  if (host::OpenHost(temp, host::kOpenPath | host::kOpenDirectory, tempDir) != 0) {
    return "";
  }
  if (host::MkdirAt(tempDir.Get(), name) == 0) {
    host::Chmod(tempDir.Get(), name, 0700);
  }
  host::UniqueFd dir;
  host::FileStat st;
  if (host::OpenBeneath(tempDir.Get(), name, host::kOpenPath | host::kOpenDirectory | host::kOpenNoFollow, 0, dir) !=
          0 ||
      host::Stat(dir.Get(), st) != 0 || !IsPrivateDirectory(st)) {
    return "";
  }
  return temp + "/" + name;
}

// The user's runtime directory when it is really theirs, else a private
// one in the temporary directory.
std::string SocketDirectory() {
  const char *pszRuntime = host::GetEnv("XDG_RUNTIME_DIR");
  host::FileStat st;
  if (pszRuntime && pszRuntime[0] == '/' && host::StatHost(pszRuntime, true, st) == 0 && st.IsDir() &&
      st.uid == host::EffectiveUid()) {
    return pszRuntime;
  }
  return PrivateTempDirectory();
}

std::string SocketName(LPCSTR lpszModule) {
  // FNV-1a of the PC's directory.
  unsigned long long hash = 14695981039346656037ULL;
  for (char ch : PcDirectory()) {
    hash = (hash ^ BYTE(ch)) * 1099511628211ULL;
  }
  std::string module;
  for (const char *p = lpszModule; *p && module.size() < kMaxModuleChars; ++p) {
    module += isalnum(BYTE(*p)) ? char(tolower(BYTE(*p))) : '_';
  }
  char szName[96];
  snprintf(szName, sizeof szName, "fendral-%u-%016llx-%s.sock", unsigned(host::EffectiveUid()), hash, module.c_str());
  return szName;
}

// The socket's path; a directory too deep for a socket's address is
// reached through its descriptor.
bool SocketPath(std::string *pPath) {
  *pPath = g_instances.directory + "/" + g_instances.name;
  if (pPath->size() > host::kMaxSocketPathChars) {
    *pPath = "/proc/self/fd/" + std::to_string(g_instances.dirFd) + "/" + g_instances.name;
  }
  return pPath->size() <= host::kMaxSocketPathChars;
}

bool PeerIsUs(int fd, int *pPid = nullptr) {
  uint32_t uid = 0;
  int pid = 0;
  if (host::PeerCredentials(fd, uid, pid) != 0 || uid != host::EffectiveUid()) {
    return false;
  }
  if (pPid) {
    *pPid = pid;
  }
  return true;
}

// The first instance, if one listens and runs as this user; else -1.
int ConnectToFirst(const std::string &path, int *pPid) {
  host::UniqueFd fd;
  if (host::ConnectLocal(path, fd) != 0 || !PeerIsUs(fd.Get(), pPid)) {
    return -1;
  }
  return fd.Release();
}

// Waits until the process has ended, kEndingWaitMs at most; whether it has.
bool WaitForEnd(int pid) {
  uint64_t deadlineMs = host::MonotonicMs() + kEndingWaitMs;
  while (pid > 0 && host::ProcessExists(pid)) {
    if (host::MonotonicMs() >= deadlineMs) {
      return false;
    }
    host::SleepMs(kEndingLookMs);
  }
  return true;
}

// Links to the first instance when it answers: true.  A first one that
// does not (it is ending, or stuck) is waited for; when it has ended this
// one takes its place (*pfTakeOver), else it runs on its own.
bool LinkToFirst(const std::string &path, bool *pfTakeOver) {
  int pid = 0;
  host::UniqueFd link(ConnectToFirst(path, &pid));
  *pfTakeOver = true;
  if (!link.Valid()) {
    return false;
  }
  host::SetSocketTimeouts(link.Get(), kGreetingTimeoutSeconds);
  SetPreviousInstanceLink(link.Get());
  std::string name;
  bool fGreeted = GreetPreviousInstance(&name);
  SetPreviousInstanceLink(-1);
  if (!fGreeted) {
    link.Reset();
    *pfTakeOver = WaitForEnd(pid);
    return false;
  }
  host::SetSocketTimeouts(link.Get(), kAnswerTimeoutSeconds);
  g_instances.linkFd = link.Release();
  g_instances.firstPid = pid;
  g_instances.firstName = name;
  SetPreviousInstanceLink(g_instances.linkFd);
  return true;
}

int Listen(const std::string &path) {
  // What stands at the name is a socket whose instance is gone.  A signal
  // that ends this one removes its socket too, so that a closed terminal
  // leaves none behind (a later instance takes the name over only once
  // this one has ended).
  g_instances.socketSlot = host::RemoveOnSignal(g_instances.dirFd, g_instances.name);
  host::UniqueFd fd;
  if (host::ListenLocal(g_instances.dirFd, g_instances.name, path, kListenBacklog, fd) != 0 ||
      host::StatAt(g_instances.dirFd, g_instances.name, g_instances.socketStat) != 0) {
    host::ForgetOnSignal(g_instances.socketSlot);
    g_instances.socketSlot = -1;
    return -1;
  }
  return fd.Release();
}

std::string LockName() { return g_instances.name + ".lock"; }

// The lock that makes joining one step.  Whoever removes the lock file
// holds it, so the lock is good only while its file still stands at the
// name: else it is taken again on the file that stands there now.
bool TakeJoinLock(bool fWait, host::UniqueFd *pLock) {
  constexpr int kTries = 8;
  for (int i = 0; i < kTries; ++i) {
    host::UniqueFd lock;
    host::FileStat locked;
    host::FileStat named;
    if (host::OpenBeneath(g_instances.dirFd, LockName(), host::kOpenReadWrite | host::kOpenCreate | host::kOpenNoFollow,
                          0600, lock) != 0 ||
        host::LockExclusive(lock.Get(), fWait) != 0 || host::Stat(lock.Get(), locked) != 0) {
      return false;
    }
    if (host::StatAt(g_instances.dirFd, LockName(), named) == 0 && named.dev == locked.dev && named.ino == locked.ino) {
      *pLock = std::move(lock);
      return true;
    }
  }
  return false;
}

// Whether the socket at the name is still the one this instance made (a
// later one may have taken the name over from a first one it gave up on).
bool SocketStillOurs() {
  host::FileStat st;
  return host::StatAt(g_instances.dirFd, g_instances.name, st) == 0 && st.dev == g_instances.socketStat.dev &&
         st.ino == g_instances.socketStat.ino;
}

void CloseClient(size_t i) {
  host::Close(g_instances.clients[i]);
  g_instances.clients.erase(g_instances.clients.begin() + long(i));
}

void AcceptWaiting() {
  for (;;) {
    host::UniqueFd fd;
    if (host::AcceptLocal(g_instances.listenFd, fd) != 0) {
      return;
    }
    if (!PeerIsUs(fd.Get())) {
      continue;
    }
    host::SetSocketTimeouts(fd.Get(), kCallTimeoutSeconds);
    g_instances.clients.push_back(fd.Release());
  }
}

}  // namespace

std::string InstanceSocketPath(LPCSTR lpszModule) { return SocketDirectory() + "/" + SocketName(lpszModule); }

bool JoinInstances(LPCSTR lpszModule) {
  LeaveInstances();
  g_instances.directory = SocketDirectory();
  if (g_instances.directory.empty()) {
    return false;
  }
  g_instances.name = SocketName(lpszModule);
  host::UniqueFd dir;
  std::string path;
  if (host::OpenHost(g_instances.directory, host::kOpenPath | host::kOpenDirectory, dir) != 0) {
    return false;
  }
  g_instances.dirFd = dir.Release();
  if (!SocketPath(&path)) {
    return false;
  }
  host::UniqueFd lock;
  if (!TakeJoinLock(true, &lock)) {
    return false;
  }
  bool fTakeOver = false;
  if (LinkToFirst(path, &fTakeOver)) {
    return true;
  }
  if (fTakeOver) {
    g_instances.listenFd = Listen(path);
    g_instances.owner = host::ProcessId();
  }
  return false;
}

bool BringFirstInstanceForward(int *pPid, std::string *pName) {
  if (g_instances.linkFd < 0 || !BringPreviousInstanceForward()) {
    return false;
  }
  *pPid = g_instances.firstPid;
  *pName = g_instances.firstName;
  return true;
}

void LeaveInstances() {
  for (int fd : g_instances.clients) {
    host::Close(fd);
  }
  g_instances.clients.clear();
  if (g_instances.listenFd >= 0) {
    host::Close(g_instances.listenFd);
    if (g_instances.owner == host::ProcessId() && SocketStillOurs()) {
      host::UnlinkAt(g_instances.dirFd, g_instances.name, false);
      // The lock file goes with it, unless a later instance is joining
      // now (it then stays for the next one).
      host::UniqueFd lock;
      if (TakeJoinLock(false, &lock)) {
        host::UnlinkAt(g_instances.dirFd, LockName(), false);
      }
    }
    g_instances.listenFd = -1;
  }
  host::ForgetOnSignal(g_instances.socketSlot);
  g_instances.socketSlot = -1;
  if (g_instances.linkFd >= 0) {
    SetPreviousInstanceLink(-1);
    host::Close(g_instances.linkFd);
    g_instances.linkFd = -1;
    g_instances.firstPid = 0;
    g_instances.firstName.clear();
  }
  if (g_instances.dirFd >= 0) {
    host::Close(g_instances.dirFd);
    g_instances.dirFd = -1;
  }
}

void AddInstancePollFds(std::vector<host::PollFd> *pFds) {
  if (g_instances.listenFd >= 0) {
    pFds->push_back(host::PollFd{g_instances.listenFd, host::kPollIn, 0});
  }
  for (int fd : g_instances.clients) {
    pFds->push_back(host::PollFd{fd, host::kPollIn, 0});
  }
}

bool ServesInstances() { return g_instances.listenFd >= 0; }

bool ServeInstanceCalls() {
  if (!ServesInstances()) {
    return false;
  }
  std::vector<host::PollFd> fds;
  AddInstancePollFds(&fds);
  if (host::Poll(fds, 0) <= 0) {
    return false;
  }
  if (fds[0].revents & host::kPollIn) {
    AcceptWaiting();
  }
  bool fServed = false;
  // The clients polled are fds[1..]; those accepted just now wait for the
  // next round.
  for (size_t i = fds.size() - 1; i >= 1; --i) {
    if ((fds[i].revents & (host::kPollIn | host::kPollHup | host::kPollErr)) == 0) {
      continue;
    }
    std::string line;
    if (ServeInstanceCall(fds[i].fd, &line)) {
      Notice("second instance: " + line);
      fServed = true;
    } else {
      CloseClient(i - 1);
    }
  }
  return fServed;
}

}  // namespace win16::user
