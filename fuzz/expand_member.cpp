// Fuzz target for the member side of the expansion.  The first byte chooses
// the case (bit 0: a split member, its second piece on disk 2; bit 1: that
// piece is newer than the first; bit 2: disk 2's record names another start
// disk); the next two bytes, for a split member, the length of the first
// piece; the rest is the member.  The member counts as compressed exactly
// when it opens with the signature; a compressed one is expanded to D:
// through ExpandMember, whose read buffer is refilled from the member
// however explode asks for input, and which asks for disk 2 in the middle
// of a split member (the user here puts it in and answers).
//
// A member reported as updated must hold exactly what the stream decodes to
// (decoded here by explode straight from the input); any other ends with no
// destination file.  A newer second piece has its record dropped from disk
// 2's control file.
#include <sys/stat.h>
#include <utime.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "answering_user.h"
#include "engine/engine.h"
#include "expand/expand.h"
#include "scratch_pc.h"
#include "transfer/transfer.h"
#include "user/dialog.h"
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

void SetHostTime(const ScratchPc &pc, const std::string &rel, time_t when) {
  struct utimbuf times = {when, when};
  utime(pc.Host(rel).c_str(), &times);
}

constexpr time_t kFirstPieceTime = 1009886400;  // 1/1/2002 12:00 UTC

ScratchPc &Pc() {
  static ScratchPc &pc = []() -> ScratchPc & {
    ScratchPc &made = ScratchPc::Make("A = removable, slots/a\nC = fixed, c\nD = fixed, d\n",
                                      {"c/WINDOWS", "d/OUT", "disks/1/DATA", "disks/2/DATA"});
    made.Write("disks/1/~TARVEL~.001", "[disk.set]\r\nNEXTDISK=YES\r\n[split.file]\r\n\\DATA\\M.DAT=1 2\r\n");
    return made;
  }();
  return pc;
}

bool fAskedForDisk2;

// Asked for disk 2, the user puts it in.
AnsweringUser &User() {
  static AnsweringUser user([] {
    char szText[128] = "";
    GetDlgItemText(GetActiveWindow(), win16::user::kMessageBoxTextId, szText, sizeof szText);
    if (std::strncmp(szText, "Please insert disk #2 ", 22) == 0) {
      fAskedForDisk2 = true;
      Pc().Insert("a", "disks/2");
    }
  });
  return user;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ScratchPc &pc = Pc();
  AnsweringUser &user = User();
  if (size < 3) return 0;
  const bool fSplit = (data[0] & 1) != 0, fNewer = (data[0] & 2) != 0, fOtherStart = (data[0] & 4) != 0;
  const std::string_view member(reinterpret_cast<const char *>(data + 3), size - 3);
  const size_t cbFirst = fSplit ? std::min<size_t>(member.size(), data[1] | size_t(data[2]) << 8) : member.size();

  pc.Insert("a", "disks/1");
  pc.Write("disks/1/DATA/M.DAT", member.substr(0, cbFirst));
  SetHostTime(pc, "disks/1/DATA/M.DAT", kFirstPieceTime);
  const std::string control2 = std::string("[split.file]\r\n\\DATA\\M.DAT=") + (fOtherStart ? "3" : "1") + " 0\r\n";
  pc.Write("disks/2/~TARVEL~.002", control2);
  pc.Write("disks/2/DATA/M.DAT", member.substr(cbFirst));
  SetHostTime(pc, "disks/2/DATA/M.DAT", kFirstPieceTime + (fNewer ? 3600 : 0));
  pc.Remove("d/OUT/M.DAT");
  fAbort = FALSE;
  fOutOfSpace = FALSE;
  user.Reset();
  fAskedForDisk2 = false;

  bool fSigned =
      member.size() >= MEMBER_SIGNATURE_SIZE && std::memcmp(member.data(), MemberSignature, MEMBER_SIGNATURE_SIZE) == 0;
  Check(IsCompressedMember("A:\\DATA\\M.DAT") == (fSigned && cbFirst >= MEMBER_SIGNATURE_SIZE ? 1 : 0));
  if (!fSigned || cbFirst < MEMBER_SIGNATURE_SIZE) return 0;

  Check(LoadSplitTable('A') == 1);
  int nDiskAfter = ExpandMember("A:\\DATA\\M.DAT", "D:\\OUT\\M.DAT", _A_ARCH, 0, fSplit);
  bool fExists = false;
  std::string written = HostText(pc, "d/OUT/M.DAT", &fExists);
  std::string expected;
  bool fDecodes = Decode(member.substr(MEMBER_SIGNATURE_SIZE), &expected);

  if (!fAskedForDisk2) {
    // The member ended on disk 1: what explode read there decides.
    Check(nDiskAfter == 1);
    Check(ExpandMemberUpdated() == fDecodes && fExists == fDecodes);
    if (fDecodes) Check(written == expected);
    return 0;
  }
  // The member went on on disk 2, which is in the drive now.
  Check(fSplit && nDiskAfter == 2);
  Check(fExists == ExpandMemberUpdated());
  if (fOtherStart || fNewer) {
    Check(!fExists);
  } else {
    Check(fExists == fDecodes);
  }
  if (fExists) Check(written == expected);
  if (fNewer && !fOtherStart) {
    bool fControl = false;
    Check(HostText(pc, "disks/2/~TARVEL~.002", &fControl).find("M.DAT") == std::string::npos);
  }
  return 0;
}
