// dos/find.h - directory searches (find first / find next).
//
// As in DOS, the whole state of a search lives in the caller's block: the
// drive, what is searched (the directory, the mask and the attributes, as a
// number this process gives each such search), and the last entry returned.
// A search for one name (no wildcards) keeps the name and the attributes in
// the block itself, so that every such search of a directory shares the
// directory's number: the entry it returns is that name.
// So searches need no closing, any number of them may run at once, and a
// copied block goes on by itself.  The listing is re-read (from the cache) on
// every call, so a search sees the directory as it is, and it goes on after
// the last name it returned: entries deleted or created during a walk make it
// neither skip nor repeat one.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dos/listing.h"
#include "dos/names.h"

namespace win16::dos {

class Pc;
class Drive;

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
  struct Where {
    int nDrive = 0;
    std::string rel;  // the host directory beneath the drive's root
    Fcb mask{};       // all zero for a search of one name, which the block holds
    unsigned attrib = 0;
    auto operator<=>(const Where &) const = default;
  };
  uint32_t IdOf(const Where &where);
  // Next, once the drive has been accessed and the directory listed.
  int Continue(Drive &drive, const Listing &listing, SearchState &state, Found &out);

  static constexpr size_t kMaxSearches = 1 << 20;
  std::map<Where, uint32_t> ids_;
  std::vector<Where> searched_;
  uint32_t lastId_ = 0;  // the search asked for last, as often the next
};

}  // namespace win16::dos
