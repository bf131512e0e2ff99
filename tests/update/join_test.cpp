// Joining a plain member split across disks: the pieces appended with a
// prompt per disk, the checks of each next disk, Cancel, a full destination.
#include <string>

#include "engine/engine.h"
#include "transfer/transfer.h"
#include "update_pc.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

// 5/10/2000 12:00, and the days before and after.
const FileMeta kFirst = {.date = (20 << 9) | (5 << 5) | 10, .time = 12 << 11};
const FileMeta kDayEarlier = {.date = kFirst.date - 1, .time = kFirst.time};
const FileMeta kDayLater = {.date = kFirst.date + 1, .time = kFirst.time};

const char kSource[] = "A:\\DATA\\BIG.DAT";
const char kDest[] = "D:\\DATA\\BIG.DAT";
const char kKey[] = "\\DATA\\BIG.DAT";

struct JoinOutcome {
  int nResult = 0;
  ProgressShown shown;
};

class JoinTest : public UpdatePcTest {
 protected:
  void SetUp() override {
    LoadPc("capacity=1457664, cluster=512", {"set1", "set2", "set3"});
    StartModule();
  }

  // Joins record iRecord of the disk in A: in robot, under a progress dialog
  // whose counters start at 4 files and 100 bytes.
  static JoinOutcome JoinIn(Robot &robot, int iRecord, const Robot::Script &script, BYTE bAttrib = _A_ARCH) {
    JoinOutcome outcome;
    robot.Run(
        [&](HINSTANCE) {
          hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", 0, DISPLAYREST);
          SetDlgItemText(hwndProgress, IDC_FILESUPDATED, "4");
          SetDlgItemText(hwndProgress, IDC_TOTALBYTES, "100");
          AllocCopyBuffer();
          LoadSplitTable('A');
          outcome.nResult = JoinSplitMember(iRecord, kSource, kDest, bAttrib);
          CommitDestFiles();  // as the pass does at the end of each disk
          outcome.shown = ReadProgress();
          FreeCopyBuffer();
          DestroyWindow(hwndProgress);
          return 0;
        },
        script);
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
    return outcome;
  }

  JoinOutcome Join(int iRecord, const Robot::Script &script, BYTE bAttrib = _A_ARCH) {
    return JoinIn(robot, iRecord, script, bAttrib);
  }

  // Disk 1 holds a piece of another member first, then BIG.DAT's first
  // piece as its second record; disk 2 the second piece.
  void TwoDiskMember(const std::string &second, FileMeta secondMeta) {
    set.Disk(1).NextDisk().Split("\\DATA\\OTHER.DAT", 1, 0).Split(kKey, 1, 2).Member(kKey, "first-", kFirst);
    set.Disk(2).Split(kKey, 1, 0).Member(kKey, second, secondMeta);
    set.Insert(1);
  }

  TransferSet set{pc, 'A'};
  Robot robot;
};

TEST_F(JoinTest, ThreePiecesMakeOneFileWithTheFirstStamp) {
  set.Disk(1).NextDisk().Split("\\DATA\\OTHER.DAT", 1, 0).Split(kKey, 1, 2).Member(kKey, "first-", kFirst);
  set.Disk(2).NextDisk().Split(kKey, 1, 3).Member(kKey, "second-", kDayEarlier);
  set.Disk(3).Split(kKey, 1, 0).Member(kKey, "third", kFirst);
  set.Insert(1);
  pc.Write(kDest, "an old version, read-only", {.attrib = _A_RDONLY});
  JoinOutcome outcome = Join(
      1,
      [](Robot &r) {
        InsertWhenAsked(r, 2);
        InsertWhenAsked(r, 3);
        r.ExpectEnd();
      },
      _A_ARCH | _A_HIDDEN);
  EXPECT_EQ(outcome.nResult, 3);
  EXPECT_TRUE(JoinSplitMemberUpdated());
  EXPECT_EQ(pc.Read(kDest), "first-second-third");
  EXPECT_EQ(outcome.shown.files, "5");
  EXPECT_EQ(outcome.shown.total, std::to_string(100 + 18));
  struct find_t ft;
  ASSERT_EQ(_dos_findfirst(kDest, ATTR_FILES, &ft), 0u);
  EXPECT_EQ(ft.wr_date, kFirst.date);
  EXPECT_EQ(ft.wr_time, kFirst.time);
  EXPECT_EQ((unsigned)ft.attrib, (unsigned)(_A_ARCH | _A_HIDDEN));
  EXPECT_STREQ(SplitTable[0].szName, kKey);
  EXPECT_EQ(SplitTable[0].nNextDisk, 0);
}

