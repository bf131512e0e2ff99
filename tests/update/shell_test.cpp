// The main dialog: drive lists, the saved choice, About, Help, Escape and a
// second start.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "update_pc.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

const char kMainCaption[] = "Fendral Update Utility";

class ShellTest : public UpdatePcTest {
 protected:
  void SetUp() override {
    pc.Removable('A').Removable('B').Fixed('C').Fixed('D').System("cwd", "C:\\FENDRAL");
    pc.MkDir("C:\\FENDRAL");
    pc.Disk("one");
    pc.Media('A', {"one"});
    pc.Load();
  }

  // The items of a combo box, in the order it lists them.
  static std::vector<std::string> Items(Robot &r, int nId) {
    std::vector<std::string> items;
    LRESULT cItems = SendDlgItemMessage(r.Active(), nId, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < cItems; ++i) {
      char szItem[16] = "";
      if (SendDlgItemMessage(r.Active(), nId, CB_GETLBTEXTLEN, (WPARAM)i, 0) < (LRESULT)sizeof szItem) {
        SendDlgItemMessage(r.Active(), nId, CB_GETLBTEXT, (WPARAM)i, (LPARAM)szItem);
      }
      items.emplace_back(szItem);
    }
    return items;
  }

  std::optional<std::string> Setting(const char *key) {
    Win16FlushProfiles();
    return ReadIniValue(pc, "C:\\FENDRAL\\FENDRAL.INI", "update.settings", key);
  }

  // The command of a Help menu item, as the menu sends it.
  static void MenuCommand(Robot &r, WORD wId) {
    PostMessage(r.Active(), WM_COMMAND, wId, 0);
    r.Idle();
  }

  int Run(const Robot::Script &script) {
    int rc = robot.RunProgram(&UpdateModule, WinMain, script);
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
    return rc;
  }

  Robot robot;
};

TEST_F(ShellTest, ListsOfferRemovableDrivesFromAndAllDrivesTo) {
  EXPECT_EQ(Run([&](Robot &r) {
              r.ExpectDialog(kMainCaption);
              EXPECT_EQ(Items(r, IDC_FROMLIST), (std::vector<std::string>{"A:", "B:"}));
              EXPECT_EQ(Items(r, IDC_TOLIST), (std::vector<std::string>{"A:", "B:", "C:", "D:"}));
              EXPECT_EQ(r.Text(IDC_FROMLIST), "");
              EXPECT_EQ(r.Text(IDC_TOLIST), "");
              EXPECT_EQ(r.FocusId(), IDC_START);
              r.Click(IDC_OK);
              r.ExpectEnd();
            }),
            0);
}

struct SavedChoice {
  const char *from, *to;
  const char *shownFrom, *shownTo;
};

class SavedChoiceTest : public ShellTest, public ::testing::WithParamInterface<SavedChoice> {};

TEST_P(SavedChoiceTest, IsSelectedWhenItsDriveIsListed) {
  const SavedChoice &c = GetParam();
  pc.Write("C:\\FENDRAL\\FENDRAL.INI", std::string("[update.settings]\r\nFrom=") + c.from + "\r\nTo=" + c.to + "\r\n");
  Run([&](Robot &r) {
    r.ExpectDialog(kMainCaption);
    EXPECT_EQ(r.Text(IDC_FROMLIST), c.shownFrom);
    EXPECT_EQ(r.Text(IDC_TOLIST), c.shownTo);
    r.Click(IDC_OK);
    r.ExpectEnd();
  });
}

INSTANTIATE_TEST_SUITE_P(Settings, SavedChoiceTest,
                         ::testing::Values(SavedChoice{"A:", "D:", "A:", "D:"}, SavedChoice{"B:", "C:", "B:", "C:"},
                                           // C: is not removable; there is no Q:
                                           SavedChoice{"C:", "Q:", "", ""}, SavedChoice{"QQ:", "", "", ""}),
                         [](const auto &test) {
                           auto letters = [](std::string_view drive) {
                             return drive.empty() ? std::string("Nothing")
                                                  : std::string(drive.substr(0, drive.find(':')));
                           };
                           return "From" + letters(test.param.from) + "To" + letters(test.param.to);
                         });

TEST_F(ShellTest, LongSavedValueSelectsNothing) {
  pc.Write("C:\\FENDRAL\\FENDRAL.INI", "[update.settings]\r\nFrom=A:" + std::string(300, 'x') + "\r\n");
  Run([&](Robot &r) {
    r.ExpectDialog(kMainCaption);
    EXPECT_EQ(r.Text(IDC_FROMLIST), "");
    r.Click(IDC_OK);
    r.ExpectEnd();
  });
}

