// The conflict dialog's texts and choices, and the rename dialog's name checks.
#include <deque>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "support/case_names.h"
#include "update_pc.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

// 3/5/92 14:07 and 3/6/92 0:30.
const FileMeta kTransferMeta = {.date = (12 << 9) | (3 << 5) | 5, .time = (14 << 11) | (7 << 5)};
const FileMeta kDestMeta = {.date = (12 << 9) | (3 << 5) | 6, .time = 30 << 5};

class ConflictTest : public UpdatePcTest {
 protected:
  void SetUp() override {
    pc.Removable('A').Fixed('C').System("cwd", "C:\\FENDRAL");
    pc.MkDir("C:\\FENDRAL");
    pc.Disk("set1");
    pc.Insert('A', "set1");
    pc.Load();
    StartModule();
    pc.Write("A:\\DATA\\REPORT.TXT", "transfer", kTransferMeta);
    pc.Write("C:\\DATA\\REPORT.TXT", "destination", kDestMeta);
    lstrcpyn(szConflictSource, "A:\\DATA\\REPORT.TXT", PATH_SIZE);
    lstrcpyn(szConflictDest, "C:\\DATA\\REPORT.TXT", PATH_SIZE);
  }

  void RunWarning(int nCode, const Robot::Script &script) {
    nDlgResult = nCode;
    robot.Run([](HINSTANCE) { return DialogBox(hInstUpdate, "UPDATEWARN", 0, UPDATEERRORCHECK); }, script);
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
  }

  Robot robot;
};

TEST_F(ConflictTest, BothChangedShowsTransferDateFirst) {
  RunWarning(CONFLICT_BOTHCHANGED, [&](Robot &r) {
    r.ExpectDialog("Warning");
    EXPECT_EQ(r.Text(IDC_WARNTEXT),
              "Fendral is about to transfer a version of file REPORT.TXT dated 3/5/1992 2:07 pm  from the transfer "
              "disk over a file with the same name dated 3/6/1992 12:30 am . BOTH OF THESE FILES HAVE BEEN CHANGED. "
              "Do you wish to <CANCEL> this update, <OVERWRITE> the changed file on the destination drive with "
              "the file on the transfer disk, or <RENAME> to update this file to a different name on the "
              "destination disk?");
    // Enter presses the focused button: Cancel as the dialog opens, here Overwrite.
    r.Key(VK_TAB);
    r.Key(VK_TAB);
    r.Key(VK_RETURN);
    r.ExpectEnd();
  });
  EXPECT_EQ(nDlgResult, CHOICE_OVERWRITE);
}

// Esc and the system menu's Close (Alt+F4) press a dialog's Cancel button.
TEST_F(ConflictTest, EscapeAndClosePressCancelInTheRenameDialogAndTheWarning) {
  RunWarning(CONFLICT_DESTNEWER, [&](Robot &r) {
    r.ExpectDialog("Warning");
    r.Click(IDC_RENAME);
    r.ExpectDialog("File Rename");
    r.Type("NEW.TXT");
    r.Key(VK_ESCAPE);
    r.ExpectDialog("Warning");
    r.Click(IDC_RENAME);
    r.ExpectDialog("File Rename");
    r.Key(VK_F4, false, /*fAlt=*/true);
    r.ExpectDialog("Warning");
    r.Key(VK_ESCAPE);
    r.ExpectEnd();
  });
  EXPECT_EQ(nDlgResult, CHOICE_CANCEL);
  EXPECT_EQ(szMsg[0], '\0');
}

