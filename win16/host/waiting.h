// host/waiting.h - waiting on descriptors, and for a while.
#pragma once

#include <vector>

#include "host/files.h"

namespace win16::host {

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

}  // namespace win16::host