TEST_F(ShellTest, OkSavesTheChoice) {
  pc.Write("C:\\FENDRAL\\FENDRAL.INI", "[update.settings]\r\nFrom=B:\r\nTo=D:\r\n");
  Run([&](Robot &r) {
    r.ExpectDialog(kMainCaption);
    r.Select(IDC_FROMLIST, "A:");
    r.Click(IDC_OK);
    r.ExpectEnd();
  });
  EXPECT_EQ(Setting("From"), "A:");
  EXPECT_EQ(Setting("To"), "D:");
}

TEST_F(ShellTest, OkWithoutSelectionRemovesTheKey) {
  pc.Write("C:\\FENDRAL\\FENDRAL.INI", "[update.settings]\r\nFrom=B:\r\nTo=Q:\r\n");
  Run([&](Robot &r) {
    r.ExpectDialog(kMainCaption);
    r.Click(IDC_OK);
    r.ExpectEnd();
  });
  EXPECT_EQ(Setting("From"), "B:");
  EXPECT_EQ(Setting("To"), std::nullopt);
}

TEST_F(ShellTest, EscapeLeavesTheMainDialogOpenAndClosesAbout) {
  Run([&](Robot &r) {
    r.ExpectDialog(kMainCaption);
    r.Key(VK_ESCAPE);
    r.Idle();
    EXPECT_EQ(r.Caption(), kMainCaption);
    MenuCommand(r, IDM_ABOUT);
    r.ExpectDialog("About Fendral Update");
    r.Key(VK_ESCAPE);
    r.ExpectDialog(kMainCaption);
    r.Click(IDC_OK);
    r.ExpectEnd();
  });
  EXPECT_TRUE(Noticed(robot, "dialog \"About Fendral Update\" ended 1"));
  EXPECT_FALSE(Noticed(robot, "dialog \"Fendral Update Utility\" ended 2"));
}

TEST_F(ShellTest, HelpOpensTopicSevenOfTheProgramsHelpFile) {
  std::ifstream shipped(FENDRAL_SOURCE_DIR "/update/resources/fendral.hlp", std::ios::binary);
  ASSERT_TRUE(shipped) << "the program's help file";
  pc.Write("C:\\FENDRAL\\FENDRAL.HLP", std::string(std::istreambuf_iterator<char>(shipped), {}));
  std::string help;
  Run([&](Robot &r) {
    r.ExpectDialog(kMainCaption);
    r.Click(IDM_HELP);
    r.ExpectDialog("Help - Running an update");
    help = r.Screen();
    r.Key(VK_ESCAPE);
    r.ExpectDialog(kMainCaption);
    MenuCommand(r, IDM_HELP);
    r.ExpectDialog("Help - Running an update");
    r.Key(VK_ESCAPE);
    r.ExpectDialog(kMainCaption);
    // F1 presses Help wherever the focus is, a drive list's included.
    r.Key(VK_F1);
    r.ExpectDialog("Help - Running an update");
    r.Key(VK_ESCAPE);
    r.ExpectDialog(kMainCaption);
    r.Key(VK_TAB, /*fShift=*/true);
    r.Key(VK_F1);
    r.ExpectDialog("Help - Running an update");
    r.Key(VK_ESCAPE);
    r.ExpectDialog(kMainCaption);
    r.Click(IDC_OK);
    r.ExpectEnd();
  });
  EXPECT_NE(help.find("Press Start"), std::string::npos) << help;
  int nCalls = 0;
  for (const std::string &line : robot.Transcript()) {
    if (line == "help \"C:\\FENDRAL\\fendral.hlp\" HELP_CONTEXT 7") ++nCalls;
  }
  EXPECT_EQ(nCalls, 4);
}

TEST_F(ShellTest, HelpWithoutTheHelpFileSaysSo) {
  Run([&](Robot &r) {
    r.ExpectDialog(kMainCaption);
    r.Click(IDM_HELP);
    RobotBox box = r.ExpectMessageBox();
    EXPECT_EQ(box.text, "Cannot open the help file C:\\FENDRAL\\fendral.hlp.");
    box.Answer(IDOK);
    r.ExpectDialog(kMainCaption);
    r.Click(IDC_OK);
    r.ExpectEnd();
  });
}

