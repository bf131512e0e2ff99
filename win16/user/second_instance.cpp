// The per-user socket between instances of a program.
//
// The socket is named after the user, the PC (a hash of its directory) and
// the module, so that programs on different PCs, or of different users,
// never meet.  A lock file beside it makes "find the first instance, else
// become it" one step, and a socket left by a first instance that died is
// taken over.
#include "user/second_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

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
  pid_t owner = 0;  // the process that listens; a child it forks does not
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
  struct stat st;
  if (pszRuntime && pszRuntime[0] == '/' && stat(pszRuntime, &st) == 0 && S_ISDIR(st.st_mode) &&
      st.st_uid == geteuid()) {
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
  snprintf(szName, sizeof szName, "fendral-%u-%016llx-%s.sock", unsigned(geteuid()), hash, module.c_str());
  return szName;
}

// The socket's address; a directory too deep for sun_path is reached
// through its descriptor.
bool Address(sockaddr_un *pAddress) {
  *pAddress = sockaddr_un{};
  pAddress->sun_family = AF_UNIX;
  std::string path = g_instances.directory + "/" + g_instances.name;
  if (path.size() >= sizeof pAddress->sun_path) {
    path = "/proc/self/fd/" + std::to_string(g_instances.dirFd) + "/" + g_instances.name;
  }
  if (path.size() >= sizeof pAddress->sun_path) {
    return false;
  }
  path.copy(pAddress->sun_path, path.size());
  return true;
}

bool PeerIsUs(int fd) {
  struct ucred cred {};
  socklen_t cb = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &cb) == 0 && cred.uid == geteuid();
}

void SetTimeouts(int fd, int nSeconds) {
  struct timeval tv {};
  tv.tv_sec = nSeconds;
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// The first instance, if one listens and runs as this user; else -1.
int ConnectToFirst(const sockaddr_un &address) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || !PeerIsUs(fd)) {
    close(fd);
    return -1;
  }
  SetTimeouts(fd, kAnswerTimeoutSeconds);
  return fd;
}

int Listen(const sockaddr_un &address) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    return -1;
  }
  // What stands at the name is a socket whose instance is gone.
  unlinkat(g_instances.dirFd, g_instances.name.c_str(), 0);
  mode_t oldMask = umask(0177);
  bool fBound = bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
  umask(oldMask);
  if (!fBound || fchmodat(g_instances.dirFd, g_instances.name.c_str(), 0600, 0) != 0 ||
      listen(fd, kListenBacklog) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void CloseClient(size_t i) {
  close(g_instances.clients[i]);
  g_instances.clients.erase(g_instances.clients.begin() + long(i));
}

void AcceptWaiting() {
  for (;;) {
    int fd = accept4(g_instances.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      return;
    }
    if (!PeerIsUs(fd)) {
      close(fd);
      continue;
    }
    SetTimeouts(fd, kCallTimeoutSeconds);
    g_instances.clients.push_back(fd);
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
  g_instances.dirFd = open(g_instances.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  sockaddr_un address;
  if (g_instances.dirFd < 0 || !Address(&address)) {
    return false;
  }
  std::string lockName = g_instances.name + ".lock";
  int lockFd = openat(g_instances.dirFd, lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0 || flock(lockFd, LOCK_EX) != 0) {
    if (lockFd >= 0) {
      close(lockFd);
    }
    return false;
  }
  g_instances.linkFd = ConnectToFirst(address);
  if (g_instances.linkFd >= 0) {
    SetPreviousInstanceLink(g_instances.linkFd);
  } else {
    g_instances.listenFd = Listen(address);
    g_instances.owner = getpid();
  }
  close(lockFd);
  return g_instances.linkFd >= 0;
}

void LeaveInstances() {
  for (int fd : g_instances.clients) {
    close(fd);
  }
  g_instances.clients.clear();
  if (g_instances.listenFd >= 0) {
    close(g_instances.listenFd);
    if (g_instances.owner == getpid()) {
      unlinkat(g_instances.dirFd, g_instances.name.c_str(), 0);
    }
    g_instances.listenFd = -1;
  }
  if (g_instances.linkFd >= 0) {
    SetPreviousInstanceLink(-1);
    close(g_instances.linkFd);
    g_instances.linkFd = -1;
  }
  if (g_instances.dirFd >= 0) {
    close(g_instances.dirFd);
    g_instances.dirFd = -1;
  }
}

void AddInstancePollFds(std::vector<pollfd> *pFds) {
  if (g_instances.listenFd >= 0) {
    pFds->push_back(pollfd{g_instances.listenFd, POLLIN, 0});
  }
  for (int fd : g_instances.clients) {
    pFds->push_back(pollfd{fd, POLLIN, 0});
  }
}

bool ServeInstanceCalls() {
  if (g_instances.listenFd < 0) {
    return false;
  }
  std::vector<pollfd> fds;
  AddInstancePollFds(&fds);
  if (poll(fds.data(), nfds_t(fds.size()), 0) <= 0) {
    return false;
  }
  if (fds[0].revents & POLLIN) {
    AcceptWaiting();
  }
  bool fServed = false;
  // The clients polled are fds[1..]; those accepted just now wait for the
  // next round.
  for (size_t i = fds.size() - 1; i >= 1; --i) {
    if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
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
