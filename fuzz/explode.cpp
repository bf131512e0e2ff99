// Fuzzes explode with arbitrary streams.  The first byte of an input sets the
// size of read_buf's deliveries (0: as much as is asked for); the rest is the
// stream.  Every delivery and every piece of output must lie inside the work
// area, and the result must be one of those an honest read_buf can get.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "win16/dcl.h"

namespace {

struct Feed {
  const uint8_t *data;
  std::size_t size;
  std::size_t delivery;
  const char *work;
  unsigned checksum;

  void CheckInside(const char *buf, std::size_t count) const {
    if (buf < work || buf + count > work + EXP_BUFFER_SIZE) {
      std::abort();
    }
  }
};

unsigned int ReadProc(char *buf, unsigned int *size, void *param) {
  auto *feed = static_cast<Feed *>(param);
  feed->CheckInside(buf, *size);
  std::size_t count = std::min({std::size_t{*size}, feed->delivery, feed->size});
  std::copy_n(feed->data, count, buf);
  feed->data += count;
  feed->size -= count;
  return static_cast<unsigned int>(count);
}

void WriteProc(char *buf, unsigned int *size, void *param) {
  auto *feed = static_cast<Feed *>(param);
  feed->CheckInside(buf, *size);
  for (unsigned int i = 0; i < *size; ++i) {
    feed->checksum = feed->checksum * 31 + static_cast<unsigned char>(buf[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  std::vector<char> work(EXP_BUFFER_SIZE);
  Feed feed{data + 1, size - 1, data[0] != 0 ? data[0] : SIZE_MAX, work.data(), 0};
  if (explode(ReadProc, WriteProc, work.data(), &feed) > CMP_BAD_DATA) {
    std::abort();
  }
  return 0;
}
