// host/terminals.h - terminals: whether a descriptor is one, its modes, a
// write safe in a signal handler.
#pragma once

#include <cstddef>

namespace win16::host {

bool IsTerminal(int fd);
// A terminal's modes (opaque).
struct TerminalModes {
  alignas(8) unsigned char bytes[64];
};
int GetTerminalModes(int fd, TerminalModes &out);
// At once; safe in a signal handler.
int SetTerminalModes(int fd, const TerminalModes &modes);
// One write(2), safe in a signal handler: the bytes written or an errno.
long WriteOnce(int fd, const void *buffer, size_t count);

}  // namespace win16::host
