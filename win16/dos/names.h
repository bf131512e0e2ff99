// dos/names.h - DOS file names: 8.3 names, their FCB form, masks and paths.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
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
// when the host name is not a valid 8.3 name in any case; its FCB form goes
// to fcb when one is given.
std::optional<std::string> DosNameOfHost(std::string_view hostName, Fcb *fcb = nullptr);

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
    uint64_t headA = Head(a), headB = Head(b);
    return headA != headB ? headA < headB : Tail(a) < Tail(b);
  }
  // The first 8 characters and the last 3 as big-endian numbers that order
  // as the characters do.
  static uint64_t Head(const Fcb &fcb) {
    uint64_t value;
    std::memcpy(&value, fcb.data(), sizeof value);
    if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
    return value ^ (kSigned ? 0x8080808080808080ull : 0);
  }
  static uint32_t Tail(const Fcb &fcb) {
    auto at = [&fcb](size_t i) {
      return static_cast<uint32_t>(static_cast<unsigned char>(fcb[i]) ^ (kSigned ? 0x80 : 0));
    };
    return at(8) << 16 | at(9) << 8 | at(10);
  }
  static constexpr bool kSigned = std::is_signed_v<char>;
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
