// The help viewer on screen, driven by the robot: the topic of a context
// number, scrolling, Esc, and the messages for a missing file or topic.
#include "shell/help_viewer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/pc.h"
#include "win16/robot.h"
#include "win16/user.h"

namespace {

using fendral::test::TestPc;
using ::testing::HasSubstr;
using ::testing::Not;
using win16::shell::ShowHelp;

std::string LongTopic() {
  std::string text = "@topic 1 Contents\nThe contents.\n@topic 7 Updating a PC\n";
  for (int i = 1; i <= 60; ++i) {
    text += "Step " + std::to_string(i) + " of the update\n";
  }
  return text;
}

// Opens the viewer as WinHelp would and runs until the viewer is gone.
win16::Robot::Program HelpProgram(const char *pszFile, UINT fuCommand, DWORD dwData) {
  return [=](HINSTANCE) {
    BOOL fShown = ShowHelp(0, pszFile, fuCommand, dwData);
    MSG msg;
    while (FindWindow("Win16HelpViewer", nullptr) && GetMessage(&msg, 0, 0, 0)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    return fShown ? 1 : 0;
  };
}

class HelpViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_.Load();
    pc_.Write("C:\\FENDRAL\\FENDRAL.HLP", LongTopic());
  }
  TestPc pc_;
};

