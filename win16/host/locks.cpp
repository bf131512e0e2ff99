// Locks on files.
#include "host/locks.h"

#include "host/seam.h"
#include "host/system_call_table.h"

namespace win16::host {

int LockRange(int fd, bool fWrite, int64_t start, int64_t len) {
  struct flock fl = {};
  fl.l_type = fWrite ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(len);
  if (sys::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
  return (errno == EAGAIN || errno == EACCES) ? -EACCES : Errno();
}

int TestRange(int fd, bool fWrite, int64_t start, int64_t len) {
  struct flock fl = {};
  fl.l_type = fWrite ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(len);
  if (sys::fcntl(fd, F_OFD_GETLK, &fl) != 0) return Errno();
  return fl.l_type == F_UNLCK ? 0 : -EACCES;
}

int LockExclusive(int fd, bool fWait) {
  int rc;
  do {
    rc = sys::flock(fd, fWait ? LOCK_EX : LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : Errno();
}

}  // namespace win16::host
