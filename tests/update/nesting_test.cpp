// The dialogs a run stacks up, laid out on the screen together: the conflict
// dialog over the progress dialog, the rename dialog over both, the
// synchronize question over its status dialog; on the PC's smallest screen
// and on bigger ones, with the longest paths a run shows.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/case_names.h"
#include "support/dialog_cells.h"
#include "update_pc.h"
#include "win16/boot.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

// Folders that make the paths the dialogs show 78 characters long.
const char kDeepDir[] = "\\TRANSFER\\ACCOUNTS\\QUARTERS\\REPORTS1\\ARCHIVE1\\SUMMARY1\\BUDGETS1";

struct Screen {
  int cx, cy;
};

class NestingTest : public UpdatePcTest, public ::testing::WithParamInterface<Screen> {
 protected:
  void SetUp() override {
    LoadPc("capacity=1457664, cluster=512", {"set1"});
    Win16SetScreen(GetParam().cx, GetParam().cy, 16);
  }

  void TearDown() override { Win16SetScreen(640, 480, 16); }

  // The faults of the dialog on top and of those under it, with the screen.
  static void ExpectWhole(Robot &r, const std::string &caption) {
    r.ExpectDialog(caption);
    for (const std::string &fault : NestedDialogFaults(r.Active())) {
      ADD_FAILURE() << caption << ": " << fault << "\n" << r.Screen();
    }
  }

  TransferSet set{pc, 'A'};
  Robot robot;
};

TEST_P(NestingTest, ConflictRenameAndSynchronizeOverTheProgressDialog) {
  std::string dir = kDeepDir;
  std::string stamp = std::to_string(MAKESTAMP(kMid.date, kMid.time));
  set.Disk(1)
      .Member(dir + "\\BUDGET.XLS", "transfer", kMid)
      .RunLedger(
          "[xfer.settings]\r\nIncludeSubdirectories=YES\r\n[xfer.path]\r\nPATH1=C:\\TRANSFER\r\n"
          "[" +
          dir + "]\r\nBUDGET.XLS=" + stamp + "\r\n");
  pc.Write("D:" + dir + "\\BUDGET.XLS", "newer here", kNew);
  pc.Write("D:" + dir + "\\OLDBUDGT.XLS", "gone on the other PC", kOld);
  set.Insert(1);
  pc.Eject('A');
  robot.RunProgram(&UpdateModule, WinMain, [&](Robot &r) {
    r.ExpectDialog("Fendral Update Utility");
    r.Select(IDC_FROMLIST, "A:");
    r.Select(IDC_TOLIST, "D:");
    r.Click(IDC_START);
    InsertWhenAsked(r, 1, "\n");
    ExpectWhole(r, "Warning");
    r.Click(IDC_RENAME);
    ExpectWhole(r, "File Rename");
    r.Type("NEWBUDGT.XLS");
    r.Click(IDC_RENAMEOK);
    ExpectWhole(r, "Synchronizing Files");
    r.Click(IDC_VERIFYNO);
    RobotBox reminder = r.ExpectMessageBox();
    reminder.Answer(IDOK);
    ExpectWhole(r, "Update Complete");
    r.Click(IDC_SUMMARYOK);
    r.ExpectDialog("Fendral Update Utility");
    r.Click(IDC_OK);
    r.ExpectEnd();
  });
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(pc.Read("D:" + dir + "\\NEWBUDGT.XLS"), "transfer");
}

INSTANTIATE_TEST_SUITE_P(Screens, NestingTest, ::testing::Values(Screen{640, 480}, Screen{800, 544}, Screen{1056, 688}),
                         [](const auto &test) {
                           return std::to_string(test.param.cx) + "x" + std::to_string(test.param.cy);
                         });

}  // namespace
}  // namespace fendral::test
