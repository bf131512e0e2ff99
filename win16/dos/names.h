// dos/names.h - DOS file names: 8.3 names, their FCB form, masks and paths.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace win16::dos {

// A name in FCB form: 8 characters of name and 3 of extension, padded with
// blanks.  Masks use '?' for any character (a blank included); '*' fills the
// rest of its field with '?'.
using Fcb = std::array<char, 11>;

// The DOS name of a host entry ("readme.txt" -> "README.TXT"), or nothing
// when the host name is not a valid 8.3 name in any case.
std::optional<std::string> DosNameOfHost(std::string_view hostName);

// Parses one component of a DOS path into its upper-case DOS name ("foo." ->
// "FOO").  With fWildcards, '?' and '*' are allowed.  Nothing when it is not
// an 8.3 name.
std::optional<std::string> ParseDosName(std::string_view component, bool fWildcards);

Fcb ToFcb(std::string_view dosName);
bool MatchesMask(const Fcb &mask, const Fcb &name);

// Names in FCB form in std::array's order (character by character), told
// by two integer compares.
struct FcbLess {
  bool operator()(const Fcb &a, const Fcb &b) const {
    uint64_t headA = Bytes(a, 0, 8), headB = Bytes(b, 0, 8);
    return headA != headB ? headA < headB : Bytes(a, 8, 3) < Bytes(b, 8, 3);
  }
  // count characters from at as a big-endian number that orders as they do.
  static constexpr uint64_t Bytes(const Fcb &fcb, size_t at, size_t count) {
    constexpr unsigned kSign = std::is_signed_v<char> ? 0x80u : 0u;
    uint64_t value = 0;
    for (size_t i = at; i < at + count; ++i) value = value << 8 | (static_cast<unsigned char>(fcb[i]) ^ kSign);
    return value;
  }
};

// The longest DOS path a call takes, and the longest directory part
// ("\A\B", without the drive) that DOS keeps as a current directory.
inline constexpr size_t kMaxPath = 79;
inline constexpr size_t kMaxDirPath = 64;

// A DOS path split into its parts, without "." and ".." and relative to the
// root of its drive.
struct DosPath {
  int nDrive = 0;                  // 0 = A:
  std::vector<std::string> parts;  // upper-case DOS names
  bool fTrailingSeparator = false;
  // "X:\A\B" (the root is "X:\").
  std::string Text() const;
  // The length of Text().
  size_t Length() const;
};

}  // namespace win16::dos