TEST_F(JoinTest, NextDiskThatDoesNotContinueTheMemberStopsTheJoin) {
  struct Case {
    const char *what;
    const char *key;  // disk 2's first record
    int start;
    FileMeta meta;  // disk 2's piece
    int nResult;
    bool fDropped;  // disk 2's record goes from the table and the disk
  } cases[] = {
      {"another member", "\\DATA\\ELSE.DAT", 1, kFirst, -1, false},
      {"another start disk", kKey, 2, kFirst, -1, false},
      {"a newer piece", kKey, 1, kDayLater, -1, true},
  };
  set.Disk(1).NextDisk().Split("\\DATA\\OTHER.DAT", 1, 0).Split(kKey, 1, 2).Member(kKey, "first-", kFirst);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    pc.Write(kDest, "old");
    set.Disk(2).ControlText(std::string("[split.file]\r\n") + c.key + "=" + std::to_string(c.start) + " 0\r\n");
    set.Disk(2).Member(kKey, "second", c.meta);
    set.Insert(1);
    Robot one;
    int nResult = JoinIn(one, 1, [](Robot &r) {
                    InsertWhenAsked(r, 2);
                    r.ExpectEnd();
                  }).nResult;
    EXPECT_EQ(nResult, c.nResult);
    EXPECT_FALSE(JoinSplitMemberUpdated());
    EXPECT_EQ(pc.Read(kDest), "old");
    EXPECT_TRUE(pc.LeftoverFiles().empty());
    EXPECT_EQ(ReadIniValue(pc, "A:\\~TARVEL~.002", "split.file", kKey).has_value(),
              !c.fDropped && lstrcmp(c.key, kKey) == 0);
    if (c.fDropped) {
      EXPECT_STREQ(SplitTable[0].szName, "");
    }
    EXPECT_FALSE(fAbort);
  }
}

TEST_F(JoinTest, MissingNextPieceIsToldAndGivesTheDiskNumber) {
  set.Disk(1).NextDisk().Split("\\DATA\\OTHER.DAT", 1, 0).Split(kKey, 1, 2).Member(kKey, "first-", kFirst);
  set.Disk(2).Split(kKey, 1, 0);
  set.Insert(1);
  JoinOutcome outcome = Join(1, [](Robot &r) {
    InsertWhenAsked(r, 2);
    RobotBox missing = r.ExpectMessageBox();
    EXPECT_EQ(missing.text,
              "A:\\DATA\\BIG.DAT\nThe file being updated, which has been split on this backup media, no longer "
              "exists on this disk. Any earlier version on the destination is kept.");
    EXPECT_EQ(missing.caption, "File Error ");
    EXPECT_EQ(missing.flags, (UINT)(MB_TASKMODAL | MB_ICONEXCLAMATION));
    missing.Answer(IDOK);
    r.ExpectEnd();
  });
  EXPECT_EQ(outcome.nResult, 2);
  EXPECT_FALSE(JoinSplitMemberUpdated());
  EXPECT_FALSE(pc.Exists(kDest));
  EXPECT_EQ(outcome.shown.files, "4");
}

