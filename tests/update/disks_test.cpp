// Disk prompts: the texts, disk acceptance, the "," control file, split
// records fetched across a disk change.
#include <string>

#include "transfer/transfer.h"
#include "update_pc.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

// Compared exactly, including the two blanks before the second number.
const char kWrongDisk2[] =
    "The disk in drive A: is not disk number 2. Please replace this with disk number  2 and press <RETRY> "
    "or press <CANCEL> to stop this update.";

// Runs the disk prompts under a Robot that answers the message boxes and changes the disk in A:
// while they are up. In these functions TRUE from a prompt means that the user gave up, and fAbort
// is set with it; FALSE means that the right disk is in. nDisk and SplitTable carry the accepted
// disk's number and split records, so tests set or load them before the run and check them after
// it.
class DisksTest : public UpdatePcTest {
 protected:
  void SetUp() override {
    pc.Removable('A').Fixed('C').System("cwd", "C:\\FENDRAL");
    pc.MkDir("C:\\FENDRAL");
    // The robot's Insert takes a position in this list, counted from 0: 1 is set2 and 3 is
    // "blank". The set's own Insert takes the disk number, so set.Insert(2) and r.Insert('A', 1)
    // mean the same disk.
    pc.Media('A', {"set1", "set2", "set3", "blank"});
    pc.Disk("blank");
    pc.Load();
    StartModule();
  }

  // Gives back the program's own result, so a test can compare it directly; a script that failed
  // is reported here.
  int Run(const Robot::Program &program, const Robot::Script &script) {
    int rc = robot.Run(program, script);
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
    return rc;
  }

  TransferSet set{pc, 'A'};
  Robot robot;
};

// With TRUE the prompt asks for the disk after nDisk, so 1 leads to disk 2; with FALSE, as in the
// tests below, it asks for nDisk itself. Disk 3 is in the drive and is refused. Once disk 2 is
// accepted, nDisk has moved on and the split table has been loaded from it.
TEST_F(DisksTest, WrongDiskIsRefusedUntilTheAskedOneIsIn) {
  set.Disk(1);
  set.Disk(2).Split("\\DATA\\BIG.DAT", 1, 3);
  set.Disk(3);
  set.Insert(3);
  nDisk = 1;
  EXPECT_EQ(Run([](HINSTANCE) { return PromptForDisk('A', TRUE); },
                [&](Robot &r) {
                  RobotBox ask = r.ExpectMessageBox();
                  EXPECT_EQ(ask.text, "Please insert disk #2 into drive A:.\n");
                  EXPECT_EQ(ask.caption, "Fendral");
                  EXPECT_EQ(ask.flags, (UINT)(MB_TASKMODAL | MB_OKCANCEL));
                  ask.Answer(IDOK);
                  RobotBox wrong = r.ExpectMessageBox();
                  EXPECT_EQ(wrong.text, kWrongDisk2);
                  EXPECT_EQ(wrong.caption, "Fendral Update");
                  EXPECT_EQ(wrong.flags, (UINT)MB_RETRYCANCEL);
                  // The change is made before Retry is pressed, because the answer makes the
                  // prompt test the drive again.
                  r.Insert('A', 1);
                  wrong.Answer(IDRETRY);
                  r.ExpectEnd();
                }),
            FALSE);
  EXPECT_EQ(nDisk, 2);
  EXPECT_STREQ(SplitTable[0].szName, "\\DATA\\BIG.DAT");
  EXPECT_EQ(SplitTable[0].nNextDisk, 3);
}