TEST_F(ConflictTest, DestinationNewerShowsDestinationDateFirst) {
  RunWarning(CONFLICT_DESTNEWER, [&](Robot &r) {
    r.ExpectDialog("Warning");
    EXPECT_EQ(r.Text(IDC_WARNTEXT),
              "Fendral has found a newer verion of the file REPORT.TXT dated 3/6/1992 12:30 am  on the destination "
              "media. The older version on the transfer media has a date of 3/5/1992 2:07 pm . Do you wish to "
              "<CANCEL> this update, <OVERWRITE> the newer version of the file on the destination drive with the "
              "older verions of the file on the transfer disk, or <RENAME> to update this file to a different "
              "name on the destination disk?");
    r.Click(IDC_WARNCANCEL);
    r.ExpectEnd();
  });
  EXPECT_EQ(nDlgResult, CHOICE_CANCEL);
}

TEST_F(ConflictTest, TheWholeQuestionIsOnTheScreen) {
  // Dates of this century make the longest text. Over the progress dialog, as
  // a run shows it, the text's place in the dialog has one row too few for it
  // on a terminal.
  pc.Write("A:\\DATA\\REPORT.TXT", "transfer", {.date = (46 << 9) | (11 << 5) | 22, .time = (21 << 11) | (45 << 5)});
  pc.Write("C:\\DATA\\REPORT.TXT", "destination", {.date = (46 << 9) | (12 << 5) | 21, .time = (8 << 11)});
  nDlgResult = CONFLICT_DESTNEWER;
  robot.Run(
      [](HINSTANCE) {
        hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", 0, DISPLAYREST);
        return DialogBox(hInstUpdate, "UPDATEWARN", hwndProgress, UPDATEERRORCHECK);
      },
      [&](Robot &r) {
        r.ExpectDialog("Warning");
        std::string screen = r.Screen();
        EXPECT_NE(screen.find("disk?"), std::string::npos) << screen;
        EXPECT_LT(screen.find("disk?"), screen.find("[ Cancel ]")) << screen;
        r.Click(IDC_WARNCANCEL);
        r.ExpectEnd();
      });
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
}

TEST_F(ConflictTest, NoonAndMidnightOnTheTwelveHourClock) {
  pc.Write("A:\\DATA\\REPORT.TXT", "t", {.date = kTransferMeta.date, .time = (12 << 11) | (5 << 5)});
  pc.Write("C:\\DATA\\REPORT.TXT", "d", {.date = kDestMeta.date, .time = (23 << 11) | (59 << 5)});
  RunWarning(CONFLICT_BOTHCHANGED, [&](Robot &r) {
    r.ExpectDialog("Warning");
    std::string text = r.Text(IDC_WARNTEXT);
    EXPECT_NE(text.find("dated 3/5/1992 12:05 pm  from"), std::string::npos) << text;
    EXPECT_NE(text.find("dated 3/6/1992 11:59 pm ."), std::string::npos) << text;
    r.Click(IDC_WARNCANCEL);
    r.ExpectEnd();
  });
}

TEST_F(ConflictTest, RenameCancelledStaysInTheWarning) {
  RunWarning(CONFLICT_DESTNEWER, [&](Robot &r) {
    r.ExpectDialog("Warning");
    r.Click(IDC_RENAME);
    r.ExpectDialog("File Rename");
    r.Type("NEW.TXT");
    r.Click(IDC_RENAMECANCEL);
    r.ExpectDialog("Warning");
    EXPECT_EQ(nDlgResult, CONFLICT_DESTNEWER);
    r.Click(IDC_RENAME);
    r.ExpectDialog("File Rename");
    r.Type("new.txt");
    r.Key(VK_RETURN);
    r.ExpectEnd();
  });
  EXPECT_EQ(nDlgResult, CHOICE_RENAME);
  EXPECT_STREQ(szMsg, "NEW.TXT");
}

struct NameCase {
  const char *typed;
  const char *message;  // null: accepted
};

