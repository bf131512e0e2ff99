// Extended attributes of files.
#include "host/attributes.h"

#include "host/seam.h"
#include "host/system_call_table.h"

namespace win16::host {

namespace {

// The argument block of getxattrat.
struct XattrArgs {
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};

bool g_fNoGetxattrat = false;  // the kernel said ENOSYS once

}  // namespace

long GetXattr(int fd, const char *entry, const char *name, char *value, size_t size) {
  // An entry of a directory is read where it stands, by getxattrat where
  // the kernel has it; otherwise (and for a descriptor alone) through the
  // proc link, an entry as it is and a descriptor's link followed.
  if (entry != nullptr && !g_fNoGetxattrat) {
    XattrArgs args{reinterpret_cast<uintptr_t>(value), static_cast<uint32_t>(size), 0};
    long len = sys::getxattrat(fd, entry, AT_SYMLINK_NOFOLLOW, name, &args, sizeof args);
    if (len >= 0) return len;
    if (errno != ENOSYS) return Errno();
    g_fNoGetxattrat = true;
  }
  std::string path = ProcPath(fd, entry);
  ssize_t len =
      entry ? sys::lgetxattr(path.c_str(), name, value, size) : sys::getxattr(path.c_str(), name, value, size);
  return len >= 0 ? len : Errno();
}

int SetXattr(int fd, const char *entry, const char *name, const char *value, size_t size) {
  std::string path = ProcPath(fd, entry);
  int rc =
      entry ? sys::lsetxattr(path.c_str(), name, value, size, 0) : sys::setxattr(path.c_str(), name, value, size, 0);
  if (rc != 0) return Errno();
  return 0;
}

}  // namespace win16::host
