// dos/find.h - directory searches (find first / find next).
//
// A search remembers its matches from the moment it began, as a list of
// entries in DOS order; the caller's block holds which search it is and how
// far it got, so a copied block goes on by itself and a search needs no
// closing.  The process keeps the last kMaxSearches searches.
#pragma once

#include <array>
#include <cstdint>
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
  static constexpr size_t kMaxSearches = 64;
  // Starts a search; 0 or a DOS error (DOSERR_NO_MORE_FILES when nothing matches).
  int First(Pc &pc, const char *mask, unsigned attrib, SearchState &state, Found &out);
  int Next(SearchState &state, Found &out);

 private:
  struct Search {
    uint32_t serial = 0;
    std::vector<Found> matches;
  };
  std::array<Search, kMaxSearches> searches_;
  uint32_t serial_ = 0;
  size_t nextSlot_ = 0;
};

}  // namespace win16::dos