TEST_F(JoinTest, CancelAtThePromptAsksAndNoAsksForTheDiskAgain) {
  TwoDiskMember("second", kFirst);
  for (int nAnswer : {IDNO, IDYES}) {
    SCOPED_TRACE(nAnswer == IDNO ? "No" : "Yes");
    fAbort = FALSE;
    set.Insert(1);
    Robot one;
    int nResult =
        JoinIn(one, 1, [&](Robot &r) {
          r.ExpectMessageBox().Answer(IDCANCEL);
          RobotBox question = r.ExpectMessageBox();
          EXPECT_EQ(question.text,
                    "If you cancel the update process at this point, D:\\DATA\\BIG.DAT will be left as it was "
                    "before this update. Are you sure you want to cancel update now?");
          EXPECT_EQ(question.flags, (UINT)MB_YESNO);
          question.Answer(nAnswer);
          if (nAnswer == IDNO) InsertWhenAsked(r, 2);
          r.ExpectEnd();
        }).nResult;
    if (nAnswer == IDNO) {
      EXPECT_EQ(nResult, 2);
      EXPECT_EQ(pc.Read(kDest), "first-second");
      EXPECT_FALSE(fAbort);
    } else {
      // The version the No made stays whole.
      EXPECT_EQ(nResult, -1);
      EXPECT_EQ(pc.Read(kDest), "first-second");
      EXPECT_TRUE(pc.LeftoverFiles().empty());
      EXPECT_TRUE(fAbort);
    }
  }
}

TEST_F(JoinTest, CancelDuringTheCopyNoGoesOnYesKeepsThePrevious) {
  const std::string big(100000, 'x');
  set.Disk(1).Split(kKey, 1, 0).Member(kKey, big, kFirst);
  for (int nAnswer : {IDNO, IDYES}) {
    SCOPED_TRACE(nAnswer == IDNO ? "No" : "Yes");
    fAbort = FALSE;
    set.Insert(1);
    Robot one;
    int nResult = JoinIn(one, 0, [&](Robot &r) {
                    r.ExpectDialog("Update Status");
                    r.Click(IDC_CANCEL);
                    RobotBox question = r.ExpectMessageBox();
                    EXPECT_EQ(question.flags, (UINT)MB_YESNO);
                    question.Answer(nAnswer);
                    r.ExpectEnd();
                  }).nResult;
    if (nAnswer == IDNO) {
      EXPECT_EQ(nResult, 1);
      EXPECT_EQ(pc.Read(kDest), big);
    } else {
      EXPECT_EQ(nResult, -1);
      EXPECT_EQ(pc.Read(kDest), big);
      EXPECT_TRUE(pc.LeftoverFiles().empty());
      EXPECT_TRUE(fAbort);
    }
  }
}

TEST_F(JoinTest, FullDestinationLeavesNoPartialFile) {
  set.Disk(1).Split(kKey, 1, 0).Member(kKey, std::string(200000, 'x'), kFirst);
  set.Insert(1);
  pc.Write("D:\\FILLER.DAT", std::string(1457664 - 100 * 1024, 'f'));
  JoinOutcome outcome = Join(0, [](Robot &r) { r.ExpectEnd(); });
  EXPECT_EQ(outcome.nResult, -1);
  EXPECT_FALSE(pc.Exists(kDest));
  EXPECT_TRUE(pc.LeftoverFiles().empty());
  EXPECT_TRUE(fOutOfSpace);
  EXPECT_TRUE(fAbort);
  EXPECT_FALSE(Noticed(robot, "File error writing"));
}

TEST_F(JoinTest, SourceDriveNotReadyIsToldWithTheWordsRunTogether) {
  set.Disk(1).Split(kKey, 1, 0).Member(kKey, "x", kFirst);
  set.Insert(1);
  pc.Write(kDest, "kept");
  robot.Run(
      [&](HINSTANCE) {
        LoadSplitTable('A');
        pc.Eject('A');
        return JoinSplitMember(0, kSource, kDest, _A_ARCH);
      },
      [](Robot &r) {
        // Reading the member's stamp meets the empty drive first.
        CancelCriticalError(r);
        RobotBox box = r.ExpectMessageBox();
        EXPECT_EQ(box.text, "Sourcedrive A is not ready.");
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.flags, (UINT)MB_ICONEXCLAMATION);
        box.Answer(IDOK);
        r.ExpectEnd();
      });
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_TRUE(fAbort);
  EXPECT_EQ(pc.Read(kDest), "kept");
}

}  // namespace
}  // namespace fendral::test
