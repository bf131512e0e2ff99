// The walk over a transfer disk: which members are copied, the conflicts,
// the plain copy with its errors, and the counters, list and ledger.
#include <fcntl.h>
#include <linux/openat2.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "compressed.h"
#include "engine/engine.h"
#include "expand/expand.h"
#include "host/system_calls.h"
#include "transfer/transfer.h"
#include "update_pc.h"
#include "win16/faults.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

// Each test lays out a transfer disk and the files it will meet, runs UpdateDirectory through Walk
// while a script answers the boxes, and then checks what was left behind: files, dialog, ledger
// and flags. Walk hands back the dialog's contents because the dialog is gone by the time the
// checks run. The program's flags and counters are globals that outlive a walk. StartModule clears
// them once per test, and the tests that loop over cases clear fAbort again before each walk,
// since a stop in one case would otherwise carry into the next.
const char kLedger[] = "C:\\FENDRAL\\fendral.db";

class WalkTest : public UpdatePcTest {
 protected:
  // Replaces the base SetUp without calling it, because D: needs a known size here: 65536 bytes in
  // clusters of 512, so 128 clusters. StartModule has to follow LoadPc, as it builds the ledger's
  // path from the current directory, and kLedger names the same file only when that is C:\FENDRAL.
  void SetUp() override {
    LoadPc("capacity=65536, cluster=512", {"set1", "set2"});
    StartModule();
  }

  // Walks the disk in A: into lpszTo under a progress dialog.
  ProgressShown Walk(const Robot::Script &script, const char *lpszTo = "C:\\", int nDiskIn = 1) {
    ProgressShown outcome;
    set.Insert(nDiskIn);
    Robot robot;
    robot.Run(
        [&](HINSTANCE) {
          hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", 0, DISPLAYREST);
          AllocCopyBuffer();
          LoadSplitTable('A');
          UpdateDirectory("A:\\*.*", lpszTo, "*.*");
          CommitDestFiles();  // as the pass does at the end of each disk
          outcome = ReadProgress();
          FreeCopyBuffer();
          DestroyWindow(hwndProgress);
          return 0;
        },
        script);
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
    return outcome;
  }

  // Script for a walk that must finish without asking anything: it expects the end at once, so a
  // message box or warning makes the robot fail.
  static void NoQuestions(Robot &r) { r.ExpectEnd(); }

  // The update ledger's entry for a file, as the program reads it.
  static std::string LedgerEntry(const char *lpszSection, const char *lpszKey) {
    char szValue[PATH_SIZE];
    // A missing entry reads as the default given here, which is how the tests see that no update
    // was recorded. The section is the directory without its drive, such as \DATA.
    GetPrivateProfileString(lpszSection, lpszKey, "", szValue, sizeof szValue, kLedger);
    return szValue;
  }

  // pc belongs to the base class, so it is constructed before this member and destroyed after it.
  TransferSet set{pc, 'A'};
};

// More files than a batch holds: the batches close by their count, and
// every file is put in place, counted and recorded.
TEST_F(WalkTest, MoreFilesThanABatchHoldsAreAllPutInPlace) {
  const int kFiles = 300;
  for (int i = 0; i < kFiles; ++i) {
    set.Disk(1).Member("\\D" + std::to_string(i % 3) + "\\F" + std::to_string(i) + ".DAT", std::to_string(i), kMid);
  }
  ProgressShown outcome = Walk(NoQuestions);
  EXPECT_EQ(outcome.files, std::to_string(kFiles));
  for (int i = 0; i < kFiles; i += 37) {
    std::string dir = "\\D" + std::to_string(i % 3), name = "F" + std::to_string(i) + ".DAT";
    EXPECT_EQ(pc.Read("C:" + dir + "\\" + name), std::to_string(i));
    EXPECT_EQ(LedgerEntry(dir.c_str(), name.c_str()), std::to_string(MAKESTAMP(kMid.date, kMid.time)));
  }
  EXPECT_EQ(pc.LeftoverFiles(), std::vector<std::string>{});
}

