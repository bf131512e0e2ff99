// host/ascii.h - case-blind comparison of ASCII text, as the C library's
// strcasecmp and strncasecmp do in the C locale (letters compared by their
// lower-case form, other bytes as they are).  It sits at the bottom of the
// layers so that every layer can use it without a system header.
#pragma once

#include <cstddef>

namespace win16::ascii {

constexpr unsigned char Lower(unsigned char ch) { return ch >= 'A' && ch <= 'Z' ? ch + ('a' - 'A') : ch; }

// <0, 0, >0 as a sorts before, with or after b; at most n characters.
inline int CompareNoCase(const char *a, const char *b, size_t n = size_t(-1)) {
  for (size_t i = 0; i < n; ++i) {
    int d = Lower(static_cast<unsigned char>(a[i])) - Lower(static_cast<unsigned char>(b[i]));
    if (d != 0 || a[i] == '\0') return d;
  }
  return 0;
}

inline bool EqualNoCase(const char *a, const char *b) { return CompareNoCase(a, b) == 0; }

}  // namespace win16::ascii
