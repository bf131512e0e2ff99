// wsprintf and its relatives.  Output is written through a bounded writer:
// a text longer than the buffer is cut and always terminated.
#include <cstring>

#include "win16/kernel.h"

namespace {

class BoundedWriter {
 public:
  // One character is held back for the terminator that Finish writes, so cchMax must be at least
  // 1; with 0 the capacity would wrap to a huge number.
  BoundedWriter(char *out, size_t cchMax) : out_(out), cap_(cchMax - 1) {}
  bool Full() const { return len_ >= cap_; }
  void Put(char ch) {
    if (!Full()) {
      out_[len_++] = ch;
    }
  }
  void Put(const char *s, size_t n) {
    for (size_t i = 0; i < n && !Full(); ++i) {
      out_[len_++] = s[i];
    }
  }
  void Repeat(char ch, size_t n) {
    for (size_t i = 0; i < n && !Full(); ++i) {
      out_[len_++] = ch;
    }
  }
  int Finish() {
    out_[len_] = '\0';
    return static_cast<int>(len_);
  }

 private:
  char *out_;
  size_t cap_;
  size_t len_ = 0;
};

// One conversion of the format: %[-0#][width][.precision][l]type.
struct Conversion {
  bool left = false;
  bool zero = false;
  bool alternate = false;
  bool isLong = false;
  size_t width = 0;
  bool hasPrecision = false;
  size_t precision = 0;
};

// Widths beyond any buffer need not be counted exactly.
constexpr size_t kMaxField = 0x10000;

// Leaves p on the first character that is not a digit. Clamping at each step keeps n from
// overflowing however many digits follow; no digits at all give 0.
size_t ReadCount(const char *&p) {
  size_t n = 0;
  while (*p >= '0' && *p <= '9') {
    n = n * 10 + static_cast<size_t>(*p++ - '0');
    if (n > kMaxField) {
      n = kMaxField;
    }
  }
  return n;
}

// Writes prefix (a sign or 0x), zeros and body, padded to the field's width.
void PutField(BoundedWriter &w, const Conversion &conv, const char *prefix, size_t zeros, const char *body,
              size_t cchBody) {
  size_t cchPrefix = strlen(prefix);
  size_t cch = cchPrefix + zeros + cchBody;
  size_t pad = conv.width > cch ? conv.width - cch : 0;
  if (!conv.left && !conv.zero) {
    w.Repeat(' ', pad);
  }
  w.Put(prefix, cchPrefix);
  if (!conv.left && conv.zero) {
    w.Repeat('0', pad);
  }
  w.Repeat('0', zeros);
  w.Put(body, cchBody);
  if (conv.left) {
    w.Repeat(' ', pad);
  }
}

void PutNumber(BoundedWriter &w, const Conversion &conv, DWORD magnitude, bool negative, unsigned base, bool upper) {
  const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Digits come out lowest first and so fill the buffer from its end. A DWORD needs at most ten,
  // in decimal.
  char buf[16];
  size_t n = 0;
  // Noted before the loop uses up magnitude; a zero value gets no 0x prefix.
  bool isZero = magnitude == 0;
  do {
    buf[sizeof buf - 1 - n++] = digits[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  const char *prefix = negative ? "-" : "";
  if (conv.alternate && base == 16 && !isZero) {
    prefix = upper ? "0X" : "0x";
  }
  // Precision is a minimum count of digits: 42 with "%.4d" has n = 2 and gains two zeros, giving
  // "0042".
  size_t zeros = conv.hasPrecision && conv.precision > n ? conv.precision - n : 0;
  PutField(w, conv, prefix, zeros, buf + sizeof buf - n, n);
}

int Format(char *out, size_t cchMax, const char *fmt, va_list args) {
  BoundedWriter w(out, cchMax);
  // Stops as soon as the buffer is full, so the arguments of later conversions are not fetched.
  for (const char *p = fmt; *p != '\0' && !w.Full(); ++p) {
    if (*p != '%') {
      w.Put(*p);
      continue;
    }
    ++p;
    Conversion conv;
    // Flags may come in any order. In "%08x" the 0 is taken as a flag and the 8 ends the loop to
    // become the width.
    for (;; ++p) {
      if (*p == '-') {
        conv.left = true;
      } else if (*p == '0') {
        conv.zero = true;
      } else if (*p == '#') {
        conv.alternate = true;
      } else {
        break;
      }
    }
    conv.width = ReadCount(p);
    if (*p == '.') {
      ++p;
      conv.hasPrecision = true;
      conv.precision = ReadCount(p);
    }
    if (*p == 'l' || *p == 'L') {
      conv.isLong = true;
      ++p;
    }
    switch (*p) {
      // The format ended inside a conversion. Returning here keeps the loop's ++p from stepping
      // past the terminator.
      case '\0':
        return w.Finish();
      case 'd':
      case 'i': {
        // Without 'l' the value is cut to 16 bits, as an int is in Win16: 40000 prints as -25536.
        LONG value = conv.isLong ? va_arg(args, LONG) : static_cast<int16_t>(va_arg(args, int));
        // Negated as unsigned, since the lowest LONG has no positive counterpart and negating it
        // directly would overflow.
        DWORD magnitude = value < 0 ? 0u - static_cast<DWORD>(value) : static_cast<DWORD>(value);
        PutNumber(w, conv, magnitude, value < 0, 10, false);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        DWORD value = conv.isLong ? va_arg(args, DWORD) : static_cast<WORD>(va_arg(args, unsigned));
        PutNumber(w, conv, value, false, *p == 'u' ? 10 : 16, *p == 'X');
        break;
      }
      case 'c': {
        char ch = static_cast<char>(va_arg(args, int));
        PutField(w, conv, "", 0, &ch, 1);
        break;
      }
      case 's': {
        const char *s = va_arg(args, const char *);
        if (s == nullptr) {
          s = "(null)";
        }
        // With a precision at most that many characters are read, so the string then needs no
        // terminator within them.
        size_t n = conv.hasPrecision ? strnlen(s, conv.precision) : strlen(s);
        PutField(w, conv, "", 0, s, n);
        break;
      }
      default:
        // "%%" prints one percent sign this way. An unknown type prints its own letter and takes
        // no argument.
        w.Put(*p);
        break;
    }
  }
  return w.Finish();
}

}  // namespace

int wvnsprintf(LPSTR lpszOutput, int cchMax, LPCSTR lpszFormat, va_list args) {
  // Guarantees the nonzero size that BoundedWriter relies on.
  if (lpszOutput == nullptr || cchMax <= 0) {
    return 0;
  }
  if (lpszFormat == nullptr) {
    lpszOutput[0] = '\0';
    return 0;
  }
  return Format(lpszOutput, static_cast<size_t>(cchMax), lpszFormat, args);
}

int wnsprintf(LPSTR lpszOutput, int cchMax, LPCSTR lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  int n = wvnsprintf(lpszOutput, cchMax, lpszFormat, args);
  va_end(args);
  return n;
}

int wvsprintf(LPSTR lpszOutput, LPCSTR lpszFormat, va_list args) {
  // The caller gives no size, so the output, terminator included, is bounded by WSPRINTF_LIMIT.
  return wvnsprintf(lpszOutput, WSPRINTF_LIMIT, lpszFormat, args);
}

int wsprintf(LPSTR lpszOutput, LPCSTR lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  int n = wvsprintf(lpszOutput, lpszFormat, args);
  va_end(args);
  return n;
}
