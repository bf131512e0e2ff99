// kernel/ansi.h - the Windows ANSI character set, Windows-1252: case
// conversion and case-blind comparison and hashing, shared by the string
// calls, atoms and profiles, and the one conversion between it and UTF-8
// (desktop entries, the terminal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// The Unicode character of an ANSI byte; 0 for the five bytes that stand
// for none (0x81, 0x8D, 0x8F, 0x90, 0x9D).
char32_t ToUnicode(char ch);
// The ANSI byte of a Unicode character, '?' when the set has none.
char FromUnicode(char32_t code);

// ANSI text as UTF-8; a byte that stands for no character becomes U+FFFD.
std::string ToUtf8(std::string_view text);
// UTF-8 text as ANSI: each character the set lacks, and each byte that
// does not belong to a well-formed sequence, becomes '?'.
std::string FromUtf8(std::string_view text);
// How many bytes the UTF-8 sequence that lead opens has (1 for a byte
// that opens none).
size_t Utf8Length(unsigned char lead);

}  // namespace win16::ansi
