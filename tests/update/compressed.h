// compressed.h - compressed members for the tests, made by libstorm's
// implode (an encoder independent of our explode).
#pragma once

#include <string>

#include "expand/expand.h"
#include "samples.h"
#include "win16/dcl.h"

namespace fendral::test {

// The stream that libstorm's implode makes of data.
inline std::string Implode(const std::string &data, unsigned mode, unsigned dictionary) {
  Bytes stream = ::Implode(Bytes(data.begin(), data.end()), mode, dictionary);
  return std::string(stream.begin(), stream.end());
}

// A compressed member of data: the signature, then the stream.
inline std::string Compressed(const std::string &data, unsigned mode = CMP_BINARY, unsigned dictionary = 1024) {
  return std::string(reinterpret_cast<const char *>(MemberSignature), MEMBER_SIGNATURE_SIZE) +
         Implode(data, mode, dictionary);
}

}  // namespace fendral::test
