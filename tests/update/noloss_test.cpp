// Runs that must not lose or misstate a user's file: a member that shrinks
// while it is copied, the ledger on the disk during a long run, a replace
// on stable storage before the ledger names it, a rename onto a name that exists, split records
// that name impossible disks, and a read-only file updated by a normal user.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/pass.h"
#include "host/system_calls.h"
#include "support/fake_clock.h"
#include "update_pc.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

const char kLedgerDos[] = "C:\\FENDRAL\\FENDRAL.DB";

// Puts stand in for the system call name; the real call, for stand to go on to.
template <typename Call>
Call Replace(const char *name, Call stand) {
  Call real = reinterpret_cast<Call>(win16::host::GetSystemCall(name));
  win16::host::SetSystemCall(name, reinterpret_cast<win16::host::SystemCall>(stand));
  return real;
}

class NoLossTest : public UpdatePcTest {
 protected:
  void SetUp() override {
    LoadPc("", {"set1", "set2"});
    StartModule();
  }
  void TearDown() override { win16::host::ResetSystemCalls(); }

  // One update pass over disk 1, every message box answered by answer (OK
  // when it gives 0); the texts of the boxes, in order.
  std::vector<std::string> Pass(const std::function<int(Robot &, const RobotBox &)> &answer = nullptr) {
    std::vector<std::string> texts;
    set.Insert(1);
    fAbort = fOutOfSpace = fPassAgain = fSplitPending = FALSE;
    lFilesUpdated = lBytesUpdated = 0;
    Robot robot;
    robot.Run(
        [&](HINSTANCE) {
          files = PassUnderProgress().files;
          Win16FlushProfiles();
          return 0;
        },
        [&](Robot &r) {
          r.AnswerUntilEnd([&](const RobotBox &box) {
            texts.push_back(box.text);
            int nAnswer = answer ? answer(r, box) : 0;
            return nAnswer != 0 ? nAnswer : IDOK;
          });
        });
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
    return texts;
  }

