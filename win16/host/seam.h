// host/seam.h - what the seam's own files share; no other layer includes it.
#pragma once

#include <cerrno>
#include <string>

namespace win16::host {

inline int Errno() { return errno ? -errno : -EIO; }

// A path that reaches entry (or the file itself) through an open descriptor.
inline std::string ProcPath(int fd, const char *entry) {
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (entry) path += std::string("/") + entry;
  return path;
}

}  // namespace win16::host
