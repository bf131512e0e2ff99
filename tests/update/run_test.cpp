// Whole runs from the Start button: disk after disk with a split member, a
// conflict settled by a new name, the synchronize pass and its reminder,
// Cancel at the first disk, a destination out of space.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "update_pc.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

// Drives the whole program through WinMain, from the choice of drives to the completion dialog. A
// test describes the disks and the files already on D:, then hands Run a script that normally
// calls Start, answers the prompts in the order they must appear, and ends with Finish. Finish
// returns the completion counts and the list of names, which are compared after the program has
// ended. Because the script expects each window in turn, the order of its steps is part of what is
// tested.
struct Summary {
  std::string files, bytes;
  std::vector<std::string> list;
};

class RunTest : public UpdatePcTest {
 protected:
  // DestinationOutOfSpaceEndsWithItsMessage computes its filler from this capacity, so the two
  // numbers must change together.
  void SetUp() override { LoadPc("capacity=1457664, cluster=512", {"set1", "set2", "set3"}); }

  // Picks A: and D:, presses Start and answers the first disk's prompt with
  // disk 1.
  static void Start(Robot &r) {
    r.ExpectDialog("Fendral Update Utility");
    r.Select(IDC_FROMLIST, "A:");
    r.Select(IDC_TOLIST, "D:");
    r.Click(IDC_START);
    InsertWhenAsked(r, 1, "\n");
  }

  // Waits for the completion dialog under its caption, reads it and the
  // progress list, closes the dialog and the program.
  static Summary Finish(Robot &r, const std::string &caption) {
    Summary summary;
    r.ExpectDialog(caption);
    summary.files = r.Text(IDC_SUMMARYFILES);
    summary.bytes = r.Text(IDC_SUMMARYBYTES);
    // Read while the completion dialog is still open, before the click below lets the run finish.
    summary.list = ProgressList();
    r.Click(IDC_SUMMARYOK);
    r.ExpectDialog("Fendral Update Utility");
    r.Click(IDC_OK);
    r.ExpectEnd();
    return summary;
  }

  void Run(const Robot::Script &script) {
    set.Insert(1);
    // The program must start with an empty drive, so that disk 1 goes in only when the script
    // answers the first prompt.
    pc.Eject('A');
    robot.RunProgram(&UpdateModule, WinMain, script);
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
  }

  TransferSet set{pc, 'A'};
  Robot robot;
};

TEST_F(RunTest, SplitMemberLeadsOntoDiskTwoWhichIsPassedThenDiskThreeIsAskedFor) {
  set.Disk(1)
      .NextDisk()
      .Split("\\DATA\\BIG.DAT", 1, 2)
      .Member("\\A.TXT", "aa", kMid)
      .Member("\\DATA\\BIG.DAT", "first-", kMid);
  // The second piece carries an older stamp than the file it completes.
  set.Disk(2)
      .NextDisk()
      .Split("\\DATA\\BIG.DAT", 1, 0)
      .Member("\\DATA\\BIG.DAT", "second", kOld)
      .Member("\\B.TXT", "bbb", kMid);
  set.Disk(3).Member("\\C.TXT", "cccc", kMid);
  Summary summary;
  Run([&](Robot &r) {
    Start(r);
    InsertWhenAsked(r, 2);        // by the join, after the walk of disk 1
    InsertWhenAsked(r, 3, "\n");  // after the pass over disk 2
    summary = Finish(r, "Update Complete");
  });
  // Four files, although five members lie on the three disks: the two pieces of BIG.DAT count
  // once. The bytes are 2 + 12 + 3 + 4 = 21.
  EXPECT_EQ(summary.files, "4");
  EXPECT_EQ(summary.bytes, std::to_string(2 + 12 + 3 + 4));
  // BIG.DAT comes before B.TXT because it is joined at the end of disk 1, before disk 2 gets its
  // own pass. That pass must not list it a second time.
  EXPECT_EQ(summary.list, (std::vector<std::string>{"A.TXT", "BIG.DAT", "B.TXT", "C.TXT"}));
  EXPECT_EQ(pc.Read("D:\\DATA\\BIG.DAT"), "first-second");
  EXPECT_EQ(pc.Read("D:\\C.TXT"), "cccc");
  // The old stamp on the second piece must not raise the conflict dialog against the BIG.DAT just
  // written.
  EXPECT_FALSE(Noticed(robot, "Warning"));
}

