// Fuzz target for the group file reader: any bytes either are refused with
// a reason or read into a group that, written again, reads back the same
// and writes the same bytes once more.  The first byte of an input chooses
// whether its checksum is made to match.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/progman_grp.h"

namespace {

using win16::shell::ProgmanGroup;
using win16::shell::ProgmanItem;

void Check(bool ok) {
  if (!ok) {
    abort();
  }
}

bool SameItem(const ProgmanItem &a, const ProgmanItem &b) {
  return a.command == b.command && a.title == b.title && a.icon == b.icon && a.iconIndex == b.iconIndex &&
         a.x == b.x && a.y == b.y && a.directory == b.directory && a.hotkey == b.hotkey &&
         a.fMinimized == b.fMinimized && a.image.header == b.image.header && a.image.andPlane == b.image.andPlane &&
         a.image.xorPlane == b.image.xorPlane && a.otherTags.size() == b.otherTags.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The first byte says whether the checksum is made to match, so that most
  // inputs reach the tables behind it.
  if (size == 0) {
    return 0;
  }
  std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
  if (data[0] % 4 != 0 && bytes.size() >= 6) {
    bytes[4] = bytes[5] = '\0';
    uint32_t sum = 0;
    for (size_t at = 0; at < bytes.size(); at += 2) {
      sum += uint8_t(bytes[at]) | (at + 1 < bytes.size() ? uint8_t(bytes[at + 1]) << 8 : 0);
    }
    uint16_t check = uint16_t(0x10000 - (sum & 0xFFFF));
    bytes[4] = char(check & 0xFF);
    bytes[5] = char(check >> 8);
  }
  ProgmanGroup group;
  std::string error;
  if (!win16::shell::ParseGroupFile(bytes, group, error)) {
    Check(!error.empty());
    return 0;
  }
  std::string written = win16::shell::FormatGroupFile(group);
  if (written.empty()) {
    return 0;  // too big to write: refused, never cut
  }
  ProgmanGroup again;
  Check(win16::shell::ParseGroupFile(written, again, error));
  Check(again.name == group.name && again.show == group.show && again.items.size() == group.items.size());
  for (size_t i = 0; i < group.items.size(); ++i) {
    Check(SameItem(again.items[i], group.items[i]));
  }
  Check(win16::shell::FormatGroupFile(again) == written);
  return 0;
}