  std::string LedgerOnDisk() const {
    std::ifstream in(pc.Host(kLedgerDos), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void ExpectOld(const char *lpszDest, const std::string &bytes) {
    EXPECT_EQ(pc.Read(lpszDest), bytes);
    struct find_t ft;
    ASSERT_EQ(_dos_findfirst(lpszDest, ATTR_FILES, &ft), 0u);
    EXPECT_EQ(ft.wr_date, kOld.date);
    EXPECT_EQ(ft.wr_time, kOld.time);
    EXPECT_EQ(pc.LeftoverFiles(), std::vector<std::string>{});
  }

  static bool AnyStartsWith(const std::vector<std::string> &texts, const std::string &start) {
    for (const std::string &text : texts) {
      if (text.rfind(start, 0) == 0) return true;
    }
    return false;
  }

  TransferSet set{pc, 'A'};
  std::string files;
};

using ReadCall = ssize_t (*)(int, void *, size_t);
ReadCall g_pfnRead;

// A source that ends after its first block, as a file cut short or a disk
// pulled does.
bool g_fBlockDelivered;
ssize_t ReadEndingAfterOneBlock(int fd, void *buffer, size_t count) {
  if (count == cbCopyBuf) {
    if (g_fBlockDelivered) return 0;
    g_fBlockDelivered = true;
  }
  return g_pfnRead(fd, buffer, count);
}

TEST_F(NoLossTest, AMemberThatShrinksWhileCopiedFailsAndKeepsTheOldVersion) {
  set.Disk(1).Member("\\DATA\\X.DAT", std::string(3 * cbCopyBuf, 'x'), kNew);
  pc.Write("C:\\DATA\\X.DAT", "old", kOld);
  g_fBlockDelivered = false;
  g_pfnRead = Replace("read", &ReadEndingAfterOneBlock);
  std::vector<std::string> texts = Pass();
  win16::host::ResetSystemCalls();
  ASSERT_TRUE(g_fBlockDelivered);
  EXPECT_EQ(texts, std::vector<std::string>{"File error reading A:\\DATA\\X.DAT"});
  ExpectOld("C:\\DATA\\X.DAT", "old");
  EXPECT_EQ(files, "0");
  EXPECT_EQ(LedgerOnDisk().find("X.DAT="), std::string::npos);
}

// A slow source: every block takes a tenth of a second on the test's
// clock, and the ledger on the disk is looked at as each is read.
bool g_fLedgerSeenDuringCopy;
std::string g_ledgerHost;
FakeClock *g_pClock;
ssize_t SlowReadLookingAtTheLedger(int fd, void *buffer, size_t count) {
  if (count == cbCopyBuf) {
    g_pClock->Advance(100);
    std::ifstream in(g_ledgerHost, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find(".DAT=") != std::string::npos) g_fLedgerSeenDuringCopy = true;
  }
  return g_pfnRead(fd, buffer, count);
}

TEST_F(NoLossTest, HeldLedgerChangesReachTheDiskWithinASecondAndBeforeTheNextDiskPrompt) {
  // The first member small, the second long to copy; then a split member
  // whose next piece is asked for.
  set.Disk(1)
      .NextDisk()
      .Member("\\A\\FIRST.DAT", "first", kNew)
      .Member("\\B\\SECOND.DAT", std::string(20 * cbCopyBuf, 's'), kNew)
      .Split("\\C\\SPLIT.TXT", 1, 2)
      .Member("\\C\\SPLIT.TXT", "one half", kNew);
  set.Disk(2).Split("\\C\\SPLIT.TXT", 1, 0).Member("\\C\\SPLIT.TXT", " and the other", kNew);
  g_ledgerHost = pc.Host(kLedgerDos);
  g_fLedgerSeenDuringCopy = false;
  FakeClock clock;
  g_pClock = &clock;
  g_pfnRead = Replace("read", &SlowReadLookingAtTheLedger);
  std::string ledgerAtPrompt;
  Pass([&](Robot &r, const RobotBox &box) {
    if (box.text.rfind("Please insert disk #2", 0) != 0) return 0;
    ledgerAtPrompt = LedgerOnDisk();
    r.Insert('A', 1);
    return IDOK;
  });
  win16::host::ResetSystemCalls();
  EXPECT_TRUE(g_fLedgerSeenDuringCopy) << "the first member's entry was still held two seconds later";
  EXPECT_NE(ledgerAtPrompt.find("FIRST.DAT="), std::string::npos) << ledgerAtPrompt;
  EXPECT_NE(ledgerAtPrompt.find("SECOND.DAT="), std::string::npos) << ledgerAtPrompt;
  EXPECT_EQ(pc.Read("C:\\C\\SPLIT.TXT"), "one half and the other");
}

// The calls that put a replacement on stable storage, in the order made:
// "data NAME" (a file's data's write started), "rename NAME" (the new name) and
// "sync" (a flush of the whole file system).
std::vector<std::string> g_durability;
using SyncRangeCall = int (*)(int, off_t, off_t, unsigned);
using RenameCall = int (*)(int, const char *, int, const char *);
using SyncFsCall = int (*)(int);
SyncRangeCall g_pfnSyncRange;
RenameCall g_pfnRename;
SyncFsCall g_pfnSyncFs;

std::string BaseName(const std::string &path) { return path.substr(path.find_last_of('/') + 1); }
int RecordingSyncRange(int fd, off_t offset, off_t count, unsigned flags) {
  std::error_code ec;
  g_durability.push_back("data " + BaseName(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec)));
  return g_pfnSyncRange(fd, offset, count, flags);
}
int RecordingRename(int fromDir, const char *from, int toDir, const char *to) {
  g_durability.push_back(std::string("rename ") + BaseName(to));
  return g_pfnRename(fromDir, from, toDir, to);
}
int RecordingSyncFs(int fd) {
  g_durability.push_back("sync");
  return g_pfnSyncFs(fd);
}

// The copy's data is out before its rename, the rename on stable storage
// before the ledger that names it is renamed in, and the ledger there before
// the run lets go.
TEST_F(NoLossTest, AReplacedFileIsOnStableStorageBeforeTheLedgerNamesIt) {
  set.Disk(1).Member("\\DATA\\X.DAT", "new bytes", kNew);
  pc.Write("C:\\DATA\\X.DAT", "old", kOld);
  g_durability.clear();
  g_pfnSyncRange = Replace("sync_file_range", &RecordingSyncRange);
  g_pfnRename = Replace("renameat", &RecordingRename);
  g_pfnSyncFs = Replace("syncfs", &RecordingSyncFs);
  Pass();
  win16::host::ResetSystemCalls();
  EXPECT_EQ(pc.Read("C:\\DATA\\X.DAT"), "new bytes");
  std::string ledger = BaseName(pc.Host(kLedgerDos));
  auto at = [&](const std::string &event, size_t from = 0) {
    auto it = std::find(g_durability.begin() + long(from), g_durability.end(), event);
    return size_t(it - g_durability.begin());
  };
  size_t nData = at("data .~fendral-" + std::to_string(getpid()) + "-" + BaseName(pc.Host("C:\\DATA\\X.DAT")));
  size_t nRename = at("rename " + BaseName(pc.Host("C:\\DATA\\X.DAT")), nData);
  size_t nSyncBeforeLedger = at("sync", nRename);
  size_t nLedger = at("rename " + ledger, nSyncBeforeLedger);
  size_t nSyncAfterLedger = at("sync", nLedger);
  std::string events;
  for (const std::string &event : g_durability) events += event + "; ";
  EXPECT_LT(nSyncAfterLedger, g_durability.size()) << events;
}

// The order of a batch: the journal names its files, their data goes out
// from the batch's thread (not the program's), one flush, the renames, one
// flush for the directories, and only then the ledger that names them.
std::mutex g_orderLock;
std::vector<std::string> g_order;
std::thread::id g_mainThread;
using WriteCall = ssize_t (*)(int, const void *, size_t);
WriteCall g_pfnOrderWrite;
SyncRangeCall g_pfnOrderSyncRange;
RenameCall g_pfnOrderRename;
SyncFsCall g_pfnOrderSyncFs;

void NoteOrder(const std::string &event) {
  std::lock_guard<std::mutex> lock(g_orderLock);
  g_order.push_back(event);
}
std::string PathOfFd(int fd) {
  std::error_code ec;
  return BaseName(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec));
}
ssize_t OrderWrite(int fd, const void *buffer, size_t count) {
  if (PathOfFd(fd) == "FENDRAL.JNL") NoteOrder("journal");
  return g_pfnOrderWrite(fd, buffer, count);
}
int OrderSyncRange(int fd, off_t offset, off_t count, unsigned flags) {
  std::string name = PathOfFd(fd);
  NoteOrder("data " + name.substr(name.rfind('-') + 1) +
            (std::this_thread::get_id() == g_mainThread ? " on the program's thread" : ""));
  return g_pfnOrderSyncRange(fd, offset, count, flags);
}
int OrderRename(int fromDir, const char *from, int toDir, const char *to) {
  NoteOrder(std::string("rename ") + BaseName(to));
  return g_pfnOrderRename(fromDir, from, toDir, to);
}
int OrderSyncFs(int fd) {
  NoteOrder("sync");
  return g_pfnOrderSyncFs(fd);
}