// New files that killed runs left go from every directory the walk visits,
// also where it copies nothing; a running process's stay.
TEST_F(WalkTest, NewFilesOfEndedRunsGoFromEveryDirectoryVisited) {
  set.Disk(1).Member("\\DATA\\SAME.TXT", "same", kMid).Member("\\DATA\\SUB\\NEW.TXT", "new", kMid);
  pc.Write("C:\\DATA\\SAME.TXT", "same", kMid);
  pc.MkDir("C:\\DATA\\SUB");
  int ended = EndedProcessId();
  for (const char *dir : {"C:\\", "C:\\DATA", "C:\\DATA\\SUB"}) {
    pc.LeaveNewFile(dir, "SAME.TXT", ended);
    pc.LeaveNewFile(dir, "BIG.DAT", ended);
  }
  std::string running = pc.LeaveNewFile("C:\\DATA", "OTHER.TXT", getppid());
  Walk(NoQuestions);
  EXPECT_EQ(pc.LeftoverFiles(), std::vector<std::string>{running});
  EXPECT_EQ(pc.Read("C:\\DATA\\SUB\\NEW.TXT"), "new");
}

TEST_F(WalkTest, TreeIsCopiedWithoutControlFilesWithStampsAndAttributes) {
  set.Disk(1)
      .Member("\\README.TXT", "read me", kMid)
      .Member("\\DATA\\~TARVEL~", "not a member")
      .Member("\\DATA\\~TARVEL~.XYZ", "not a member")
      .Member("\\DATA\\SUB\\DEEP.DAT", "deep", {.date = kMid.date, .time = kMid.time, .attrib = _A_HIDDEN | _A_SYSTEM})
      .Member("\\DATA\\EMPTY.DAT", "", kMid);
  pc.MkDir("A:\\NOTHING");
  // Older than the member, so the times allow the copy. The read-only attribute must neither stop
  // it nor survive it: the attributes read back below are 0.
  pc.Write("C:\\README.TXT", "old, read-only", {.date = kOld.date, .time = kOld.time, .attrib = _A_RDONLY});
  ProgressShown outcome = Walk(NoQuestions);
  EXPECT_EQ(pc.Read("C:\\README.TXT"), "read me");
  EXPECT_EQ(pc.Read("C:\\DATA\\SUB\\DEEP.DAT"), "deep");
  EXPECT_EQ(pc.Read("C:\\DATA\\EMPTY.DAT"), "");
  EXPECT_FALSE(pc.Exists("C:\\~TARVEL~.001"));
  EXPECT_FALSE(pc.Exists("C:\\DATA\\~TARVEL~"));
  EXPECT_FALSE(pc.Exists("C:\\DATA\\~TARVEL~.XYZ"));
  EXPECT_FALSE(pc.Exists("C:\\NOTHING"));
  EXPECT_EQ(outcome.files, "3");
  // 7 bytes of README.TXT, 4 of DEEP.DAT and none of EMPTY.DAT, which still counts as one of the
  // three files.
  EXPECT_EQ(outcome.total, "11");
  // A directory's own files come before those of its subdirectories: EMPTY.DAT is listed ahead of
  // DEEP.DAT although it was added to the disk after it.
  EXPECT_EQ(outcome.list, (std::vector<std::string>{"README.TXT", "EMPTY.DAT", "DEEP.DAT"}));
  struct find_t ft;
  ASSERT_EQ(_dos_findfirst("C:\\DATA\\SUB\\DEEP.DAT", ATTR_FILES, &ft), 0u);
  EXPECT_EQ((unsigned)ft.attrib, (unsigned)(_A_HIDDEN | _A_SYSTEM));
  ASSERT_EQ(_dos_findfirst("C:\\README.TXT", ATTR_FILES, &ft), 0u);
  EXPECT_EQ((unsigned)ft.attrib, 0u);
  ASSERT_EQ(_dos_findfirst("C:\\DATA\\EMPTY.DAT", ATTR_FILES, &ft), 0u);
  EXPECT_EQ(ft.wr_date, kMid.date);
  EXPECT_EQ(ft.wr_time, kMid.time);
  EXPECT_EQ(LedgerEntry("\\DATA", "EMPTY.DAT"), std::to_string(MAKESTAMP(kMid.date, kMid.time)));
}

