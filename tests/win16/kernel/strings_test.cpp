#include <gtest/gtest.h>

#include <cstring>

#include "win16.h"

namespace {

TEST(Strings, CopyConcatenateAndLength) {
  char buf[16];
  EXPECT_EQ(lstrcpy(buf, "C:\\FENDRAL"), buf);
  EXPECT_EQ(lstrcat(buf, "\\X"), buf);
  EXPECT_STREQ(buf, "C:\\FENDRAL\\X");
  EXPECT_EQ(lstrlen(buf), 12);
  EXPECT_EQ(lstrlen(nullptr), 0);
  lstrcpy(buf, nullptr);
  EXPECT_STREQ(buf, "");
}

TEST(Strings, CopyNIsBoundedAndTerminated) {
  struct Case {
    const char *src;
    int cchMax;
    const char *expect;
  } cases[] = {
      {"abcdef", 4, "abc"}, {"abc", 4, "abc"}, {"abc", 1, ""}, {"", 5, ""}, {"abcdef", 7, "abcdef"},
  };
  for (const Case &c : cases) {
    char buf[8];
    memset(buf, 'Z', sizeof buf);
    lstrcpyn(buf, c.src, c.cchMax);
    EXPECT_STREQ(buf, c.expect) << c.src << " " << c.cchMax;
    EXPECT_EQ(buf[c.cchMax], 'Z');  // nothing written past the bound
  }
  char untouched[2] = "q";
  lstrcpyn(untouched, "abc", 0);
  EXPECT_STREQ(untouched, "q");
}

int Sign(int n) { return n < 0 ? -1 : (n > 0 ? 1 : 0); }

TEST(Strings, Compare) {
  struct Case {
    const char *a;
    const char *b;
    int cmp;
    int cmpi;
  } cases[] = {
      {"abc", "abc", 0, 0}, {"abc", "ABC", -1, 0},   {"ABC", "abc", 1, 0},    {"abc", "abd", -1, -1},
      {"ABD", "abc", 1, 1}, {"ab", "abc", -1, -1},   {"", "", 0, 0},          {"b", "A", 1, 1},
      {"a", "B", -1, -1},   {"\xE9", "\xC9", -1, 0}, {"\x9C", "\x8C", -1, 0}, {"x", nullptr, 1, 1},
      {nullptr, "", 0, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Sign(lstrcmp(c.a, c.b)), c.cmp) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
    EXPECT_EQ(Sign(lstrcmpi(c.a, c.b)), c.cmpi) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
  }
}

TEST(Strings, AnsiCase) {
  struct Case {
    const char *text;
    const char *upper;
    const char *lower;
  } cases[] = {
      {"c:\\fendral\\x.txt", "C:\\FENDRAL\\X.TXT", "c:\\fendral\\x.txt"},
      {"Mixed 123 _-~", "MIXED 123 _-~", "mixed 123 _-~"},
      {"\xE0\xE9\xFE\xF7\xFF\xDF", "\xC0\xC9\xDE\xF7\x9F\xDF", "\xE0\xE9\xFE\xF7\xFF\xDF"},
      {"\xC0\xD7\xDE", "\xC0\xD7\xDE", "\xE0\xD7\xFE"},
      // The letters of Windows-1252 beyond Latin-1: \x8A-\x8E and \x9A-\x9F; \x83 has no upper case.
      {"\x9A\x9C\x9E\x83\x80\x96", "\x8A\x8C\x8E\x83\x80\x96", "\x9A\x9C\x9E\x83\x80\x96"},
      {"\x8A\x8C\x8E\x9F", "\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"},
  };
  for (const Case &c : cases) {
    char buf[32];
    lstrcpy(buf, c.text);
    EXPECT_EQ(AnsiUpper(buf), buf);
    EXPECT_STREQ(buf, c.upper);
    lstrcpy(buf, c.text);
    AnsiLower(buf);
    EXPECT_STREQ(buf, c.lower);
  }
  // A character in the low word.
  EXPECT_EQ((uintptr_t)AnsiUpper((LPSTR)(uintptr_t)'a'), (uintptr_t)'A');
  EXPECT_EQ((uintptr_t)AnsiLower((LPSTR)(uintptr_t)0xC9), 0xE9u);
  char buf[] = "abc";
  EXPECT_EQ(AnsiUpperBuff(buf, 2), 2);
  EXPECT_STREQ(buf, "ABc");
  EXPECT_TRUE(IsCharAlpha('\xE9'));
  EXPECT_FALSE(IsCharAlpha('1'));
  EXPECT_TRUE(IsCharAlphaNumeric('1'));
  EXPECT_TRUE(IsCharUpper('\xC9'));
  EXPECT_FALSE(IsCharUpper('\xD7'));
}

TEST(Strings, NextAndPrevStopAtTheEnds) {
  const char *s = "ab";
  EXPECT_EQ(AnsiNext(s), s + 1);
  EXPECT_EQ(AnsiNext(s + 2), s + 2);
  EXPECT_EQ(AnsiPrev(s, s + 2), s + 1);
  EXPECT_EQ(AnsiPrev(s, s), s);
}

const StringResource kStrings[] = {{98, "Not enough memory to read source file\r"}, {99, " bytes available."}};
const ModuleResources kModule = {"Update", 20000, 25000, nullptr, 0, nullptr, 0, kStrings, 2, nullptr, 0};

TEST(LoadString, CopiesTheTableTextCutToTheBuffer) {
  HINSTANCE hInst = Win16CreateInstance(&kModule);
  char buf[64];
  EXPECT_EQ(LoadString(hInst, 99, buf, sizeof buf), 17);
  EXPECT_STREQ(buf, " bytes available.");
  EXPECT_EQ(LoadString(hInst, 98, buf, 10), 9);
  EXPECT_STREQ(buf, "Not enoug");
  lstrcpy(buf, "old");
  EXPECT_EQ(LoadString(hInst, 12345, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(LoadString(0x4321, 99, buf, sizeof buf), 0);
}

TEST(Modules, HandleFileNameAndVersion) {
  HINSTANCE hInst = Win16CreateInstance(&kModule);
  HMODULE hModule = GetModuleHandle("UPDATE");
  EXPECT_NE(hModule, 0);
  EXPECT_EQ(GetModuleHandle("update.exe"), hModule);
  EXPECT_EQ(GetModuleHandle("Install"), 0);
  char path[80];
  int n = GetModuleFileName(hInst, path, sizeof path);
  EXPECT_EQ(n, lstrlen(path));
  ASSERT_GE(n, 10);
  EXPECT_STREQ(path + n - 10, "UPDATE.EXE");
  EXPECT_EQ(GetModuleFileName(0x7777, path, sizeof path), 0);
  EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), 3);
  EXPECT_EQ(HIBYTE(LOWORD(GetVersion())), 10);
  EXPECT_TRUE(GetWinFlags() & WF_PMODE);
}

}  // namespace
