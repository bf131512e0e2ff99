// support/group_file.h - Windows 3.1 group files (.GRP) for tests, read and
// written from the format's public description alone, apart from the
// layer's own code, so that each checks the other.
//
//   GroupFile g{.name = "Main", .items = {{.title = "Clock", .command = "CLOCK.EXE"}}};
//   std::string bytes = WriteGroupFile(g);   // checksum, cbGroup, tags
//   GroupFile back; std::string why;
//   ReadGroupFile(bytes, back, why);
//
// The writer lays the file out unlike the layer does: every item record
// first, then the icons, then one pool of strings with the group's name
// last, an empty place in the item table when asked, and the tags.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fendral::test {

struct GroupItem {
  std::string title;
  std::string command;
  std::string iconPath;
  uint16_t iconIndex = 0;
  int16_t x = 0;
  int16_t y = 0;
  std::string workDir;      // tag 0x8101
  bool fMinimized = false;  // tag 0x8103
  uint16_t cbAnd = 128;     // the sizes of the icon's masks it writes
  uint16_t cbXor = 128;
};

struct GroupFile {
  std::string name;
  uint16_t nCmdShow = 1;
  std::vector<GroupItem> items;
  bool fEmptySlot = false;  // write an empty place before the last item
  // What a read found besides.
  uint16_t cSlots = 0;
  uint16_t cbGroup = 0;
  size_t cbFile = 0;
};

std::string WriteGroupFile(const GroupFile &group);
// false, with the reason, for bytes that are not a sound group file.
bool ReadGroupFile(std::string_view bytes, GroupFile &group, std::string &why);

}  // namespace fendral::test
