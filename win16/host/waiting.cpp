// Waiting on descriptors, and for a while.
#include "host/waiting.h"

#include <vector>

#include "host/seam.h"
#include "host/system_call_table.h"

namespace win16::host {

static_assert(kPollIn == POLLIN && kPollErr == POLLERR && kPollHup == POLLHUP);

int Poll(std::vector<PollFd> &fds, int timeoutMs) {
  std::vector<pollfd> host(fds.size());
  for (size_t i = 0; i < fds.size(); ++i) host[i] = pollfd{fds[i].fd, fds[i].events, 0};
  int n = sys::poll(host.data(), nfds_t(host.size()), timeoutMs);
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

}  // namespace win16::host
