// DOS names.  A valid name has one to eight characters, optionally a dot and
// one to three more; the characters are letters, digits and the punctuation
// DOS allows.  Host names outside that set (long names, spaces, non-ASCII)
// are simply not seen by DOS.
#include "dos/names.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace win16::dos {
namespace {

bool IsNameChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (std::isalnum(u)) return true;
  return u < 0x80 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != '\0';
}

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Splits "NAME.EXT" and checks both fields.  wildcard characters are allowed
// when fWildcards.
std::optional<std::string> Normalise(std::string_view text, bool fWildcards) {
  size_t dot = text.find('.');
  std::string_view name = text.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  auto valid = [fWildcards](std::string_view field, size_t maxLen) {
    if (field.size() > maxLen) return false;
    return std::all_of(field.begin(), field.end(),
                       [fWildcards](char c) { return IsNameChar(c) || (fWildcards && (c == '?' || c == '*')); });
  };
  if (name.empty() || !valid(name, 8) || !valid(ext, 3)) return std::nullopt;
  std::string result;
  for (char c : name) result += Upper(c);
  if (!ext.empty()) {
    result += '.';
    for (char c : ext) result += Upper(c);
  }
  return result;
}

}  // namespace

std::optional<std::string> DosNameOfHost(std::string_view hostName) {
  // A host name must be exactly a DOS name: no trailing dot, no empty extension.
  if (hostName.empty() || hostName.back() == '.') return std::nullopt;
  return Normalise(hostName, false);
}

std::optional<std::string> ParseDosName(std::string_view component, bool fWildcards) {
  // DOS drops one trailing dot: "FOO." is "FOO".
  if (component.size() > 1 && component.back() == '.' && component.find('.') == component.size() - 1)
    component.remove_suffix(1);
  if (component == "." || component == "..") return std::nullopt;
  return Normalise(component, fWildcards);
}

Fcb ToFcb(std::string_view dosName) {
  Fcb fcb;
  fcb.fill(' ');
  size_t dot = dosName.find('.');
  std::string_view name = dosName.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : dosName.substr(dot + 1);
  auto fill = [&fcb](std::string_view field, size_t at, size_t len) {
    for (size_t i = 0; i < len && i < field.size(); ++i) {
      if (field[i] == '*') {
        std::fill(fcb.begin() + static_cast<long>(at + i), fcb.begin() + static_cast<long>(at + len), '?');
        return;
      }
      fcb[at + i] = field[i];
    }
  };
  fill(name, 0, 8);
  fill(ext, 8, 3);
  return fcb;
}

bool MatchesMask(const Fcb &mask, const Fcb &name) {
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] != '?' && mask[i] != name[i]) return false;
  }
  return true;
}

std::string DosPath::Text() const {
  std::string text = {static_cast<char>('A' + nDrive), ':'};
  if (parts.empty()) return text + "\\";
  for (const auto &part : parts) text += "\\" + part;
  return text;
}

}  // namespace win16::dos
