// dos/find.h - directory searches (find first / find next).
//
// As in DOS, the whole state of a search lives in the caller's block: the
// drive, the mask, the attributes, the directory (as a number this process
// gives each directory it searched) and the position in the directory's
// listing.  So searches need no closing, any number of them may run at once,
// and a copied block goes on by itself.  The listing is re-read (from the
// cache) on every call, so a search sees the directory as it is.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dos/listing.h"

namespace win16::dos {

class Pc;

struct Found {
  unsigned attrib = 0;
  unsigned time = 0;
  unsigned date = 0;
  uint32_t size = 0;
  std::string name;  // "NAME.EXT"
};

using SearchState = std::array<char, 21>;

class SearchTable {
 public:
  // Starts a search; 0 or a DOS error (DOSERR_NO_MORE_FILES when nothing matches).
  int First(Pc &pc, const char *mask, unsigned attrib, SearchState &state, Found &out);
  int Next(Pc &pc, SearchState &state, Found &out);

 private:
  using Dir = std::pair<int, std::string>;  // drive, host directory beneath its root
  uint32_t IdOf(const Dir &dir);

  static constexpr size_t kMaxDirs = 1 << 20;
  std::map<Dir, uint32_t> ids_;
  std::vector<Dir> dirs_;
};

}  // namespace win16::dos
