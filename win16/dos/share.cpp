#include "dos/share.h"

#include <cstdint>

#include "host/host.h"

namespace win16::dos {
namespace {

// The lock marking "open for writing" sits far beyond any data.
constexpr int64_t kWriterMarker = INT64_MAX - 1;

}  // namespace

int LockForWriting(int fd) { return host::LockRange(fd, true, kWriterMarker, 1); }

int CheckNoWriter(int fd) { return host::TestRange(fd, false, kWriterMarker, 1); }

int CheckNoDataLocks(int fd, bool fWrite) { return host::TestRange(fd, fWrite, 0, kWriterMarker); }

int CheckNoLocksAgainstReading(int fd) { return host::TestRange(fd, false, 0, kWriterMarker + 1); }

}  // namespace win16::dos
