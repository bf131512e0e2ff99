// The ANSI character set's letters: A-Z and a-z, and in the upper half the
// Latin-1 letters 0xC0-0xDE (upper case, except the sign 0xD7) and 0xDF-0xFF
// (lower case, except the sign 0xF7).  0xDF and 0xFF have no upper case.
#include "kernel/ansi.h"

namespace win16::ansi {

namespace {

unsigned char Byte(char ch) { return static_cast<unsigned char>(ch); }

}  // namespace

bool IsUpper(char ch) {
  unsigned char c = Byte(ch);
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

bool IsLower(char ch) {
  unsigned char c = Byte(ch);
  return (c >= 'a' && c <= 'z') || (c >= 0xDF && c != 0xF7);
}

char ToUpper(char ch) {
  unsigned char c = Byte(ch);
  bool hasUpper = (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
  return hasUpper ? static_cast<char>(c - 0x20) : ch;
}

char ToLower(char ch) { return IsUpper(ch) ? static_cast<char>(Byte(ch) + 0x20) : ch; }

int CompareFolded(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int d = Byte(ToUpper(a[i])) - Byte(ToUpper(b[i]));
    if (d != 0) {
      return d;
    }
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

size_t FoldedHash::operator()(std::string_view s) const {
  // FNV-1a over the upper-case form.
  size_t h = 1469598103934665603ull;
  for (char ch : s) {
    h = (h ^ Byte(ToUpper(ch))) * 1099511628211ull;
  }
  return h;
}

bool FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && ToUpper(a[i]) != ToUpper(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace win16::ansi
