// DOS names.  A valid name has one to eight characters, optionally a dot and
// one to three more; the characters are letters, digits and the punctuation
// DOS allows.  Host names outside that set (long names, spaces, non-ASCII)
// are simply not seen by DOS.
#include "dos/names.h"

#include <algorithm>

namespace win16::dos {
namespace {

// The characters of DOS names: ASCII letters and digits, and the
// punctuation DOS allows.
constexpr std::array<bool, 256> kNameChars = [] {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[static_cast<size_t>(c)] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<size_t>(c)] = table[static_cast<size_t>(c + 'a' - 'A')] = true;
  for (const char *p = "!#$%&'()-@^_`{}~"; *p; ++p) table[static_cast<unsigned char>(*p)] = true;
  return table;
}();

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Splits "NAME.EXT" and checks both fields.  wildcard characters are allowed
// when fWildcards; fcb (when given) gets the FCB form of a name without them.
std::optional<std::string> Normalise(std::string_view text, bool fWildcards, Fcb *fcb = nullptr) {
  size_t dot = text.find('.');
  std::string_view name = text.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (name.empty() || name.size() > 8 || ext.size() > 3) return std::nullopt;
  char result[12];
  size_t length = 0;
  auto put = [&](std::string_view field, size_t at) {
    for (size_t i = 0; i < field.size(); ++i) {
      char c = field[i];
      if (!kNameChars[static_cast<unsigned char>(c)] && !(fWildcards && (c == '?' || c == '*'))) return false;
      result[length++] = Upper(c);
      if (fcb) (*fcb)[at + i] = result[length - 1];
    }
    return true;
  };
  if (fcb) fcb->fill(' ');
  if (!put(name, 0)) return std::nullopt;
  if (!ext.empty()) {
    result[length++] = '.';
    if (!put(ext, 8)) return std::nullopt;
  }
  return std::string(result, length);
}

}  // namespace

std::optional<std::string> DosNameOfHost(std::string_view hostName, Fcb *fcb) {
  // A host name must be exactly a DOS name: no trailing dot, no empty extension.
  if (hostName.empty() || hostName.back() == '.') return std::nullopt;
  return Normalise(hostName, false, fcb);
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
  // The name's field up to the first dot, then the extension's; '*' fills
  // the rest of its field with '?'.
  auto put = [&fcb](std::string_view field, size_t at, size_t length) {
    field = field.substr(0, length);
    size_t star = field.find('*');
    std::copy_n(field.begin(), std::min(star, field.size()), fcb.begin() + static_cast<long>(at));
    if (star != std::string_view::npos)
      std::fill(fcb.begin() + static_cast<long>(at + star), fcb.begin() + static_cast<long>(at + length), '?');
  };
  size_t dot = dosName.find('.');
  put(dosName.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) put(dosName.substr(dot + 1), 8, 3);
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

size_t DosPath::Length() const {
  size_t length = parts.empty() ? 3 : 2;
  for (const auto &part : parts) length += 1 + part.size();
  return length;
}

}  // namespace win16::dos