// Every system call the walk makes, counted: a 4 KB member copied onto an
// empty drive costs at most 32 (cp -a needs about 36), one found up to date
// by a run that lists both drives afresh at most 8 (a stat and a read of
// its DOS attributes on each drive, one look at the source drive).
TEST_F(WalkTest, AMemberCostsAFewSystemCalls) {
  constexpr unsigned long kMembers = 200;
  TransferDisk &disk = set.Disk(1);
  for (unsigned long i = 0; i < kMembers; ++i) disk.Member("\\F" + std::to_string(i) + ".DAT", std::string(4096, 'x'), kMid);
  // The entries of the C library that enter no kernel (the clocks are read
  // in the vDSO) are no system calls.
  auto calls = [] {
    const std::set<std::string> library{"clock_gettime", "time", "localtime_r", "getenv", "setlocale", "atexit"};
    unsigned long n = 0;
    for (const char *name = win16::host::NextSystemCall(nullptr); name; name = win16::host::NextSystemCall(name))
      if (library.count(name) == 0) n += win16::host::CallCount(name);
    return n;
  };
  win16::host::ResetCallCounts();
  EXPECT_EQ(Walk(NoQuestions).files, std::to_string(kMembers));
  EXPECT_LE(calls(), 32 * kMembers);
  Win16UnloadPc();
  ASSERT_TRUE(Win16LoadPc());
  win16::host::ResetCallCounts();
  EXPECT_EQ(Walk(NoQuestions).files, "0");
  EXPECT_LE(calls(), 8 * kMembers);
}

// The members opened for reading, in the order they were opened.
std::vector<std::string> g_membersOpened;
win16::host::SystemCall g_realOpenat2;

long RecordingOpenat2(int dirFd, const char *pszPath, struct open_how *pHow, size_t cbHow) {
  std::string path = pszPath;
  if ((pHow->flags & O_ACCMODE) == O_RDONLY && path.size() > 4 && path.compare(path.size() - 4, 4, ".DAT") == 0)
    g_membersOpened.push_back(path);
  return reinterpret_cast<decltype(&RecordingOpenat2)>(g_realOpenat2)(dirFd, pszPath, pHow, cbHow);
}

// The subdirectories, hidden or not and more of them than one search of the
// files notes, are each walked once, in the order of the disk's listing,
// after the files of their parent and before the next subdirectory.
TEST_F(WalkTest, EverySubdirectoryIsWalkedOnceAfterTheFilesOfItsParent) {
  TransferDisk &disk = set.Disk(1);
  std::vector<std::string> expected{"ROOT.DAT", "ZED.DAT"};
  for (int i = 0; i < 70; ++i) {
    char szDir[8];
    std::snprintf(szDir, sizeof szDir, "D%02d", i);
    disk.Member("\\" + std::string(szDir) + "\\F.DAT", szDir, kMid);
    expected.push_back(std::string(szDir) + "/F.DAT");
    if (i == 5) expected.push_back("D05/INNER/G.DAT");
  }
  disk.Member("\\D05\\INNER\\G.DAT", "inner", kMid);
  disk.Member("\\ROOT.DAT", "root", kMid);
  disk.Member("\\ZED.DAT", "last", kMid);
  set.Insert(1);
  ASSERT_EQ(_dos_setfileattr("A:\\D07", _A_HIDDEN), 0u);
  ASSERT_EQ(_dos_setfileattr("A:\\D66", _A_SYSTEM), 0u);
  g_membersOpened.clear();
  g_realOpenat2 = win16::host::GetSystemCall("openat2");
  ASSERT_TRUE(win16::host::SetSystemCall("openat2", reinterpret_cast<win16::host::SystemCall>(&RecordingOpenat2)));
  ProgressShown shown = Walk(NoQuestions);
  win16::host::SetSystemCall("openat2", nullptr);
  EXPECT_EQ(shown.files, "73");
  EXPECT_EQ(g_membersOpened, expected);
  EXPECT_EQ(pc.Read("C:\\D69\\F.DAT"), "D69");
  EXPECT_EQ(pc.Read("C:\\D05\\INNER\\G.DAT"), "inner");
}

