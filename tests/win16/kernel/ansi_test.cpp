// The ANSI character set (Windows-1252) and UTF-8, both ways.
#include <gtest/gtest.h>

#include <string>

#include "kernel/ansi.h"

namespace {

using win16::ansi::FromUtf8;
using win16::ansi::ToUtf8;

TEST(Ansi, ConvertsWindows1252ToUtf8AndBack) {
  struct Case {
    const char *ansi;
    const char *utf8;
  } cases[] = {
      {"plain ASCII ~", "plain ASCII ~"},
      {"\xC4rger \x96 \x80 caf\xE9", "\xC3\x84rger \xE2\x80\x93 \xE2\x82\xAC caf\xC3\xA9"},  // Ärger – € café
      {"\x93quoted\x94 \x85", "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\xA6"},                // “quoted” …
      {"\x8A\x9A\x8C\x9C\x8E\x9E\x9F\xFF", "\xC5\xA0\xC5\xA1\xC5\x92\xC5\x93\xC5\xBD\xC5\xBE\xC5\xB8\xC3\xBF"},
      {"\xA0\xBF\xD7", "\xC2\xA0\xC2\xBF\xC3\x97"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ToUtf8(c.ansi), c.utf8) << c.ansi;
    EXPECT_EQ(FromUtf8(c.utf8), c.ansi) << c.ansi;
  }
}

TEST(Ansi, WhatTheCodePageLacksBecomesAQuestionMark) {
  struct Case {
    const char *utf8;
    const char *ansi;
  } cases[] = {
      {"\xC4\x80", "?"},                          // Ā: not in the code page
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", "\x80?"},  // an emoji after the euro sign
      {"a\xC3", "a?"},                            // cut short
      {"\xC3z", "?z"},                            // a lead byte without its continuation
      {"\xC0\xAF", "??"},                         // overlong
      {"\xED\xA0\x80", "?"},                      // a surrogate
      {"\xBF", "?"},                              // a lone continuation byte
  };
  for (const Case &c : cases) EXPECT_EQ(FromUtf8(c.utf8), c.ansi) << c.utf8;
  // A byte that stands for no character shows as the replacement character.
  EXPECT_EQ(ToUtf8("\x81\x9D"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