TEST_F(ShellTest, StartWithoutDrivesSaysWhichIsMissing) {
  Run([&](Robot &r) {
    r.ExpectDialog(kMainCaption);
    r.Click(IDC_START);
    RobotBox from = r.ExpectMessageBox();
    EXPECT_EQ(from.text, "From drive not specified");
    EXPECT_EQ(from.owner, "");
    from.Answer(IDOK);
    r.Select(IDC_FROMLIST, "A:");
    r.Click(IDC_START);
    RobotBox to = r.ExpectMessageBox();
    EXPECT_EQ(to.text, "To drive not specified");
    to.Answer(IDOK);
    r.Click(IDC_OK);
    r.ExpectEnd();
  });
  EXPECT_TRUE(Noticed(robot, "beep 0"));
}

TEST_F(ShellTest, SecondStartBringsTheFirstForwardAndEnds) {
  robot.AllowSecondInstance();
  Run([&](Robot &r) {
    r.ExpectDialog(kMainCaption);
    EXPECT_EQ(r.StartSecondInstance(), 0);
    // The main dialog in front; the hidden main window stays hidden.
    EXPECT_EQ(r.Caption(), kMainCaption);
    EXPECT_FALSE(IsWindowVisible(hwndUpdate));
    r.Click(IDC_OK);
    r.ExpectEnd();
  });
  EXPECT_TRUE(Noticed(robot, "second instance: "));
  int nMainShown = 0;
  for (const std::string &line : robot.Transcript()) {
    if (line.find("dialog \"Fendral Update Utility\" shown") != std::string::npos) ++nMainShown;
  }
  EXPECT_EQ(nMainShown, 1);
}

}  // namespace
}  // namespace fendral::test

namespace fendral::test {
namespace {

// Started from a drive's root the program keeps its files there, named
// "C:\\fendral.ini" as its start-up composes them.
TEST(ShellRootTest, ProgramInARootSavesItsSettings) {
  TestPc pc;
  pc.Removable('A').Fixed('C').System("cwd", "C:\\");
  pc.Load();
  win16::Robot robot;
  robot.RunProgram(&UpdateModule, WinMain, [](win16::Robot &r) {
    r.ExpectDialog(kMainCaption);
    r.Select(IDC_FROMLIST, "A:");
    r.Click(IDC_OK);
    r.ExpectEnd();
  });
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_STREQ(szIniPath, "C:\\\\fendral.ini");
  Win16FlushProfiles();
  EXPECT_EQ(ReadIniValue(pc, "C:\\FENDRAL.INI", "update.settings", "From"), "A:");
}

// Mistakes in pc.ini come in one box before the main dialog, each with its
// line; then the program goes on with what the PC has.
TEST(ShellPcNotesTest, MistakesAreListedInOneBoxBeforeTheMainDialog) {
  TestPc pc;
  pc.Removable('A').Fixed('C').Fixed('D', "capacty=1457664").Fixed('E').System("cwd", "C:\\NOWHERE");
  pc.System("colours", "2");
  std::filesystem::remove_all(pc.Root() + "/drives/e");
  pc.Load();
  win16::Robot robot;
  std::string text;
  int nBoxes = 0;
  HINSTANCE hInstance = Win16CreateInstance(&UpdateModule);
  robot.Run(
      [&](HINSTANCE hPrev) {
        Win16ShowPcNotes();
        Win16ShowPcNotes();  // once only
        return WinMain(hInstance, hPrev, const_cast<LPSTR>(""), SW_SHOWNORMAL);
      },
      [&](win16::Robot &r) {
        win16::RobotBox box = r.ExpectMessageBox();
        EXPECT_EQ(box.caption, "Fendral PC");
        text = box.text;
        box.Answer(IDOK);
        r.ExpectDialog(kMainCaption);
        r.Click(IDC_OK);
        r.ExpectEnd();
      });
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  for (const std::string &line : robot.Transcript()) nBoxes += line.rfind("box ", 0) == 0;
  EXPECT_EQ(nBoxes, 1);
  EXPECT_EQ(text,
            pc.IniPath() +
                " has mistakes; the PC goes on without them:\n"
                "line 4: D: unknown option or bad value capacty=1457664 (capacity, cluster, writeprotect, label)\n"
                "line 5: E: its directory " +
                pc.Root() +
                "/drives/e does not exist\n"
                "line 8: cwd C:\\NOWHERE does not exist (" +
                pc.Root() +
                "/drives/c)\n"
                "line 9: unknown key colours in [system]");
}

}  // namespace
}  // namespace fendral::test
