// dos/pcini.h - pc.ini: finding it, making the default PC, reading it.
//
//   [drives]  letter = kind, host directory[, option=value ...]
//   [media]   letter = disk directory, disk directory, ...
//   [system]  windows = C:\WINDOWS, cwd = C:\FENDRAL, path = ..., screen, colors
//
// Kinds are fixed, removable and remote; the options are a disk's
// (capacity, cluster, writeprotect, label).  Relative host paths count from
// pc.ini's directory.  Lines that make no sense are reported on stderr and
// skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win16::dos {

class Pc;

// A small reader of INI text: sections and their key = value lines, in
// order.  Names keep their case; callers compare them without it.
struct IniSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> values;
};
std::vector<IniSection> ParseIni(std::string_view text);

bool LoadPcIni(Pc &pc);

}  // namespace win16::dos
