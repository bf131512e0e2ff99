// Fuzzes implode with arbitrary data: the first byte picks the literal mode
// and the dictionary size, and the size of read_buf's deliveries; the rest is
// the input.  Our explode must give the input back exactly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "win16/dcl.h"

namespace {

struct Pipe {
  const uint8_t *data;
  std::size_t size;
  std::size_t delivery;
  std::vector<uint8_t> out;
};

unsigned int ReadProc(char *buf, unsigned int *size, void *param) {
  auto *pipe = static_cast<Pipe *>(param);
  std::size_t count = std::min({std::size_t{*size}, pipe->delivery, pipe->size});
  std::copy_n(pipe->data, count, buf);
  pipe->data += count;
  pipe->size -= count;
  return static_cast<unsigned int>(count);
}

void WriteProc(char *buf, unsigned int *size, void *param) {
  auto *pipe = static_cast<Pipe *>(param);
  pipe->out.insert(pipe->out.end(), buf, buf + *size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  unsigned mode = data[0] & 1 ? CMP_ASCII : CMP_BINARY;
  unsigned dictionary = 1024u << ((data[0] >> 1) % 3);
  std::size_t delivery = (data[0] >> 3) == 0 ? SIZE_MAX : (data[0] >> 3) * 97u;
  static std::vector<char> implodeWork(IMP_BUFFER_SIZE);
  static std::vector<char> explodeWork(EXP_BUFFER_SIZE);
  Pipe in{data + 1, size - 1, delivery, {}};
  if (implode(ReadProc, WriteProc, implodeWork.data(), &in, mode, dictionary) != CMP_NO_ERROR) std::abort();
  Pipe back{in.out.data(), in.out.size(), SIZE_MAX, {}};
  if (explode(ReadProc, WriteProc, explodeWork.data(), &back) != CMP_NO_ERROR) std::abort();
  if (back.out.size() != size - 1 || !std::equal(back.out.begin(), back.out.end(), data + 1)) std::abort();
  return 0;
}
