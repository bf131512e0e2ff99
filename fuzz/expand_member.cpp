// Fuzz target for the member side of the expansion: the input is a member
// file on the transfer disk in A:.  It counts as compressed exactly when it
// opens with the signature; a compressed one is expanded to D: through
// ExpandMember, whose read buffer is refilled from the member however
// explode asks for input.  A member reported as updated must hold exactly
// what the stream decodes to (decoded here by explode straight from the
// input); any other ends with no destination file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "expand/expand.h"
#include "scratch_pc.h"
#include "transfer/transfer.h"
#include "win16/dcl.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

struct Stream {
  std::string_view in;
  std::string out;
};

unsigned int ReadStream(char *buf, unsigned int *size, void *param) {
  auto *stream = static_cast<Stream *>(param);
  size_t count = std::min<size_t>(*size, stream->in.size());
  std::memcpy(buf, stream->in.data(), count);
  stream->in.remove_prefix(count);
  return static_cast<unsigned int>(count);
}

void WriteStream(char *buf, unsigned int *size, void *param) { static_cast<Stream *>(param)->out.append(buf, *size); }

// What the stream decodes to; nothing when it is damaged.
bool Decode(std::string_view stream, std::string *pOut) {
  std::vector<char> work(EXP_BUFFER_SIZE);
  Stream s{stream, {}};
  if (explode(ReadStream, WriteStream, work.data(), &s) != CMP_NO_ERROR) return false;
  *pOut = std::move(s.out);
  return true;
}

std::string HostText(const ScratchPc &pc, const std::string &rel, bool *pExists) {
  std::string text;
  FILE *f = std::fopen(pc.Host(rel).c_str(), "rb");
  *pExists = f != nullptr;
  if (f != nullptr) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static ScratchPc &pc = []() -> ScratchPc & {
    ScratchPc &made = ScratchPc::Make("A = removable, slots/a\nC = fixed, c\nD = fixed, d\n",
                                      {"c/WINDOWS", "d/OUT", "disks/1/DATA"});
    made.Insert("a", "disks/1");
    made.Write("disks/1/~TARVEL~.001", "[disk.set]\r\n");
    return made;
  }();
  const std::string_view member(reinterpret_cast<const char *>(data), size);
  pc.Write("disks/1/DATA/M.DAT", member);
  pc.Remove("d/OUT/M.DAT");
  fAbort = FALSE;
  fOutOfSpace = FALSE;

  bool fSigned = size >= MEMBER_SIGNATURE_SIZE && std::memcmp(data, MemberSignature, MEMBER_SIGNATURE_SIZE) == 0;
  Check(IsCompressedMember("A:\\DATA\\M.DAT") == (fSigned ? 1 : 0));
  if (!fSigned) return 0;

  int nDiskAfter = ExpandMember("A:\\DATA\\M.DAT", "D:\\OUT\\M.DAT", _A_ARCH, 0, FALSE);
  Check(nDiskAfter == 1);
  bool fExists = false;
  std::string written = HostText(pc, "d/OUT/M.DAT", &fExists);
  std::string expected;
  bool fDecodes = Decode(member.substr(MEMBER_SIGNATURE_SIZE), &expected);
  Check(ExpandMemberUpdated() == fDecodes);
  Check(fExists == fDecodes);
  if (fDecodes) Check(written == expected);
  return 0;
}
