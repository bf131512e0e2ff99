// dos/names.h - DOS file names: 8.3 names, their FCB form, masks and paths.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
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