TEST_F(HelpViewer, ShowsTheTopicOfTheContextScrollsAndClosesWithEsc) {
  win16::Robot robot;
  std::string first, paged, end;
  int rc = robot.Run(HelpProgram("C:\\FENDRAL\\FENDRAL.HLP", HELP_CONTEXT, 7), [&](win16::Robot &r) {
    r.ExpectDialog("Help - Updating a PC");
    first = r.Screen();
    r.Key(VK_NEXT);
    paged = r.Screen();
    r.Key(VK_END);
    end = r.Screen();
    r.Key(VK_ESCAPE);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(rc, 1);
  EXPECT_THAT(first, HasSubstr("Step 1 of the update"));
  EXPECT_THAT(first, Not(HasSubstr("The contents.")));
  EXPECT_THAT(first, HasSubstr("Esc: close"));
  EXPECT_THAT(paged, Not(HasSubstr("Step 1 of the update")));
  EXPECT_THAT(paged, HasSubstr("Step 30 of the update"));
  EXPECT_THAT(end, HasSubstr("Step 60 of the update"));
  EXPECT_THAT(end, HasSubstr("of 60"));
}

struct CommandCase {
  const char *what;
  UINT fuCommand;
  const char *pszCaption;
  const char *pszShown;
};

TEST_F(HelpViewer, WhatEachCommandShows) {
  const CommandCase cases[] = {
      {"the index is the first topic", HELP_INDEX, "Help - Contents", "The contents."},
      {"a keyword shows the first topic", HELP_KEY, "Help - Contents", "The contents."},
      {"help on help needs no file", HELP_HELPONHELP, "Help - Using Help", "close the viewer"},
  };
  for (const CommandCase &c : cases) {
    win16::Robot robot;
    std::string screen;
    robot.Run(HelpProgram("C:\\FENDRAL\\FENDRAL.HLP", c.fuCommand, 0), [&](win16::Robot &r) {
      r.ExpectDialog(c.pszCaption);
      screen = r.Screen();
      r.Key(VK_ESCAPE);
      r.ExpectEnd();
    });
    ASSERT_FALSE(robot.Failed()) << c.what << ": " << robot.Failure();
    EXPECT_THAT(screen, HasSubstr(c.pszShown)) << c.what;
  }
}

TEST_F(HelpViewer, HelpQuitClosesTheViewer) {
  win16::Robot robot;
  int rc = robot.Run(
      [](HINSTANCE) {
        ShowHelp(0, "C:\\FENDRAL\\FENDRAL.HLP", HELP_CONTEXT, 7);
        BOOL fOpen = FindWindow("Win16HelpViewer", nullptr) != 0;
        ShowHelp(0, nullptr, HELP_QUIT, 0);
        return fOpen && FindWindow("Win16HelpViewer", nullptr) == 0 ? 1 : 0;
      },
      [](win16::Robot &r) { r.ExpectEnd(); });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(rc, 1);
}

struct MissingCase {
  const char *what;
  const char *pszFile;
  DWORD dwContext;
  const char *pszText;
};

TEST_F(HelpViewer, AMissingFileOrTopicIsToldInAMessageBox) {
  pc_.Write("C:\\FENDRAL\\EMPTY.HLP", "no topics here\n");
  const MissingCase cases[] = {
      {"no file", "C:\\FENDRAL\\NONE.HLP", 7, "Cannot open the help file C:\\FENDRAL\\NONE.HLP."},
      {"no drive", "Q:\\X.HLP", 7, "Cannot open the help file Q:\\X.HLP."},
      {"a root joined to a name", "C:\\\\fendral.hlp", 7, "Cannot open the help file C:\\fendral.hlp."},
      {"no such topic", "C:\\FENDRAL\\FENDRAL.HLP", 8, "The help file C:\\FENDRAL\\FENDRAL.HLP has no topic 8."},
      {"no topics", "C:\\FENDRAL\\EMPTY.HLP", 7, "The help file C:\\FENDRAL\\EMPTY.HLP has no topic 7."},
  };
  for (const MissingCase &c : cases) {
    win16::Robot robot;
    win16::RobotBox box;
    int rc = robot.Run(HelpProgram(c.pszFile, HELP_CONTEXT, c.dwContext), [&](win16::Robot &r) {
      box = r.ExpectMessageBox();
      box.Answer(IDOK);
      r.ExpectEnd();
    });
    ASSERT_FALSE(robot.Failed()) << c.what << ": " << robot.Failure();
    EXPECT_EQ(rc, 0) << c.what;
    EXPECT_EQ(box.caption, "Help") << c.what;
    EXPECT_EQ(box.text, c.pszText) << c.what;
  }
}

// WINHELP.EXE: the file its command line names, quoted or not, until Esc;
// without one, how the viewer works; a file it cannot show ends it with 1.
TEST_F(HelpViewer, RunsAsAProgramOfItsOwnOnTheFileOfItsCommandLine) {
  const struct {
    const char *pszCmdLine;
    const char *pszCaption;
  } cases[] = {
      {"C:\\FENDRAL\\FENDRAL.HLP", "Help - Contents"},
      {"  \"C:\\FENDRAL\\FENDRAL.HLP\" ", "Help - Contents"},
      {"", "Help - Using Help"},
  };
  for (const auto &c : cases) {
    win16::Robot robot;
    int rc = robot.Run([&](HINSTANCE) { return win16::shell::RunHelpProgram(c.pszCmdLine); },
                       [&](win16::Robot &r) {
                         r.ExpectDialog(c.pszCaption);
                         r.Key(VK_ESCAPE);
                         r.ExpectEnd();
                       });
    ASSERT_FALSE(robot.Failed()) << c.pszCmdLine << ": " << robot.Failure();
    EXPECT_EQ(rc, 0) << c.pszCmdLine;
  }
  win16::Robot robot;
  int rc = robot.Run([](HINSTANCE) { return win16::shell::RunHelpProgram("C:\\NONE.HLP"); },
                     [](win16::Robot &r) {
                       r.ExpectMessageBox().Answer(IDOK);
                       r.ExpectEnd();
                     });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(rc, 1);
}

}  // namespace

namespace {

// On the default screen of 80 columns, a line of 76 characters shows whole;
// a longer one wraps at its last blank that fits.
TEST(HelpViewerWidth, SeventySixColumnsShowWhole) {
  TestPc pc;
  pc.Load();
  const std::string whole(76 - 6, 'w');
  const std::string wraps(70, 'x');
  pc.Write("C:\\FENDRAL\\WIDE.HLP", "@topic 1 Wide\n" + whole + " whole\n" + wraps + " wraps here\n");
  win16::Robot robot;
  std::string screen;
  robot.Run(HelpProgram("C:\\FENDRAL\\WIDE.HLP", HELP_INDEX, 0), [&](win16::Robot &r) {
    r.ExpectDialog("Help - Wide");
    screen = r.Screen();
    r.Key(VK_ESCAPE);
    r.ExpectEnd();
  });
  ASSERT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_THAT(screen, HasSubstr(whole + " whole"));
  EXPECT_THAT(screen, HasSubstr(wraps + " wraps "));
  EXPECT_THAT(screen, Not(HasSubstr(wraps + " wraps here")));
}

}  // namespace
