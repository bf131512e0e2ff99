// Windows-1252: ASCII, the Latin-1 letters and signs in 0xA0-0xFF, and in
// 0x80-0x9F the euro sign, quotes, dashes and the letters Š Œ Ž š œ ž Ÿ.
// Upper case: A-Z, 0xC0-0xDE but the sign 0xD7, and 0x8A, 0x8C, 0x8E,
// 0x9F; lower case: a-z, 0xDF-0xFF but the sign 0xF7, and 0x9A, 0x9C,
// 0x9E, 0x83 (ƒ).  0xDF (ß) and 0x83 have no upper case.
#include "kernel/ansi.h"

namespace win16::ansi {

namespace {

unsigned char Byte(char ch) { return static_cast<unsigned char>(ch); }

// 0x80-0x9F; 0 where the code page has no character.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The letters of 0x80-0x9F with both cases: upper, lower.
constexpr unsigned char kPairs[][2] = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};

}  // namespace

bool IsUpper(char ch) {
  unsigned char c = Byte(ch);
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return true;
  for (const auto &pair : kPairs) {
    if (c == pair[0]) return true;
  }
  return false;
}

bool IsLower(char ch) {
  unsigned char c = Byte(ch);
  if ((c >= 'a' && c <= 'z') || (c >= 0xDF && c != 0xF7) || c == 0x83) return true;
  for (const auto &pair : kPairs) {
    if (c == pair[1]) return true;
  }
  return false;
}

char ToUpper(char ch) {
  unsigned char c = Byte(ch);
  for (const auto &pair : kPairs) {
    if (c == pair[1]) return static_cast<char>(pair[0]);
  }
  bool hasUpper = (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
  return hasUpper ? static_cast<char>(c - 0x20) : ch;
}

char ToLower(char ch) {
  unsigned char c = Byte(ch);
  for (const auto &pair : kPairs) {
    if (c == pair[0]) return static_cast<char>(pair[1]);
  }
  bool hasLower = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
  return hasLower ? static_cast<char>(c + 0x20) : ch;
}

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

char32_t ToUnicode(char ch) {
  unsigned char c = Byte(ch);
  return c >= 0x80 && c < 0xA0 ? char32_t(kHigh[c - 0x80]) : char32_t(c);
}

char FromUnicode(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (unsigned i = 0; i < 32; ++i) {
    if (kHigh[i] != 0 && char32_t(kHigh[i]) == code) return static_cast<char>(0x80 + i);
  }
  return '?';
}

std::string ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    char32_t code = ToUnicode(ch);
    if (code == 0 && ch != '\0') code = 0xFFFD;
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

std::string FromUtf8(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = Byte(text[i]);
    if (lead < 0x80) {
      out.push_back(text[i++]);
      continue;
    }
    size_t n = Utf8Length(lead);
    char32_t code = n == 2 ? lead & 0x1F : n == 3 ? lead & 0x0F : lead & 0x07;
    size_t got = 1;
    while (got < n && i + got < text.size() && (Byte(text[i + got]) & 0xC0) == 0x80) {
      code = (code << 6) | (Byte(text[i + got]) & 0x3F);
      ++got;
    }
    // Overlong forms, surrogates and the end of the range stand for nothing.
    bool fWhole = n > 1 && got == n && !(n == 3 && code < 0x800) && !(n == 4 && (code < 0x10000 || code > 0x10FFFF)) &&
                  !(code >= 0xD800 && code <= 0xDFFF);
    out.push_back(fWhole ? FromUnicode(code) : '?');
    i += got;
  }
  return out;
}

}  // namespace win16::ansi