TEST_F(DisksTest, CancelAtEitherQuestionAborts) {
  set.Disk(3);
  for (int nCancelAt = 0; nCancelAt < 2; ++nCancelAt) {
    // The first pass leaves fAbort set, so without this the second would prove nothing.
    fAbort = FALSE;
    nDisk = 2;
    // A robot for each pass keeps the failures of one out of the other.
    Robot one;
    int rc = one.Run([](HINSTANCE) { return PromptForDisk('A', FALSE); },
                     [&](Robot &r) {
                       RobotBox ask = r.ExpectMessageBox();
                       if (nCancelAt == 0) {
                         ask.Answer(IDCANCEL);
                       } else {
                         // Disk 3 is in the drive while 2 is asked for, so OK leads to the
                         // wrong-disk question, where the second pass cancels.
                         ask.Answer(IDOK);
                         r.ExpectMessageBox().Answer(IDCANCEL);
                       }
                       r.ExpectEnd();
                     });
    EXPECT_FALSE(one.Failed()) << one.Failure();
    EXPECT_EQ(rc, TRUE);
    EXPECT_TRUE(fAbort);
    EXPECT_FALSE(pc.Exists("A:\\~TARVEL~.002"));
  }
}

TEST_F(DisksTest, DiskWithoutControlFileIsTakenAndMarked) {
  pc.Insert('A', "blank");
  nDisk = 2;
  EXPECT_EQ(Run([](HINSTANCE) { return PromptForDisk('A', FALSE); },
                [&](Robot &r) {
                  r.ExpectMessageBox().Answer(IDOK);
                  r.ExpectEnd();
                }),
            FALSE);
  // The number sits in the file's name; the single comma is just content. With no sections in it,
  // the file announces no next disk and gives no split records.
  EXPECT_EQ(pc.Read("A:\\~TARVEL~.002"), ",");
  EXPECT_EQ(ProbeDiskNumber('A'), 2);
  EXPECT_FALSE(HasNextDisk('A'));
  EXPECT_STREQ(SplitTable[0].szName, "");
  EXPECT_STREQ(SplitTable[1].szName, "");
}

TEST_F(DisksTest, WriteProtectedDiskWithoutControlFileIsTakenUnmarked) {
  pc.Disk("blank", "writeprotect=1");
  pc.Insert('A', "blank");
  nDisk = 1;
  EXPECT_EQ(Run([](HINSTANCE) { return PromptForDisk('A', FALSE); },
                [&](Robot &r) {
                  r.ExpectMessageBox().Answer(IDOK);
                  // Critical errors are on: the system asks about the write.
                  RobotBox critical = r.ExpectMessageBox();
                  EXPECT_NE(critical.caption, "Fendral");
                  // Cancel gives up the write, not the prompt: the disk is still accepted and the
                  // result is FALSE, but no control file is left on it.
                  critical.Answer(IDCANCEL);
                  r.ExpectEnd();
                }),
            FALSE);
  EXPECT_FALSE(pc.Exists("A:\\~TARVEL~.001"));
}

// Stricter than PromptForDisk: a disk without a control file has number 0, which is not 2, so it
// is refused and not marked. The number wanted is passed in, and the question is repeated until it
// matches.
TEST_F(DisksTest, WaitForDiskRefusesWrongAndUnnumberedDisks) {
  set.Disk(1);
  set.Disk(2);
  set.Insert(1);
  EXPECT_EQ(Run([](HINSTANCE) { return WaitForDisk(0, 2, 'A'); },
                [&](Robot &r) {
                  RobotBox ask = r.ExpectMessageBox();
                  EXPECT_EQ(ask.text, "Please insert disk #2 into drive A:.");
                  EXPECT_EQ(ask.caption, "Fendral");
                  ask.Answer(IDOK);
                  RobotBox wrong = r.ExpectMessageBox();
                  EXPECT_EQ(wrong.text, "The disk in drive A: is not disk number 2.");
                  EXPECT_EQ(wrong.caption, "Fendral");
                  r.Insert('A', 3);  // no control file at all
                  wrong.Answer(IDRETRY);
                  RobotBox again = r.ExpectMessageBox();
                  EXPECT_EQ(again.text, "The disk in drive A: is not disk number 2.");
                  r.Insert('A', 1);
                  again.Answer(IDRETRY);
                  r.ExpectEnd();
                }),
            FALSE);
  EXPECT_EQ(ProbeDiskNumber('A'), 2);
}

