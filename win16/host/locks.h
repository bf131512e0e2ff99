// host/locks.h - locks on files: open-file-description locks on byte
// ranges, and a whole file's advisory lock.
#pragma once

#include <cstdint>

namespace win16::host {

// Takes an open-file-description lock on len bytes from start, exclusive
// (fWrite) or shared; -EACCES when another description holds one that
// conflicts, or an errno.
int LockRange(int fd, bool fWrite, int64_t start, int64_t len);
// -EACCES when a lock of another description conflicts with such a lock.
// An open file description's probe sees every lock but its own: the
// classic locks of any process and the OFD locks of every other
// description, which is all a description opened for the asking can meet.
int TestRange(int fd, bool fWrite, int64_t start, int64_t len);

// An exclusive advisory lock on the whole file, waited for (or, without
// fWait, -EWOULDBLOCK when another holds it).
int LockExclusive(int fd, bool fWait = true);

}  // namespace win16::host
