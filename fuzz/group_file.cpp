// Fuzz target for the group file reader: any bytes either are refused with
// a reason or read into a group that, written again, reads back the same
// and writes the same bytes once more.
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
  std::string_view bytes(reinterpret_cast<const char *>(data), size);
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