TEST_F(DisksTest, WaitForDiskCancelSetsAbort) {
  // Disk 1 is not the disk asked for, so OK at the first box brings up the second, where the user
  // cancels.
  set.Disk(1);
  EXPECT_EQ(Run([](HINSTANCE) { return WaitForDisk(0, 2, 'A'); },
                [&](Robot &r) {
                  r.ExpectMessageBox().Answer(IDOK);
                  r.ExpectMessageBox().Answer(IDCANCEL);
                  r.ExpectEnd();
                }),
            TRUE);
  EXPECT_TRUE(fAbort);
}

// Disk 2's record names 1 as the start disk, so the fetch asks for disk 1 and repeats the question
// while disk 2 is still in. Then it reloads the table from disk 1, where the file is the second
// key. That is why the result is 2 and the next disk is 2, not the 0 that disk 2 recorded.
TEST_F(DisksTest, SplitRecordFetchAsksForTheStartDisk) {
  set.Disk(1).Split("\\DATA\\OTHER.DAT", 1, 0).Split("\\DATA\\BIG.DAT", 1, 2);
  set.Disk(2).Split("\\DATA\\BIG.DAT", 1, 0);
  set.Insert(2);
  ASSERT_EQ(LoadSplitTable('A'), 1);
  EXPECT_EQ(Run([](HINSTANCE) { return FindSplitRecord("A:\\DATA\\BIG.DAT", TRUE); },
                [&](Robot &r) {
                  const char *question =
                      "A:\\DATA\\BIG.DAT has been split accross backup media. Please insert disk 1 to begin "
                      "restoring this file.";
                  RobotBox ask = r.ExpectMessageBox();
                  EXPECT_EQ(ask.text, question);
                  EXPECT_EQ(ask.caption, "Morvane");
                  ask.Answer(IDOK);  // still disk 2: asked again
                  RobotBox again = r.ExpectMessageBox();
                  EXPECT_EQ(again.text, question);
                  r.Insert('A', 0);
                  again.Answer(IDOK);
                  r.ExpectEnd();
                }),
            2);
  EXPECT_STREQ(SplitTable[0].szName, "\\DATA\\OTHER.DAT");
  EXPECT_EQ(SplitTable[1].nNextDisk, 2);
}

TEST_F(DisksTest, SplitRecordFetchOnTheStartDiskAsksNothingAndReloads) {
  set.Disk(1).Split("\\DATA\\BIG.DAT", 1, 2);
  ASSERT_EQ(LoadSplitTable('A'), 1);
  // The planted second record is not on the disk, so its disappearance shows that the table is
  // reloaded even when no disk change was needed.
  lstrcpyn(SplitTable[1].szName, "\\STALE.DAT", PATH_SIZE);
  EXPECT_EQ(Run([](HINSTANCE) { return FindSplitRecord("A:\\DATA\\BIG.DAT", TRUE); }, [&](Robot &r) { r.ExpectEnd(); }),
            1);
  EXPECT_STREQ(SplitTable[1].szName, "");
  EXPECT_FALSE(Noticed(robot, "box "));
}

// A cancelled fetch returns 0, the same as for a file that is not split, so a caller has to look
// at fAbort to tell the two apart.
TEST_F(DisksTest, SplitRecordFetchCancelledAborts) {
  set.Disk(1).Split("\\DATA\\BIG.DAT", 1, 2);
  set.Disk(2).Split("\\DATA\\BIG.DAT", 1, 0);
  set.Insert(2);
  ASSERT_EQ(LoadSplitTable('A'), 1);
  EXPECT_EQ(Run([](HINSTANCE) { return FindSplitRecord("A:\\DATA\\BIG.DAT", TRUE); },
                [&](Robot &r) {
                  r.ExpectMessageBox().Answer(IDCANCEL);
                  r.ExpectEnd();
                }),
            0);
  EXPECT_TRUE(fAbort);
}

}  // namespace
}  // namespace fendral::test
