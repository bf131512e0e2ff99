// dos/pcini.h - pc.ini: finding it, making the default PC, reading it.
//
//   [drives]  letter = kind, host directory[, option=value ...]
//   [media]   letter = disk directory, disk directory, ...
//   [system]  windows = C:\WINDOWS, cwd = C:\FENDRAL, path = ..., screen, colors
//
// Kinds are fixed, removable and remote; the options are a disk's
// (capacity, cluster, writeprotect, label).  Relative host paths count from
// pc.ini's directory.  Lines that make no sense are skipped and noted, each
// with its line number, in the PC's notes (shown in one message box before
// the program's first window), as are a fixed drive's or a disk's missing
// host directory and a `cwd` or `windows` that does not exist; so is the
// making of the default PC.  What stops the PC loading at all (no pc.ini,
// none readable, no drive) goes to stderr.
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
  int line = 0;            // of the section's name, from 1
  std::vector<int> lines;  // of each value
};
// pStray, when given, gets the numbers of the lines that are neither a
// section, a key = value line, a comment nor blank.
std::vector<IniSection> ParseIni(std::string_view text, std::vector<int> *pStray = nullptr);

bool LoadPcIni(Pc &pc);

}  // namespace win16::dos
