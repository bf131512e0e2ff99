// The l-string calls, the ANSI case calls and LoadString.
#include <cstring>

#include "kernel/ansi.h"
#include "win16/kernel.h"
#include "win16/resources.h"

namespace {

// Lets the calls below take a null string as an empty one, since strlen and string_view need a
// valid pointer.
const char *OrEmpty(LPCSTR lpsz) { return lpsz != nullptr ? lpsz : ""; }

int Sign(int n) { return n < 0 ? -1 : (n > 0 ? 1 : 0); }

// A "pointer" with a zero high word carries one character in its low byte.
bool IsCharArgument(LPCSTR lpsz) { return reinterpret_cast<uintptr_t>(lpsz) <= 0xFFFF; }

LPSTR ConvertString(LPSTR lpsz, char (*convert)(char)) {
  if (IsCharArgument(lpsz)) {
    char ch = static_cast<char>(reinterpret_cast<uintptr_t>(lpsz) & 0xFF);
    // The result travels in the pointer value itself: 'a' passed to AnsiUpper as 0x0061 comes back
    // as 0x0041. The unsigned char step keeps a character of 0x80 or more from sign-extending into
    // the high bits.
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(convert(ch))));
  }
  for (char *p = lpsz; *p != '\0'; ++p) {
    *p = convert(*p);
  }
  return lpsz;
}

UINT ConvertBuffer(LPSTR lpsz, UINT cb, char (*convert)(char)) {
  if (lpsz == nullptr) {
    return 0;
  }
  // The count alone ends the loop; a zero byte inside the buffer does not.
  for (UINT i = 0; i < cb; ++i) {
    lpsz[i] = convert(lpsz[i]);
  }
  return cb;
}

}  // namespace

LPSTR lstrcpy(LPSTR lpszString1, LPCSTR lpszString2) {
  if (lpszString1 == nullptr) {
    return nullptr;
  }
  const char *src = OrEmpty(lpszString2);
  // memmove allows the strings to overlap, and the + 1 carries the terminator. The caller must
  // provide room for both, as no size is passed.
  memmove(lpszString1, src, strlen(src) + 1);
  return lpszString1;
}

LPSTR lstrcpyn(LPSTR lpszString1, LPCSTR lpszString2, int cchMax) {
  if (lpszString1 == nullptr || cchMax <= 0) {
    return lpszString1;
  }
  const char *src = OrEmpty(lpszString2);
  // cchMax includes the terminator: with 4 and "Hello", n is 3 and the buffer gets "Hel".
  size_t n = strnlen(src, static_cast<size_t>(cchMax - 1));
  memmove(lpszString1, src, n);
  lpszString1[n] = '\0';
  return lpszString1;
}

LPSTR lstrcat(LPSTR lpszString1, LPCSTR lpszString2) {
  if (lpszString1 == nullptr) {
    return nullptr;
  }
  lstrcpy(lpszString1 + strlen(lpszString1), lpszString2);
  return lpszString1;
}

int lstrlen(LPCSTR lpszString) { return static_cast<int>(strlen(OrEmpty(lpszString))); }

int lstrcmp(LPCSTR lpszString1, LPCSTR lpszString2) {
  std::string_view a = OrEmpty(lpszString1);
  std::string_view b = OrEmpty(lpszString2);
  int folded = win16::ansi::CompareFolded(a, b);
  if (folded != 0) {
    return Sign(folded);
  }
  // Case only breaks ties: at the first difference lowercase sorts first, so "abc" against "Abc"
  // gives -1. Indexing b by a's size relies on a folded result of 0 meaning equal lengths.
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      return win16::ansi::IsLower(a[i]) ? -1 : 1;
    }
  }
  return 0;
}

int lstrcmpi(LPCSTR lpszString1, LPCSTR lpszString2) {
  return Sign(win16::ansi::CompareFolded(OrEmpty(lpszString1), OrEmpty(lpszString2)));
}

LPSTR AnsiUpper(LPSTR lpsz) { return ConvertString(lpsz, win16::ansi::ToUpper); }

LPSTR AnsiLower(LPSTR lpsz) { return ConvertString(lpsz, win16::ansi::ToLower); }

UINT AnsiUpperBuff(LPSTR lpsz, UINT cb) { return ConvertBuffer(lpsz, cb, win16::ansi::ToUpper); }

LPSTR AnsiNext(LPCSTR lpchCurrent) {
  if (lpchCurrent == nullptr) {
    return nullptr;
  }
  // Stays put on the terminator, so repeated calls cannot walk past the end.
  return const_cast<LPSTR>(*lpchCurrent != '\0' ? lpchCurrent + 1 : lpchCurrent);
}

LPSTR AnsiPrev(LPCSTR lpchStart, LPCSTR lpchCurrent) {
  return const_cast<LPSTR>(lpchCurrent > lpchStart ? lpchCurrent - 1 : lpchStart);
}

BOOL IsCharUpper(char ch) { return win16::ansi::IsUpper(ch); }

BOOL IsCharLower(char ch) { return win16::ansi::IsLower(ch); }

BOOL IsCharAlpha(char ch) { return IsCharUpper(ch) || IsCharLower(ch); }

BOOL IsCharAlphaNumeric(char ch) { return IsCharAlpha(ch) || (ch >= '0' && ch <= '9'); }

int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpszBuffer, int cchBuffer) {
  if (lpszBuffer == nullptr || cchBuffer <= 0) {
    return 0;
  }
  lstrcpyn(lpszBuffer, Win16FindString(hInstance, uID), cchBuffer);
  // Counts what fitted, at most cchBuffer - 1, not the full length of the resource.
  return lstrlen(lpszBuffer);
}