TEST_F(NoLossTest, ABatchIsJournalledFlushedRenamedFlushedAndThenRecorded) {
  set.Disk(1).Member("\\DATA\\A.DAT", "first", kNew).Member("\\DATA\\B.DAT", "second", kNew);
  g_order.clear();
  g_mainThread = std::this_thread::get_id();
  g_pfnOrderWrite = Replace("write", &OrderWrite);
  g_pfnOrderSyncRange = Replace("sync_file_range", &OrderSyncRange);
  g_pfnOrderRename = Replace("renameat", &OrderRename);
  g_pfnOrderSyncFs = Replace("syncfs", &OrderSyncFs);
  Pass();
  win16::host::ResetSystemCalls();
  EXPECT_EQ(pc.Read("C:\\DATA\\A.DAT"), "first");
  EXPECT_EQ(pc.Read("C:\\DATA\\B.DAT"), "second");
  // For each file, wherever its batch closed (one batch, or two when the
  // half second passed between them): journal, its data, a flush, its
  // rename, a flush, and only then the ledger.
  std::string events = ::testing::PrintToString(g_order);
  auto last = [&](const std::string &event, size_t before) {
    for (size_t i = before; i-- > 0;) {
      if (g_order[i] == event) return i;
    }
    return g_order.size();
  };
  auto first = [&](const std::string &event, size_t after) {
    return size_t(std::find(g_order.begin() + long(after), g_order.end(), event) - g_order.begin());
  };
  for (const std::string name : {"A.DAT", "B.DAT"}) {
    SCOPED_TRACE(name);
    size_t nRename = first("rename " + name, 0);
    ASSERT_LT(nRename, g_order.size()) << events;
    size_t nDataFlush = last("sync", nRename);
    ASSERT_LT(nDataFlush, g_order.size()) << events;
    EXPECT_LT(first("data " + name, 0), nDataFlush) << events;
    EXPECT_LT(last("journal", nDataFlush), nDataFlush) << events;
    size_t nDirFlush = first("sync", nRename);
    EXPECT_LT(first("rename FENDRAL.DB", nDirFlush), g_order.size()) << events;
  }
  EXPECT_EQ(std::count_if(g_order.begin(), g_order.end(),
                          [](const std::string &event) { return event.find("program's thread") != std::string::npos; }),
            0)
      << events;
}