TEST_F(WalkTest, TimesAndTheLedgerDecide) {
  struct Case {
    const char *what;
    FileMeta dest;
    const char *ledger;   // the destination's entry, none when null
    const char *warning;  // the start of the conflict text, none when null
  } cases[] = {
      {"destination older", kOld, nullptr, nullptr},
      {"equal stamps", kMid, nullptr, nullptr},
      {"destination newer", kNew, nullptr, "Fendral has found a newer verion"},
      {"changed since its update, source newer", kOld, "1", "Fendral is about to transfer"},
      {"changed since its update, equal stamps", kMid, "1", "Fendral is about to transfer"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fAbort = FALSE;
    lFilesUpdated = 0;
    nListLines = 0;
    set.Disk(1).Member("\\DATA\\X.TXT", "transfer", kMid);
    pc.Write("C:\\DATA\\X.TXT", "destination", c.dest);
    // A null value deletes the key. Without that, the entry recorded by the copy in the first case
    // would still be there in the third, where it would not match the newer destination and could
    // bring up the other warning.
    WritePrivateProfileString("\\DATA", "X.TXT", c.ledger, kLedger);
    Walk([&](Robot &r) {
      if (c.warning) {
        r.ExpectDialog("Warning");
        EXPECT_EQ(r.Text(IDC_WARNTEXT).rfind(c.warning, 0), 0u) << r.Text(IDC_WARNTEXT);
        r.Click(IDC_WARNCANCEL);
      }
      r.ExpectEnd();
    });
    // True for the first case alone. Equal stamps are skipped without a word, and the warnings are
    // answered with Cancel, which leaves the file alone and sets fAbort.
    bool fCopied = c.dest.date == kOld.date && !c.ledger;
    EXPECT_EQ(pc.Read("C:\\DATA\\X.TXT"), fCopied ? "transfer" : "destination");
    EXPECT_EQ(lFilesUpdated, fCopied ? 1 : 0);
    EXPECT_EQ(fAbort, c.warning != nullptr);
    // With an entry written beforehand, finding one afterwards would prove nothing about the copy.
    if (!c.ledger) {
      EXPECT_EQ(LedgerEntry("\\DATA", "X.TXT") != "", fCopied);
    }
  }
}

TEST_F(WalkTest, RenameCopiesUnderTheNewNameAndRecordsIt) {
  set.Disk(1).Member("\\DATA\\X.TXT", "transfer", kMid);
  pc.Write("C:\\DATA\\X.TXT", "destination", kNew);
  ProgressShown outcome = Walk([](Robot &r) {
    r.ExpectDialog("Warning");
    r.Click(IDC_RENAME);
    r.ExpectDialog("File Rename");
    r.Type("NEW.TXT");
    r.Click(IDC_RENAMEOK);
    r.ExpectEnd();
  });
  EXPECT_EQ(pc.Read("C:\\DATA\\X.TXT"), "destination");
  EXPECT_EQ(pc.Read("C:\\DATA\\NEW.TXT"), "transfer");
  EXPECT_EQ(outcome.list, std::vector<std::string>{"NEW.TXT"});
  // StartModule cleared the list's head, so a handle here comes from this walk. The node holds the
  // full destination path under the new name, with the member's stamp.
  ASSERT_NE(hRenamedFirst, 0);
  auto *pNode = (RenamedFile *)GlobalLock(hRenamedFirst);
  EXPECT_STREQ(pNode->szPath, "C:\\DATA\\NEW.TXT");
  EXPECT_EQ(pNode->tsStamp, MAKESTAMP(kMid.date, kMid.time));
  GlobalUnlock(hRenamedFirst);
}

TEST_F(WalkTest, MemberBegunOnAnEarlierDiskIsJoinedFromItsFirstPiece) {
  set.Disk(1).NextDisk().Split("\\BIG.DAT", 1, 2).Member("\\BIG.DAT", "first-", kMid);
  set.Disk(2).Split("\\BIG.DAT", 1, 0).Member("\\BIG.DAT", "second", kOld).Member("\\C.TXT", "c", kMid);
  ProgressShown outcome = Walk(
      [](Robot &r) {
        RobotBox fetch = r.ExpectMessageBox();
        EXPECT_EQ(fetch.text,
                  "A:\\BIG.DAT has been split accross backup media. Please insert disk 1 to begin restoring this "
                  "file.");
        r.Insert('A', 0);
        fetch.Answer(IDOK);
        InsertWhenAsked(r, 2);
        r.ExpectEnd();
      },
      "C:\\", 2);
  EXPECT_EQ(pc.Read("C:\\BIG.DAT"), "first-second");
  EXPECT_EQ(pc.Read("C:\\C.TXT"), "c");
  EXPECT_EQ(outcome.files, "2");
  EXPECT_EQ(outcome.list, (std::vector<std::string>{"BIG.DAT", "C.TXT"}));
  // The entry records the stamp the file was given, the first piece's, so
  // that the next run does not take the file for one changed here.
  EXPECT_EQ(LedgerEntry("", "BIG.DAT"), std::to_string(MAKESTAMP(kMid.date, kMid.time)));
  EXPECT_FALSE(LedgerChanged("C:\\BIG.DAT", StampOfFile("C:\\BIG.DAT")));
  EXPECT_FALSE(fPassAgain);
}

// A member that does not open: a file another program holds is a sharing
// violation and is passed over; one that this user may not read is no
// sharing violation and ends the walk.
class MemberNotOpenedTest : public WalkTest, public ::testing::WithParamInterface<int> {};

TEST_P(MemberNotOpenedTest, SharingViolationOnlyForAFileAnotherProgramHolds) {
  bool fSharing = GetParam() == WIN16_ESHARING;
  set.Disk(1).Member("\\A.TXT", "a", kMid).Member("\\B.TXT", "b", kMid);
  // The control file is read before the member opens.
  Win16InjectFault(WIN16_FAULT_OPEN, 1, GetParam());
  std::string text;
  Walk([&](Robot &r) {
    RobotBox box = r.ExpectMessageBox();
    text = box.text;
    box.Answer(IDOK);
    r.ExpectEnd();
  });
  EXPECT_EQ(text, fSharing ? "A Sharing Violation has occurred opening A:\\A.TXT"
                           : "File error opening A:\\A.TXT\rFunction aborted.\r ");
  EXPECT_EQ(fAbort, fSharing ? FALSE : TRUE);
  EXPECT_EQ(pc.Exists("C:\\B.TXT"), fSharing);
}

INSTANTIATE_TEST_SUITE_P(SharingOrDenied, MemberNotOpenedTest, ::testing::Values(WIN16_ESHARING, EACCES));

TEST_F(WalkTest, SameDriveIsRefused) {
  set.Disk(1).Member("\\X.TXT", "x", kMid);
  Walk(
      [](Robot &r) {
        RobotBox box = r.ExpectMessageBox();
        EXPECT_EQ(box.text, "Source and destination paths cannot be equal. Function aborted.");
        EXPECT_EQ(box.flags, (UINT)MB_OK);
        box.Answer(IDOK);
        r.ExpectEnd();
      },
      "A:\\");
  // The refusal stops the whole run, not just this directory.
  EXPECT_TRUE(fAbort);
}

TEST_F(WalkTest, SpaceOnTheDestination) {
  // The filler takes 40 of D:'s 128 clusters of 512 bytes.
  const size_t cbFree = 88 * 512;
  struct Case {
    const char *what;
    size_t size;
    const char *text;  // the message, none when null
    bool fCopied;
  } cases[] = {
      {"larger than the whole disk", 70000,
       "A:\\BIG.DAT\rfile too large for destination media. Update function aborted.", false},
      {"more than is free", 60000, nullptr, false},
      {"one byte more than is free", cbFree + 1, nullptr, false},
      {"exactly what is free", cbFree, nullptr, true},
  };
  pc.Write("D:\\FILLER.DAT", std::string(20000, 'f'));
  ASSERT_EQ(GetFreeBytes(4), (LONG)cbFree);
  // The order matters: free space is 88 * 512 = 45056 bytes, and only the last case, which copies,
  // uses it up. 70000 exceeds the disk's 65536 and gets a message; 60000 and 45057 would fit an
  // emptier disk, so they set fOutOfSpace without one.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fAbort = fOutOfSpace = FALSE;
    lFilesUpdated = 0;
    set.Disk(1).Member("\\BIG.DAT", std::string(c.size, 'b'), kMid);
    Walk(
        [&](Robot &r) {
          if (c.text) {
            RobotBox box = r.ExpectMessageBox();
            EXPECT_EQ(box.text, c.text);
            EXPECT_EQ(box.flags, (UINT)MB_TASKMODAL);
            box.Answer(IDOK);
          }
          r.ExpectEnd();
        },
        "D:\\");
    EXPECT_EQ(fAbort, !c.fCopied);
    EXPECT_EQ(fOutOfSpace, !c.fCopied && c.text == nullptr);
    EXPECT_EQ(lFilesUpdated, c.fCopied ? 1 : 0);
    EXPECT_EQ(pc.Exists("D:\\BIG.DAT"), c.fCopied);
  }
}

