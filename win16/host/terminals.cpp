// Terminals.
#include "host/terminals.h"

#include <cstring>

#include "host/seam.h"
#include "host/system_call_table.h"

namespace win16::host {

static_assert(sizeof(TerminalModes::bytes) >= sizeof(struct termios));

bool IsTerminal(int fd) { return sys::isatty(fd) == 1; }

int GetTerminalModes(int fd, TerminalModes &out) {
  struct termios modes;
  if (sys::tcgetattr(fd, &modes) != 0) return Errno();
  std::memcpy(out.bytes, &modes, sizeof modes);
  return 0;
}

int SetTerminalModes(int fd, const TerminalModes &modes) {
  struct termios copy;
  std::memcpy(&copy, modes.bytes, sizeof copy);
  return sys::tcsetattr(fd, TCSANOW, &copy) == 0 ? 0 : -errno;
}

long WriteOnce(int fd, const void *buffer, size_t count) {
  ssize_t n = sys::write(fd, buffer, count);
  return n < 0 ? -errno : long(n);
}

}  // namespace win16::host
