// The mount table, asked for changes.
#include "host/mounts.h"

#include "host/seam.h"
#include "host/system_call_table.h"

namespace win16::host {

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

}  // namespace win16::host
