// The per-user socket between instances of a program.
//
// The socket is named after the user, the PC (a hash of its directory) and
// the module, so that programs on different PCs, or of different users,
// never meet.  A lock file beside it makes "find the first instance, else
// become it" one step, and a socket left by a first instance that died is
// taken over.
#include "user/second_instance.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "host/host.h"
#include "user/instance_link.h"
#include "user/message_queue.h"
#include "win16/dos.h"

namespace win16::user {

namespace {

// How long a later instance waits for the first one's answer (the first
// may be busy), and how long the first waits for the rest of a call that
// has begun to arrive (a later instance sends it whole at once).
constexpr int kAnswerTimeoutSeconds = 10;
constexpr int kCallTimeoutSeconds = 1;
constexpr size_t kMaxModuleChars = 16;
constexpr int kListenBacklog = 8;

struct Instances {
  int owner = 0;  // the process that listens; a child it forks does not
  int dirFd = -1;
  std::string directory;
  std::string name;
  int listenFd = -1;
  int linkFd = -1;
  std::vector<int> clients;
};
Instances g_instances;

std::string PcDirectory() {
  char szPc[4096];
  UINT cch = Win16GetPcDirectory(szPc, sizeof szPc);
  return cch > 0 && cch < sizeof szPc ? std::string(szPc) : std::string();
}

// The user's runtime directory when it is really theirs, else the PC's.
std::string SocketDirectory() {
  const char *pszRuntime = getenv("XDG_RUNTIME_DIR");
  host::FileStat st;
  if (pszRuntime && pszRuntime[0] == '/' && host::StatHost(pszRuntime, true, st) == 0 && st.IsDir() &&
      st.uid == host::EffectiveUid()) {
    return pszRuntime;
  }
  return PcDirectory();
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

bool PeerIsUs(int fd) {
  uint32_t uid = 0;
  return host::PeerUid(fd, uid) == 0 && uid == host::EffectiveUid();
}

// The first instance, if one listens and runs as this user; else -1.
int ConnectToFirst(const std::string &path) {
  host::UniqueFd fd;
  if (host::ConnectLocal(path, fd) != 0 || !PeerIsUs(fd.Get())) {
    return -1;
  }
  host::SetSocketTimeouts(fd.Get(), kAnswerTimeoutSeconds);
  return fd.Release();
}

int Listen(const std::string &path) {
  // What stands at the name is a socket whose instance is gone.
  host::UniqueFd fd;
  return host::ListenLocal(g_instances.dirFd, g_instances.name, path, kListenBacklog, fd) == 0 ? fd.Release() : -1;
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
  std::string lockName = g_instances.name + ".lock";
  host::UniqueFd lock;
  if (host::OpenBeneath(g_instances.dirFd, lockName, host::kOpenReadWrite | host::kOpenCreate | host::kOpenNoFollow,
                        0600, lock) != 0 ||
      host::LockExclusive(lock.Get()) != 0) {
    return false;
  }
  g_instances.linkFd = ConnectToFirst(path);
  if (g_instances.linkFd >= 0) {
    SetPreviousInstanceLink(g_instances.linkFd);
  } else {
    g_instances.listenFd = Listen(path);
    g_instances.owner = host::ProcessId();
  }
  return g_instances.linkFd >= 0;
}

void LeaveInstances() {
  for (int fd : g_instances.clients) {
    host::Close(fd);
  }
  g_instances.clients.clear();
  if (g_instances.listenFd >= 0) {
    host::Close(g_instances.listenFd);
    if (g_instances.owner == host::ProcessId()) {
      host::UnlinkAt(g_instances.dirFd, g_instances.name, false);
    }
    g_instances.listenFd = -1;
  }
  if (g_instances.linkFd >= 0) {
    SetPreviousInstanceLink(-1);
    host::Close(g_instances.linkFd);
    g_instances.linkFd = -1;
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