// A full destination is out of space even for a member that would take no
// more room than the file it replaces; that file stays as it was.
TEST_F(WalkTest, FullDestinationTakesNoMemberAtAll) {
  // 127 clusters here and one for BIG.DAT make up all 128. The member is newer than BIG.DAT, so
  // only the lack of space can hold it back.
  pc.Write("D:\\FILLER.DAT", std::string(127 * 512, 'f'));
  pc.Write("D:\\BIG.DAT", std::string(512, 'd'), kOld);
  ASSERT_EQ(GetFreeBytes(4), 0);
  set.Disk(1).Member("\\BIG.DAT", "smaller", kMid);
  Walk(NoQuestions, "D:\\");
  EXPECT_TRUE(fAbort);
  EXPECT_TRUE(fOutOfSpace);
  EXPECT_EQ(lFilesUpdated, 0);
  EXPECT_EQ(pc.Read("D:\\BIG.DAT"), std::string(512, 'd'));
}

TEST_F(WalkTest, WriteFailuresRemoveThePartialFile) {
  struct Case {
    int err;
    const char *text;
    bool fAborts;
  } cases[] = {
      {ENOSPC,
       "Only partial update successful due to insufficient disk space.\rC:\\A.DAT was not updated; any earlier version on the destination drive is kept.",
       false},
      {EACCES, "File error writing C:\\A.DAT\rFunction aborted.\r ", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    fAbort = FALSE;
    set.Disk(1).Member("\\A.DAT", std::string(100000, 'a'), kMid).Member("\\B.DAT", "b", kMid);
    pc.Write("C:\\B.DAT", "", kOld);
    Win16InjectFault(WIN16_FAULT_WRITE, 1, c.err);
    ProgressShown outcome = Walk([&](Robot &r) {
      RobotBox box = r.ExpectMessageBox();
      EXPECT_EQ(box.text, c.text);
      box.Answer(IDOK);
      r.ExpectEnd();
    });
    EXPECT_FALSE(pc.Exists("C:\\A.DAT"));
    EXPECT_EQ(fAbort, c.fAborts);
    EXPECT_EQ(pc.Read("C:\\B.DAT"), c.fAborts ? "" : "b");
    EXPECT_EQ(outcome.files, c.fAborts ? "0" : "1");
    EXPECT_EQ(LedgerEntry("", "A.DAT"), "");
  }
}

TEST_F(WalkTest, CancelInTheMiddleOfAFileAnsweredNoGoesOn) {
  const std::string big(150000, 'x');
  set.Disk(1).Member("\\BIG.DAT", big, kMid);
  Walk([](Robot &r) {
    r.ExpectDialog("Update Status");
    r.Idle();  // on to the first piece of the file
    r.Click(IDC_CANCEL);
    r.ExpectMessageBox().Answer(IDNO);
    r.ExpectEnd();
  });
  // Compared inside EXPECT_TRUE so that a failure does not print 150000 characters.
  EXPECT_TRUE(pc.Read("C:\\BIG.DAT") == big);
  EXPECT_FALSE(fAbort);
}

TEST_F(WalkTest, CompressedMemberCountsOnlyWhenExpanded) {
  const std::string text(5000, 't');
  // The second member is the same compressed data cut to 40 bytes, so its expansion fails partway
  // and must leave no file, count or ledger entry.
  set.Disk(1).Member("\\GOOD.DAT", Compressed(text), kMid).Member("\\HURT.DAT", Compressed(text).substr(0, 40), kMid);
  ProgressShown outcome = Walk([](Robot &r) {
    RobotBox damaged = r.ExpectMessageBox();
    EXPECT_NE(damaged.text.find("A:\\HURT.DAT"), std::string::npos) << damaged.text;
    damaged.Answer(IDOK);
    r.ExpectEnd();
  });
  EXPECT_EQ(pc.Read("C:\\GOOD.DAT"), text);
  EXPECT_FALSE(pc.Exists("C:\\HURT.DAT"));
  EXPECT_EQ(outcome.files, "1");
  // The total counts expanded bytes, not the size of the member on the disk.
  EXPECT_EQ(outcome.total, "5000");
  EXPECT_EQ(outcome.list, std::vector<std::string>{"GOOD.DAT"});
  EXPECT_NE(LedgerEntry("", "GOOD.DAT"), "");
  EXPECT_EQ(LedgerEntry("", "HURT.DAT"), "");
}

}  // namespace
}  // namespace fendral::test
