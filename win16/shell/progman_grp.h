// shell/progman_grp.h - Windows 3.1 group files (NAME.GRP): a header
// "PMCC" with a checksum, the group's name and window, a table of items
// (title, command line, icon path and index, position, the icon's data),
// and after cbGroup the tags (working directory, hot key, run minimised).
// PROGMAN-FORMAT.md gives every field.
#pragma once

#include <string>
#include <string_view>

#include "shell/progman_groups.h"

namespace win16::shell {

// The largest group file: cbGroup and every offset are 16-bit.
constexpr size_t kMaxGroupFileBytes = 0xFFFF;

// Reads a group file's bytes into group (its name, window and items; key
// and file are left as they are).  false, with what is wrong in error,
// when they are not a whole, sound group file.
bool ParseGroupFile(std::string_view bytes, ProgmanGroup &group, std::string &error);

// The icon an item the stand-in adds gets: 32 by 32, one plane of one bit.
ProgmanIcon StandInIcon();

// The group file's bytes; "" when the group does not fit in one.  Each
// item's icon is written as the item has it (none when it has none).
std::string FormatGroupFile(const ProgmanGroup &group);

}  // namespace win16::shell