TEST_F(NoLossTest, RenameOntoANameThatExistsIsRefusedAndAskedAgain) {
  set.Disk(1).Member("\\DATA\\X.TXT", "transfer", kMid);
  pc.Write("C:\\DATA\\X.TXT", "destination", kNew);
  pc.Write("C:\\DATA\\Y.TXT", "another file", kOld);
  Robot robot;
  set.Insert(1);
  std::string refusal;
  robot.Run(
      [&](HINSTANCE) {
        PassUnderProgress();
        return 0;
      },
      [&](Robot &r) {
        r.ExpectDialog("Warning");
        r.Click(IDC_RENAME);
        r.ExpectDialog("File Rename");
        r.Type("Y.TXT");
        r.Click(IDC_RENAMEOK);
        RobotBox box = r.ExpectMessageBox();
        refusal = box.text;
        box.Answer(IDOK);
        r.ExpectDialog("File Rename");
        EXPECT_EQ(r.FocusId(), IDC_NEWNAME);
        r.Type("NEW.TXT");
        r.Click(IDC_RENAMEOK);
        r.ExpectEnd();
      });
  EXPECT_FALSE(robot.Failed()) << robot.Failure();
  EXPECT_EQ(refusal, "C:\\DATA\\Y.TXT already exists. Please choose another name.");
  EXPECT_EQ(pc.Read("C:\\DATA\\Y.TXT"), "another file");
  EXPECT_EQ(pc.Read("C:\\DATA\\X.TXT"), "destination");
  EXPECT_EQ(pc.Read("C:\\DATA\\NEW.TXT"), "transfer");
}

