#include <gtest/gtest.h>

#include <string>

#include "win16.h"

namespace {

std::string Format(const char *fmt, ...) {
  char buf[WSPRINTF_LIMIT + 16];
  memset(buf, 'Z', sizeof buf);
  va_list args;
  va_start(args, fmt);
  int n = wvsprintf(buf, fmt, args);
  va_end(args);
  EXPECT_EQ(n, (int)strlen(buf));
  EXPECT_EQ(buf[n + 1], 'Z');
  return buf;
}

TEST(Wsprintf, Conversions) {
  struct Case {
    std::string got;
    const char *expect;
  } cases[] = {
      {Format("%s%s%c%s", "A:", "\\", 'x', "y"), "A:\\xy"},
      {Format("%d", 42), "42"},
      {Format("%d", -42), "-42"},
      {Format("%i", 32767), "32767"},
      {Format("%d", 40000), "-25536"},  // Win16's int is 16 bits
      {Format("%u", 65535), "65535"},
      {Format("%u", 65536 + 7), "7"},
      {Format("%x %X", 0xBEEF, 0xBEEF), "beef BEEF"},
      {Format("%ld", (LONG)416247215), "416247215"},
      {Format("%ld", (LONG)-2147483647 - 1), "-2147483648"},
      {Format("%lu", (DWORD)4294967295u), "4294967295"},
      {Format("%lx %lX", (DWORD)0xDEADBEEF, (DWORD)0xCAFE), "deadbeef CAFE"},
      {Format("%5d|%-5d|%05d", 12, 12, -12), "   12|12   |-0012"},
      {Format("%#x %#X %#x", 255, 255, 0), "0xff 0XFF 0"},
      {Format("%08lX", (DWORD)0xAB), "000000AB"},
      {Format("%.3d", 7), "007"},
      {Format("%6.3d", -7), "  -007"},
      {Format("%.2s|%5s|%-5s|%.0s", "abc", "ab", "ab", "xyz"), "ab|   ab|ab   |"},
      {Format("%s", (const char *)nullptr), "(null)"},
      {Format("%3c|%-3c", 'a', 'b'), "  a|b  "},
      {Format("100%%"), "100%"},
      {Format("%y%q"), "yq"},
      {Format("end%"), "end"},
      {Format(""), ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.got, c.expect);
  }
}

TEST(Wsprintf, OutputStopsAt1024Bytes) {
  std::string big(3000, 'x');
  std::string out = Format("%s", big.c_str());
  EXPECT_EQ(out.size(), 1023u);
  out = Format("%2000d", 1);
  EXPECT_EQ(out.size(), 1023u);
  out = Format("%99999999999999999999d", 1);
  EXPECT_EQ(out.size(), 1023u);
}

TEST(Wnsprintf, CutsAtTheBufferAndNeverWritesPastIt) {
  struct Case {
    int cchMax;
    const char *expect;
    int result;
  } cases[] = {{1, "", 0}, {4, "Cop", 3}, {9, "Copying ", 8}, {32, "Copying A:\\X.TXT", 16}};
  for (const Case &c : cases) {
    char buf[40];
    memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(wnsprintf(buf, c.cchMax, "Copying %s", "A:\\X.TXT"), c.result);
    EXPECT_STREQ(buf, c.expect);
    EXPECT_EQ(buf[c.cchMax], 'Z');
  }
  char buf[2] = "q";
  EXPECT_EQ(wnsprintf(buf, 0, "abc"), 0);
  EXPECT_STREQ(buf, "q");
}

}  // namespace
