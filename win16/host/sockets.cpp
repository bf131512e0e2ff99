// Local sockets.
#include "host/sockets.h"

#include <sys/un.h>

#include <utility>

#include "host/seam.h"
#include "host/system_call_table.h"

namespace win16::host {

static_assert(kMaxSocketPathChars + 1 == sizeof(sockaddr_un::sun_path));

namespace {

bool LocalAddress(const std::string &path, sockaddr_un &address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.size() > kMaxSocketPathChars) return false;
  path.copy(address.sun_path, path.size());
  return true;
}

const sockaddr *AsSockaddr(const sockaddr_un &address) { return reinterpret_cast<const sockaddr *>(&address); }

}  // namespace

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
  out = std::move(fd);
  return 0;
}

int ListenLocal(int dirFd, const std::string &name, const std::string &path, int backlog, UniqueFd &out) {
  sockaddr_un address;
  if (!LocalAddress(path, address)) return -ENAMETOOLONG;
  UniqueFd fd(sys::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.Valid()) return Errno();
  sys::unlinkat(dirFd, name.c_str(), 0);
  mode_t oldMask = sys::umask(0177);
  bool fBound = sys::bind(fd.Get(), AsSockaddr(address), sizeof address) == 0;
  int err = fBound ? 0 : Errno();
  sys::umask(oldMask);
  if (err) return err;
  if (sys::fchmodat(dirFd, name.c_str(), 0600, 0) != 0 || sys::listen(fd.Get(), backlog) != 0) return Errno();
  out = std::move(fd);
  return 0;
}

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

int SetSocketTimeouts(int fd, int nSeconds) {
  struct timeval tv {};
  tv.tv_sec = nSeconds;
  if (sys::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0 ||
      sys::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) {
    return Errno();
  }
  return 0;
}

}  // namespace win16::host