class NameCheckTest : public ConflictTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameCheckTest, RenameDialogChecksTheName) {
  const NameCase &c = GetParam();
  RunWarning(CONFLICT_BOTHCHANGED, [&](Robot &r) {
    r.ExpectDialog("Warning");
    r.Click(IDC_RENAME);
    r.ExpectDialog("File Rename");
    r.Type(c.typed);
    r.Click(IDC_RENAMEOK);
    if (c.message) {
      RobotBox box = r.ExpectMessageBox();
      EXPECT_EQ(box.text, c.message);
      EXPECT_EQ(box.owner, "File Rename");
      box.Answer(IDOK);
      r.ExpectDialog("File Rename");
      r.Click(IDC_RENAMECANCEL);
      r.ExpectDialog("Warning");
      r.Click(IDC_WARNCANCEL);
    }
    r.ExpectEnd();
  });
  if (c.message == nullptr) {
    EXPECT_EQ(nDlgResult, CHOICE_RENAME);
    EXPECT_STREQ(szMsg, c.typed);
  }
}

const std::string kLongName(100, 'N');
const std::string kLongNameMessage = std::string(79, 'N') + " is an invalid filename.";

// The refusals of a name that is no name in the destination's directory, as
// texts that live as long as the test program.
const char *Kept(std::string text) {
  static std::deque<std::string> texts;
  return texts.emplace_back(std::move(text)).c_str();
}
const char *NotAName(const std::string &name) {
  return Kept(name + " is not a file name. Please type a name without a drive or directory.");
}
const char *Device(const std::string &name) {
  return Kept(name + " is the name of a device. Please choose another name.");
}

INSTANTIATE_TEST_SUITE_P(Names, NameCheckTest,
                         ::testing::Values(NameCase{"NEWREPORT.TXT", "NEWREPORT.TXT is an invalid filename."},
                                           NameCase{"VERYLONGNAME", "VERYLONGNAME is an invalid filename."},
                                           NameCase{"REPORT.TEXT", "REPORT.TEXT is an invalid filename."},
                                           NameCase{".TXT", ".TXT is an invalid filename."},
                                           NameCase{"A+B.TXT", "A+B.TXT is an invalid filename."},
                                           NameCase{"A;B", "A;B is an invalid filename."},
                                           NameCase{"OLD\\.TXT", "OLD\\.TXT is an invalid filename."},
                                           NameCase{"OLD\\TOOLONGNAME", "OLD\\TOOLONGNAME is an invalid filename."},
                                           NameCase{"R*.TXT", "Global characters (* and ?)\tare not permitted"},
                                           NameCase{"R?", "Global characters (* and ?)\tare not permitted"},
                                           NameCase{"SUB\\", "SUB\\\rPath must not end with a backslash (\\)"},
                                           NameCase{kLongName.c_str(), kLongNameMessage.c_str()},
                                           // A new name stays in the destination's directory.
                                           NameCase{"OLD\\NEW.TXT", NotAName("OLD\\NEW.TXT")},
                                           NameCase{"TOOLONGDIR\\NEW.TXT", NotAName("TOOLONGDIR\\NEW.TXT")},
                                           NameCase{"..\\RN.TXT", NotAName("..\\RN.TXT")},
                                           NameCase{"C:\\NEW.TXT", NotAName("C:\\NEW.TXT")},
                                           NameCase{"\\WINDOWS\\WIN.INI", NotAName("\\WINDOWS\\WIN.INI")},
                                           NameCase{"C:NEW.TXT", "C:NEW.TXT is an invalid filename."},
                                           NameCase{"CON", Device("CON")}, NameCase{"NUL.TXT", Device("NUL.TXT")},
                                           NameCase{"LPT3", Device("LPT3")}, NameCase{"COM1.DAT", Device("COM1.DAT")},
                                           NameCase{"CONS.TXT", nullptr}, NameCase{"COM5", nullptr},
                                           NameCase{"A.B.C", nullptr}, NameCase{"MY FILE.TXT", nullptr},
                                           NameCase{"REPORT2.TXT", nullptr}),
                         [](const auto &test) {
                           std::string_view typed = test.param.typed;
                           return typed.size() > 20 ? std::to_string(typed.size()) + "Characters"
                                                    : fendral::test::CaseName(typed);
                         });

}  // namespace
}  // namespace fendral::test