// A read-only file in a directory that takes no new file: the update is
// refused and the file stays as it was, its mode and attribute included.
TEST_F(NoLossTest, AReadOnlyFileInAReadOnlyDirectoryIsLeftAsItWas) {
  set.Disk(1).Member("\\SUB\\X.TXT", "new", kNew);
  pc.Write("C:\\SUB\\X.TXT", "old", {.date = kOld.date, .time = kOld.time, .attrib = _A_RDONLY});
  std::string dir = pc.Host("C:\\SUB");
  ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  std::vector<std::string> texts = Pass();
  chmod(dir.c_str(), 0755);
  EXPECT_EQ(texts.size(), 1u) << "the refusal is told";
  EXPECT_EQ(pc.Read("C:\\SUB\\X.TXT"), "old");
  struct stat st;
  ASSERT_EQ(stat(pc.Host("C:\\SUB\\X.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  unsigned attrib = 0;
  ASSERT_EQ(_dos_getfileattr("C:\\SUB\\X.TXT", &attrib), 0u);
  EXPECT_TRUE(attrib & _A_RDONLY);
}

// Split records that name a disk no piece can come from: the set is
// damaged, the member is stopped with the destination as it was, and no
// disk is asked for without end.
TEST_F(NoLossTest, SplitRecordsNamingImpossibleDisksAreADamagedSet) {
  for (const char *value : {"1 1", "0 2", "65536 2", "-1 2", "abc 2"}) {
    SCOPED_TRACE(value);
    set.Disk(1).NextDisk().SplitValue("\\A.TXT", value).Member("\\A.TXT", "one piece", kNew);
    set.Disk(2).Split("\\A.TXT", 1, 0).Member("\\A.TXT", " and another", kNew);
    pc.Write("C:\\A.TXT", "old", kOld);
    int cPrompts = 0;
    std::vector<std::string> texts = Pass([&](Robot &r, const RobotBox &box) {
      if (box.text.find("Please insert disk") == std::string::npos) return 0;
      if (++cPrompts > 3) return IDCANCEL;
      r.Insert('A', 1);
      return IDOK;
    });
    EXPECT_TRUE(AnyStartsWith(texts, "A:\\A.TXT\nThe transfer set is damaged")) << ::testing::PrintToString(texts);
    EXPECT_EQ(cPrompts, 0);
    ExpectOld("C:\\A.TXT", "old");
  }
}

// As a normal user: a read-only member arrives, its file is made read-only,
// and a newer transfer still updates it.
TEST(ReadOnlyRun, AReadOnlyFileIsUpdatedByANewerTransfer) {
  TestPc pc;
  pc.Removable('A').Fixed('C').System("cwd", "C:\\FENDRAL");
  pc.MkDir("C:\\FENDRAL");
  pc.Media('A', {"set1", "set2"});
  pc.Load();
  hInstUpdate = Win16CreateInstance(&UpdateModule);
  _getcwd(szAppDir, sizeof szAppDir);
  wnsprintf(szLedgerPath, sizeof szLedgerPath, "%s\\%s", szAppDir, "fendral.db");
  TransferSet set(pc, 'A');
  struct Transfer {
    int nDisk;
    std::string bytes;
    FileMeta meta;
  };
  for (const Transfer &transfer : {Transfer{1, "first", kMid}, Transfer{2, "newer", kNew}}) {
    const std::string &bytes = transfer.bytes;
    set.Disk(transfer.nDisk)
        .Member("\\RO.TXT", bytes, {.date = transfer.meta.date, .time = transfer.meta.time, .attrib = _A_RDONLY});
    set.Insert(transfer.nDisk);
    fAbort = FALSE;
    lFilesUpdated = lBytesUpdated = 0;
    std::vector<std::string> texts;
    Robot robot;
    robot.Run(
        [&](HINSTANCE) {
          PassUnderProgress();
          return 0;
        },
        [&](Robot &r) {
          r.AnswerUntilEnd([&](const RobotBox &box) {
            texts.push_back(box.text);
            return IDOK;
          });
        });
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
    EXPECT_EQ(texts, std::vector<std::string>{});
    EXPECT_EQ(pc.Read("C:\\RO.TXT"), bytes);
    unsigned attrib = 0;
    ASSERT_EQ(_dos_getfileattr("C:\\RO.TXT", &attrib), 0u);
    EXPECT_TRUE(attrib & _A_RDONLY);
    struct stat st;
    ASSERT_EQ(stat(pc.Host("C:\\RO.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
  }
}

}  // namespace
}  // namespace fendral::test