TEST_F(RunTest, RenamedFileIsKeptAndADeclinedDeletionEndsWithTheReminder) {
  // The ledger entry for X.TXT carries the same stamp as the member on the disk, written as a
  // decimal number.
  std::string stamp = std::to_string(MAKESTAMP(kMid.date, kMid.time));
  set.Disk(1)
      .Member("\\DATA\\X.TXT", "transfer", kMid)
      .RunLedger(
          "[xfer.settings]\r\nIncludeSubdirectories=YES\r\n[xfer.path]\r\nPATH1=C:\\DATA\r\n"
          "[\\DATA]\r\nX.TXT=" +
          stamp + "\r\n");
  // Newer than the member on the disk, which is what brings up the Warning dialog. OLD.TXT has no
  // ledger entry and so becomes the candidate for deletion.
  pc.Write("D:\\DATA\\X.TXT", "newer here", kNew);
  pc.Write("D:\\DATA\\OLD.TXT", "gone on the other PC", kOld);
  pc.Write("D:\\FENDRAL.TMP\\KEEP.ME", "not the ledger's");
  Summary summary;
  Run([&](Robot &r) {
    Start(r);
    r.ExpectDialog("Warning");
    r.Click(IDC_RENAME);
    r.ExpectDialog("File Rename");
    r.Type("NEW.TXT");
    r.Click(IDC_RENAMEOK);
    // This dialog is expected only once. NEW.TXT is not in the ledger either, but a file the user
    // has just renamed must not be offered for deletion.
    r.ExpectDialog("Synchronizing Files");
    EXPECT_EQ(r.Text(IDC_VERIFYTEXT),
              "When you transferred these files you enabled the synchronize option. This option will delete the "
              "files within the transfer configurations on this pc which no longer exist on the transfer pc. Do "
              "you want to delete D:\\DATA\\OLD.TXT?");
    r.Click(IDC_VERIFYNO);
    RobotBox reminder = r.ExpectMessageBox();
    EXPECT_EQ(reminder.caption, "Reminder");
    EXPECT_EQ(reminder.text.rfind("Because you chose not to delete file(s)", 0), 0u);
    EXPECT_NE(reminder.text.find("and from the destination to the source."), std::string::npos);
    reminder.Answer(IDOK);
    summary = Finish(r, "Update Complete");
  });
  EXPECT_EQ(pc.Read("D:\\DATA\\NEW.TXT"), "transfer");
  EXPECT_EQ(pc.Read("D:\\DATA\\X.TXT"), "newer here");
  EXPECT_TRUE(pc.Exists("D:\\DATA\\OLD.TXT"));
  // The clean-up removes the ledger but leaves a file it does not own, and with it the directory.
  EXPECT_FALSE(pc.Exists("D:\\FENDRAL.TMP\\SYNC.DB"));
  EXPECT_TRUE(pc.Exists("D:\\FENDRAL.TMP\\KEEP.ME"));
}

// A new name that leads out of the directory is refused and asked again;
// the name given then is updated and kept by the synchronize pass.
TEST_F(RunTest, ARenameOutOfTheDirectoryIsAskedAgainAndTheNameGivenThenIsKept) {
  std::string stamp = std::to_string(MAKESTAMP(kMid.date, kMid.time));
  set.Disk(1)
      .Member("\\DATA\\X.TXT", "transfer", kMid)
      .RunLedger(
          "[xfer.settings]\r\nIncludeSubdirectories=YES\r\n[xfer.path]\r\nPATH1=C:\\DATA\r\n"
          "[\\DATA]\r\nX.TXT=" +
          stamp + "\r\n");
  pc.Write("D:\\DATA\\X.TXT", "newer here", kNew);
  Run([&](Robot &r) {
    Start(r);
    r.ExpectDialog("Warning");
    r.Click(IDC_RENAME);
    r.ExpectDialog("File Rename");
    r.Type("..\\RN.TXT");
    r.Click(IDC_RENAMEOK);
    RobotBox refusal = r.ExpectMessageBox();
    EXPECT_EQ(refusal.text, "..\\RN.TXT is not a file name. Please type a name without a drive or directory.");
    refusal.Answer(IDOK);
    // The name typed is selected, to be typed over.
    r.ExpectDialog("File Rename");
    r.Type("NEW.TXT");
    r.Click(IDC_RENAMEOK);
    // The synchronize pass finds nothing to offer: NEW.TXT is kept.
    Finish(r, "Update Complete");
  });
  EXPECT_EQ(pc.Read("D:\\DATA\\NEW.TXT"), "transfer");
  EXPECT_EQ(pc.Read("D:\\DATA\\X.TXT"), "newer here");
  EXPECT_FALSE(pc.Exists("D:\\RN.TXT"));
}

TEST_F(RunTest, CancelAtTheFirstDiskEndsAbortedWithNothingDone) {
  set.Disk(1).Member("\\A.TXT", "aa", kMid);
  Summary summary;
  Run([&](Robot &r) {
    r.ExpectDialog("Fendral Update Utility");
    r.Select(IDC_FROMLIST, "A:");
    r.Select(IDC_TOLIST, "D:");
    r.Click(IDC_START);
    // A single Cancel is enough here. No confirming box follows, unlike the Cancel during a join
    // in PassTest.
    r.ExpectMessageBox().Answer(IDCANCEL);
    summary = Finish(r, "Update Aborted");
  });
  EXPECT_EQ(summary.files, "0");
  EXPECT_EQ(summary.bytes, "0");
  EXPECT_FALSE(pc.Exists("D:\\A.TXT"));
}

TEST_F(RunTest, DestinationOutOfSpaceEndsWithItsMessage) {
  // The filler takes all but 20,480 bytes of the capacity. A.TXT needs one 512-byte cluster and
  // fits, while the 40,000 bytes of BIG.DAT do not.
  pc.Write("D:\\FILLER.DAT", std::string(1457664 - 20 * 1024, 'f'));
  set.Disk(1)
      .Member("\\A.TXT", "aa", kMid)
      .Member("\\BIG.DAT", std::string(40000, 'b'), kMid)
      .Member("\\C.TXT", "cc", kMid);
  Summary summary;
  Run([&](Robot &r) {
    Start(r);
    RobotBox box = r.ExpectMessageBox();
    EXPECT_EQ(box.text, "Update Aborted. Insufficient space on dest to complete update.");
    EXPECT_EQ(box.owner, "Update Status");
    box.Answer(IDOK);
    summary = Finish(r, "Update Aborted");
  });
  EXPECT_EQ(summary.files, "1");
  EXPECT_TRUE(pc.Exists("D:\\A.TXT"));
  EXPECT_FALSE(pc.Exists("D:\\BIG.DAT"));
  // C.TXT would fit in the space left, so its absence shows that the run stops at the first file
  // without room instead of skipping it.
  EXPECT_FALSE(pc.Exists("D:\\C.TXT"));
}

}  // namespace
}  // namespace fendral::test
