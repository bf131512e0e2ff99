// kernel/ansi.h - the Windows ANSI character set (ISO 8859-1 letters): case
// conversion and case-blind comparison and hashing, shared by the string
// calls, atoms and profiles.
#pragma once

#include <cstddef>
#include <string_view>

namespace win16::ansi {

char ToUpper(char ch);
char ToLower(char ch);
bool IsUpper(char ch);
bool IsLower(char ch);

// Compares by the upper-case form of each character (unsigned): <0, 0, >0.
int CompareFolded(std::string_view a, std::string_view b);

// Case-blind hash and equality for unordered containers keyed by names.
struct FoldedHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const;
};
struct FoldedEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

}  // namespace win16::ansi
