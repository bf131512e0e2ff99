// groupfile - group files for the terminal tests, through the reader and
// writer of tests/support/group_file.h (written from the format's
// description, apart from the layer):
//   groupfile dump FILE                      name, show, items, slots, then one
//                                            line per item: title|command|icon|index|x,y
//   groupfile write FILE NAME TITLE=COMMAND ...
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "support/group_file.h"

using fendral::test::GroupFile;
using fendral::test::GroupItem;

int main(int argc, char **argv) {
  std::string mode = argc > 2 ? argv[1] : "";
  if (mode == "dump") {
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    GroupFile group;
    std::string why;
    if (!in || !fendral::test::ReadGroupFile(bytes.str(), group, why)) {
      std::cerr << argv[2] << ": " << (in ? why : "cannot read") << "\n";
      return 1;
    }
    std::cout << "name=" << group.name << "\nshow=" << group.nCmdShow << "\nitems=" << group.items.size()
              << "\nslots=" << group.cSlots << "\n";
    for (const GroupItem &item : group.items) {
      std::cout << "item=" << item.title << "|" << item.command << "|" << item.iconPath << "|" << item.iconIndex << "|"
                << item.x << "," << item.y << "\n";
    }
    return 0;
  }
  if (mode == "write" && argc > 3) {
    GroupFile group;
    group.name = argv[3];
    for (int i = 4; i < argc; ++i) {
      std::string arg = argv[i];
      GroupItem item;
      item.title = arg.substr(0, arg.find('='));
      item.command = arg.find('=') == std::string::npos ? arg : arg.substr(arg.find('=') + 1);
      item.x = int16_t(20 + 70 * (i - 4));
      item.y = 20;
      group.items.push_back(item);
    }
    std::ofstream(argv[2], std::ios::binary) << fendral::test::WriteGroupFile(group);
    return 0;
  }
  std::cerr << "usage: groupfile dump FILE | groupfile write FILE NAME TITLE=COMMAND ...\n";
  return 2;
}
