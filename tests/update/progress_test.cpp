// The progress dialog's list and Cancel button, and the completion dialog.
#include <string>

#include "update_pc.h"

namespace fendral::test {
namespace {

using win16::Robot;

class ProgressTest : public UpdatePcTest {
 protected:
  void SetUp() override {
    UpdatePcTest::SetUp();
    StartModule();
  }

  Robot robot;
};

TEST_F(ProgressTest, ListKeepsTheLatestFourteenNames) {
  std::vector<std::string> shown;
  robot.Run(
      [&](HINSTANCE) {
        hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", 0, DISPLAYREST);
        for (int i = 1; i <= 20; ++i) AddUpdatedName(("C:\\DATA\\SUB\\FILE" + std::to_string(i) + ".TXT").c_str());
        shown = ProgressList();
        DestroyWindow(hwndProgress);
        return 0;
      },
      [](Robot &r) { r.ExpectEnd(); });
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  ASSERT_EQ(shown.size(), 14u);
  EXPECT_EQ(shown.front(), "FILE7.TXT");
  EXPECT_EQ(shown.back(), "FILE20.TXT");
  EXPECT_EQ(nListLines, 14);
}

TEST_F(ProgressTest, CancelBeepsAndSetsAbortAndTheDialogStays) {
  bool fDone = false;
  robot.Run(
      [&](HINSTANCE) {
        hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", 0, DISPLAYREST);
        while (!fDone) PumpMessages();
        return IsWindow(hwndProgress) ? 1 : 0;
      },
      [&](Robot &r) {
        r.ExpectDialog("Update Status");
        r.Click(IDC_CANCEL);
        r.Click(IDC_CANCEL);
        EXPECT_EQ(r.Caption(), "Update Status");
        fDone = true;
        r.ExpectEnd();
      });
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_TRUE(fAbort);
  int nBeeps = 0;
  for (const std::string &line : robot.Transcript()) nBeeps += line == "beep 0";
  EXPECT_EQ(nBeeps, 2);
}

// The modeless dialog takes its keys through the pump as a dialog does.
TEST_F(ProgressTest, KeysPressCancelWhileTheRunPumps) {
  struct Case {
    WORD vk;
    bool fAlt;
  } cases[] = {{VK_ESCAPE, false}, {VK_RETURN, false}, {VK_SPACE, false}, {'C', true}};
  for (const Case &c : cases) {
    fAbort = FALSE;
    Robot keyRobot;
    keyRobot.Run(
        [&](HINSTANCE) {
          hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", 0, DISPLAYREST);
          while (!fAbort) PumpMessages();
          DestroyWindow(hwndProgress);
          return 0;
        },
        [&](Robot &r) {
          r.ExpectDialog("Update Status");
          r.Key(c.vk, false, c.fAlt);
          r.ExpectEnd();
        });
    EXPECT_FALSE(keyRobot.Failed()) << c.vk << ": " << keyRobot.Failure();
    EXPECT_TRUE(fAbort) << c.vk;
  }
}

TEST_F(ProgressTest, CompletionShowsTheCountsUnderTheGivenCaption) {
  nSummaryFiles = 3;
  lSummaryBytes = 300;
  lstrcpyn(szMsg, "Update Complete", sizeof szMsg);
  robot.Run([](HINSTANCE) { return DialogBox(hInstUpdate, "MVRESTCMPLTE", 0, RESTCMPLTE); },
            [](Robot &r) {
              r.ExpectDialog("Update Complete");
              EXPECT_EQ(r.Text(IDC_SUMMARYFILES), "3");
              EXPECT_EQ(r.Text(IDC_SUMMARYBYTES), "300");
              r.Key(VK_ESCAPE);  // its only button, OK
              r.ExpectEnd();
            });
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
}

TEST_F(ProgressTest, MissingStringReadsAsItsPlaceholder) {
  EXPECT_STREQ(LoadMsgString(IDS_FILEERROR, 0), "File Error ");
  EXPECT_STREQ(LoadMsgString(97 + 1000, 0), "Unable to load string1097.0");
  EXPECT_STREQ(LoadMsgString(IDS_DISKINDRIVE, 4), "The disk in drive ");
  EXPECT_STREQ(LoadMsgString(2, 3), "Unable to load string2.3");
}

}  // namespace
}  // namespace fendral::test
