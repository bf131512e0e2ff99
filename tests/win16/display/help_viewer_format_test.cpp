// Help files: topics, context numbers, titles, escapes and wrapping.
#include "shell/help_viewer_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using win16::shell::FindHelpContext;
using win16::shell::HelpFile;
using win16::shell::ParseHelpText;
using win16::shell::WrapHelpLines;

// Checks the text side of the help viewer without a screen: ParseHelpText turns a file's text into
// topics with a title, lines and perhaps a context number, FindHelpContext looks a topic up by
// that number, and WrapHelpLines fits lines to a width. This sample mixes both kinds of line end
// with escapes, look-alike headings and odd numbers, so one parse meets them together.
constexpr char kHelpText[] =
    "Fendral help, written for the viewer.\r\n"
    "@topic 1 Contents\r\n"
    "Fendral Update\r\n"
    "\r\n"
    "\tIndented by a tab\r\n"
    "\r\n"
    "@topic 7 Updating a PC\n"
    "@@topic is shown as text\n"
    "@topical is text too\n"
    "line with a bell \a and trailing blanks   \n"
    "@topic About\n"
    "@topic 99999999999 Too big a number\n"
    "@topic\n";

TEST(HelpFormat, TopicsNumbersAndText) {
  HelpFile file = ParseHelpText(kHelpText);
  // The text before the first heading makes no topic, and neither do "@@topic" and "@topical".
  // That leaves the headings 1, 7, About, the one with the big number and the bare one.
  ASSERT_EQ(file.topics.size(), 5u);
  EXPECT_TRUE(file.topics[0].fHasContext);
  EXPECT_EQ(file.topics[0].dwContext, 1u);
  EXPECT_EQ(file.topics[0].title, "Contents");
  // Tabs go to the next multiple of eight; trailing empty lines go.
  EXPECT_THAT(file.topics[0].lines, ElementsAre("Fendral Update", "", "        Indented by a tab"));
  EXPECT_EQ(file.topics[1].title, "Updating a PC");
  // The bell becomes a blank, which with the blanks on either side of it makes three. The trailing
  // blanks are cut.
  EXPECT_THAT(file.topics[1].lines,
              ElementsAre("@topic is shown as text", "@topical is text too", "line with a bell   and trailing blanks"));
  EXPECT_FALSE(file.topics[2].fHasContext);
  EXPECT_EQ(file.topics[2].title, "About");
  EXPECT_THAT(file.topics[2].lines, IsEmpty());
  // A number past 32 bits is no context number: it stays in the title.
  EXPECT_FALSE(file.topics[3].fHasContext);
  EXPECT_EQ(file.topics[3].title, "99999999999 Too big a number");
  EXPECT_FALSE(file.topics[4].fHasContext);
  EXPECT_EQ(file.topics[4].title, "");
}

TEST(HelpFormat, ContextLookup) {
  HelpFile file = ParseHelpText("@topic 7 First\na\n@topic 7 Second\nb\n@topic 0 Zero\n");
  ASSERT_NE(FindHelpContext(file, 7), nullptr);
  EXPECT_EQ(FindHelpContext(file, 7)->title, "First");  // the first of a number wins
  // Zero is a context number like another, which is why a topic without one is told by fHasContext
  // and not by the value 0.
  ASSERT_NE(FindHelpContext(file, 0), nullptr);
  EXPECT_EQ(FindHelpContext(file, 0)->title, "Zero");
  EXPECT_EQ(FindHelpContext(file, 8), nullptr);
  // The parsed file is a temporary that lasts to the end of this statement, so the returned
  // pointer may be compared here but not kept.
  EXPECT_EQ(FindHelpContext(ParseHelpText("no topics at all\n"), 7), nullptr);
}

TEST(HelpFormat, BadInputStaysBounded) {
  // The NULs are made by count, since a literal would end at the first one.
  std::string text = "@topic 1 Long\n" + std::string(100000, 'x') + "\n" + std::string(3, '\0') + "\n";
  HelpFile file = ParseHelpText(text);
  ASSERT_EQ(file.topics.size(), 1u);
  ASSERT_EQ(file.topics[0].lines.size(), 1u);  // the line of NULs is blank and trailing
  // Of the 100000 characters the first 1024 stay in the line; the rest does not spill into a
  // second one.
  EXPECT_EQ(file.topics[0].lines[0].size(), 1024u);
}

struct WrapCase {
  const char *what;
  std::vector<std::string> lines;
  int nCols;
  std::vector<std::string> expected;
};

TEST(HelpFormat, WrapsAtBlanks) {
  // At width 10, "the quick" takes 9 columns and " brown" would make 15, so the line breaks there
  // and the blank at the break is dropped. A width of 0 is treated as 1, so the wrapping still
  // moves on and ends.
  const WrapCase cases[] = {
      {"fits", {"short line"}, 20, {"short line"}},
      {"exactly the width", {"0123456789"}, 10, {"0123456789"}},
      {"breaks at the last blank", {"the quick brown fox jumps"}, 10, {"the quick", "brown fox", "jumps"}},
      {"no blank: cut at the width", {"abcdefghijklmnop"}, 6, {"abcdef", "ghijkl", "mnop"}},
      {"blank lines stay", {"a", "", "b"}, 10, {"a", "", "b"}},
      {"runs of blanks at a break go", {"word1     word2"}, 7, {"word1", "word2"}},
      {"a silly width", {"ab"}, 0, {"a", "b"}},
  };
  for (const WrapCase &c : cases) {
    EXPECT_EQ(WrapHelpLines(c.lines, c.nCols), c.expected) << c.what;
  }
}

}  // namespace
