// One pass over a disk: the destination check, the copy buffer, and the
// split member that begins on the disk, joined after the walk.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "transfer/transfer.h"
#include "update_pc.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

// Exercises a single pass over disk 1 of a transfer set, run under a progress dialog while a robot
// script answers whatever boxes come up. Each test describes the disks in the set, calls Pass, and
// then checks three things: the dialog contents captured on return, the program's global counters
// and flags, and the files left on the simulated pc. The flags matter as much as the files, since
// they tell a pass that wants another from one that was aborted.
class PassTest : public UpdatePcTest {
 protected:
  void SetUp() override {
    pc.Removable('A').Removable('B').Fixed('C').System("cwd", "C:\\FENDRAL");
    pc.MkDir("C:\\FENDRAL");
    pc.Media('A', {"set1", "set2"});
    pc.Load();
    StartModule();
  }

  ProgressShown Pass(const Robot::Script &script, const char *lpszTo = "C:\\") {
    ProgressShown outcome;
    set.Insert(1);
    robot.Run(
        [&](HINSTANCE) {
          outcome = PassUnderProgress(lpszTo);
          return 0;
        },
        script);
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
    return outcome;
  }

  // Disk 1: a whole member, then a member whose first piece is here and whose
  // second is on disk 2.
  void SplitOntoDiskTwo() {
    set.Disk(1).NextDisk().Split("\\BIG.DAT", 1, 2).Member("\\A.TXT", "aa", kMid).Member("\\BIG.DAT", "first-", kMid);
    set.Disk(2).Split("\\BIG.DAT", 1, 0).Member("\\BIG.DAT", "second", kMid);
  }

  TransferSet set{pc, 'A'};
  Robot robot;
};

TEST_F(PassTest, MemberBeginningHereIsJoinedAfterTheWalkAndAsksForAnotherPass) {
  SplitOntoDiskTwo();
  ProgressShown outcome = Pass([](Robot &r) {
    InsertWhenAsked(r, 2);
    r.ExpectEnd();
  });
  // The total is 2 bytes of A.TXT plus 12 of the joined BIG.DAT, so 14. A split member counts as
  // one file however many disks it spans, and it is listed after A.TXT because the join waits for
  // the walk to end.
  EXPECT_EQ(pc.Read("C:\\BIG.DAT"), "first-second");
  EXPECT_EQ(outcome.files, "2");
  EXPECT_EQ(outcome.total, "14");
  EXPECT_EQ(outcome.list, (std::vector<std::string>{"A.TXT", "BIG.DAT"}));
  EXPECT_EQ(lFilesUpdated, 2);
  EXPECT_EQ(lBytesUpdated, 14);
  EXPECT_TRUE(fPassAgain);
  EXPECT_FALSE(fSplitPending);
  EXPECT_TRUE(IsJoinedPiece("A:\\BIG.DAT"));
}

TEST_F(PassTest, CancelledJoinIsNotCountedAndAsksForNoPass) {
  SplitOntoDiskTwo();
  ProgressShown outcome = Pass([](Robot &r) {
    // Cancel answers the request for disk 2, and a second box must then be answered Yes. The piece
    // already on disk 1 must not survive as a partial BIG.DAT.
    r.ExpectMessageBox().Answer(IDCANCEL);
    r.ExpectMessageBox().Answer(IDYES);
    r.ExpectEnd();
  });
  EXPECT_FALSE(pc.Exists("C:\\BIG.DAT"));
  EXPECT_EQ(outcome.files, "1");
  EXPECT_EQ(outcome.list, std::vector<std::string>{"A.TXT"});
  EXPECT_FALSE(fPassAgain);
  EXPECT_TRUE(fAbort);
}

TEST_F(PassTest, DestinationThatCannotBeEnteredEndsTheRun) {
  set.Disk(1).Member("\\A.TXT", "aa", kMid);
  Pass(
      [](Robot &r) {
        // No disk was put in B:, so entering it raises the system's critical error before the
        // program's own message.
        CancelCriticalError(r);
        RobotBox box = r.ExpectMessageBox();
        EXPECT_EQ(box.text, "Destination drive not available.\rUpdate aborted.");
        EXPECT_EQ(box.flags, (UINT)(MB_TASKMODAL | MB_ICONINFORMATION));
        box.Answer(IDOK);
        r.ExpectEnd();
      },
      "B:\\");
  EXPECT_TRUE(fAbort);
  // _getdrive counts from 1 for A:, so 3 means C: is still current after the failure.
  EXPECT_EQ(_getdrive(), 3);
}

TEST_F(PassTest, NoMemoryForTheCopyBufferSkipsThePassWithoutAborting) {
  set.Disk(1).Member("\\A.TXT", "aa", kMid);
  Win16SetGlobalHeapLimit(4096);
  Pass([](Robot &r) {
    RobotBox box = r.ExpectMessageBox();
    EXPECT_EQ(box.text.rfind("Not enough memory to read source file\r", 0), 0u) << box.text;
    EXPECT_NE(box.text.find(" bytes available."), std::string::npos);
    EXPECT_EQ(box.caption, "Fendral");
    EXPECT_EQ(box.flags, (UINT)(MB_TASKMODAL | MB_ICONSTOP));
    box.Answer(IDOK);
    r.ExpectEnd();
  });
  EXPECT_FALSE(fAbort);
  EXPECT_FALSE(pc.Exists("C:\\A.TXT"));
}

}  // namespace
}  // namespace fendral::test
