// compressed.h - compressed members for the tests, made by libstorm's
// implode (an encoder independent of our explode).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "expand/expand.h"
#include "win16/dcl.h"

extern "C" unsigned int implode(unsigned int (*read_buf)(char *buf, unsigned int *size, void *param),
                                void (*write_buf)(char *buf, unsigned int *size, void *param), char *work_buf,
                                void *param, unsigned int *type, unsigned int *dsize);

namespace fendral::test {

// The stream that libstorm's implode makes of data.
inline std::string Implode(const std::string &data, unsigned mode, unsigned dictionary) {
  struct Io {
    const std::string &in;
    size_t read;
    std::string out;
  } io{data, 0, {}};
  auto readProc = [](char *buf, unsigned int *size, void *param) -> unsigned int {
    auto *self = static_cast<Io *>(param);
    size_t count = std::min<size_t>(*size, self->in.size() - self->read);
    std::copy_n(self->in.data() + self->read, count, buf);
    self->read += count;
    return static_cast<unsigned int>(count);
  };
  auto writeProc = [](char *buf, unsigned int *size, void *param) { static_cast<Io *>(param)->out.append(buf, *size); };
  // The kit asks for 36,312 bytes; libstorm's writes a little past them.
  std::vector<char> work(65536);
  unsigned int type = mode;
  unsigned int dsize = dictionary;
  EXPECT_EQ(implode(readProc, writeProc, work.data(), &io, &type, &dsize), 0u);
  return io.out;
}

// A compressed member of data: the signature, then the stream.
inline std::string Compressed(const std::string &data, unsigned mode = CMP_BINARY, unsigned dictionary = 1024) {
  return std::string(reinterpret_cast<const char *>(MemberSignature), MEMBER_SIGNATURE_SIZE) +
         Implode(data, mode, dictionary);
}

}  // namespace fendral::test
