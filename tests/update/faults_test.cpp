// A user's file survives whatever stops a run: every system call the layer
// makes failing at its first, a middle and its last call, and a terminating
// signal in the middle, during a plain copy, an expansion and a join over
// two disks.  After each case the destination is either the member, whole
// and with the member's stamp, or byte for byte what it was; no new file is
// left beside it; and the ledger on the disk records it only when it is the
// member.  The sync deletion has a matrix of its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compressed.h"
#include "engine/engine.h"
#include "engine/pass.h"
#include "host/system_calls.h"
#include "support/case_names.h"
#include "sync/sync.h"
#include "update_pc.h"
#include "win16/faults.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

const char kDest[] = "C:\\DATA\\FILE.DAT";
const char kOldBytes[] = "the previous version, which must survive";

struct Scenario {
  const char *name;
  void (*build)(TransferSet &set, const std::string &data);
};

const Scenario kScenarios[] = {
    {"plain", [](TransferSet &set, const std::string &data) { set.Disk(1).Member("\\DATA\\FILE.DAT", data, kNew); }},
    {"expansion",
     [](TransferSet &set, const std::string &data) { set.Disk(1).Member("\\DATA\\FILE.DAT", Compressed(data), kNew); }},
    {"join",
     [](TransferSet &set, const std::string &data) {
       size_t half = data.size() / 2;
       set.Disk(1).NextDisk().Split("\\DATA\\FILE.DAT", 1, 2).Member("\\DATA\\FILE.DAT", data.substr(0, half), kNew);
       set.Disk(2).Split("\\DATA\\FILE.DAT", 1, 0).Member("\\DATA\\FILE.DAT", data.substr(half), kNew);
     }},
};

// The calls that can fail on the way of a copy.
const char *const kCalls[] = {"openat2",         "read",   "write",    "close",     "renameat", "fsync",
                              "sync_file_range", "syncfs", "setxattr", "utimensat", "chmod",    "unlinkat"};

class FaultMatrix : public UpdatePcTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  void SetUp() override {
    LoadPc("", {"set1", "set2"});
    StartModule();
    data = std::string(200000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7919 + i / 300) & 0xFF);
    GetParam().build(set, data);
  }

  void Restore() {
    pc.Write(kDest, kOldBytes, kOld);
    std::remove(pc.Host("C:\\FENDRAL\\FENDRAL.DB").c_str());
    fAbort = fOutOfSpace = fPassAgain = fSplitPending = FALSE;
    lFilesUpdated = lBytesUpdated = 0;
    nListLines = 0;
    ForgetJoinedMember();
    set.Insert(1);
  }

  // Every question answered as a user in a hurry would: disks put in when
  // asked for, Yes to the Cancel, OK to what is told, Cancel to the system.
  static int Answer(Robot &r, const RobotBox &box) {
    const std::string kInsert = "Please insert disk #";
    if (box.text.rfind(kInsert, 0) == 0) {
      r.Insert('A', std::stoi(box.text.substr(kInsert.size())) - 1);
      return IDOK;
    }
    if (box.caption == "System Error") return IDCANCEL;
    if ((box.flags & 0x0F) == MB_YESNO) return IDYES;
    if ((box.flags & 0x0F) == MB_RETRYCANCEL) return IDCANCEL;  // the disk could not be read
    return IDOK;
  }

  void Run() {
    Robot robot;
    robot.Run(
        [&](HINSTANCE) {
          hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", 0, DISPLAYREST);
          AllocCopyBuffer();
          UpdatePass("A:\\*.*", "C:\\");
          FreeCopyBuffer();
          DestroyWindow(hwndProgress);
          hwndProgress = 0;
          Win16FlushProfiles();
          return 0;
        },
        [](Robot &r) { r.AnswerUntilEnd([&r](const RobotBox &box) { return Answer(r, box); }); });
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
  }

  void ExpectInvariants(bool fMayBeUpdated) {
    std::string bytes = pc.Read(kDest);
    struct find_t ft;
    ASSERT_EQ(_dos_findfirst(kDest, ATTR_FILES, &ft), 0u) << "the destination is gone";
    bool fUpdated = bytes == data;
    if (!fUpdated) {
      EXPECT_TRUE(bytes == kOldBytes) << "the destination is neither the member nor what it was (" << bytes.size()
                                      << " bytes)";
    }
    if (!fMayBeUpdated) {
      EXPECT_FALSE(fUpdated);
    }
    if (ft.wr_date == kNew.date && ft.wr_time == kNew.time) {
      EXPECT_TRUE(fUpdated) << "the member's stamp on other bytes";
    } else if (!fUpdated) {
      EXPECT_TRUE(ft.wr_date == kOld.date && ft.wr_time == kOld.time)
          << "the old version's stamp changed to " << ft.wr_date << " " << ft.wr_time;
    }
    EXPECT_EQ(pc.LeftoverFiles(), std::vector<std::string>{});
    std::ifstream ledger(pc.Host("C:\\FENDRAL\\FENDRAL.DB"), std::ios::binary);
    std::stringstream text;
    text << ledger.rdbuf();
    if (text.str().find("FILE.DAT=") != std::string::npos) {
      EXPECT_TRUE(fUpdated) << "the ledger records bytes it has not";
    }
  }

  std::string data;
  TransferSet set{pc, 'A'};
};

TEST_P(FaultMatrix, EveryFailingCallLeavesTheFileWholeOrUpdated) {
  Restore();
  win16::host::ResetCallCounts();
  Run();
  ExpectInvariants(true);
  ASSERT_TRUE(pc.Read(kDest) == data) << "the run without faults updates the file";
  std::vector<std::pair<const char *, unsigned long>> counts;
  for (const char *call : kCalls) counts.emplace_back(call, win16::host::CallCount(call));

  for (const auto &[call, n] : counts) {
    for (unsigned long k : {1UL, (n + 1) / 2, n}) {
      if (k == 0) continue;
      SCOPED_TRACE(std::string(call) + " #" + std::to_string(k) + " of " + std::to_string(n));
      Restore();
      win16::host::FailCall(call, k, call == std::string("write") ? ENOSPC : EIO);
      Run();
      win16::host::ClearCallFaults();
      ExpectInvariants(true);
    }
  }
}

// A terminating signal in the middle of the member's writes, as from Ctrl+C,
// a closed terminal or kill: the process ends by it, and the file is what it
// was, with no new file left beside it.
using WriteCall = ssize_t (*)(int, const void *, size_t);
WriteCall g_pfnWrite;
unsigned long g_nWritesBeforeSignal;
int g_nSignal;

ssize_t SignallingWrite(int fd, const void *buffer, size_t count) {
  if (--g_nWritesBeforeSignal == 0) raise(g_nSignal);
  return g_pfnWrite(fd, buffer, count);
}

TEST_P(FaultMatrix, ASignalInTheMiddleLeavesTheOldVersionWhole) {
  Restore();
  win16::host::ResetCallCounts();
  Run();
  unsigned long nWrites = win16::host::CallCount("write");
  ASSERT_GT(nWrites, 2u);
  for (int nSignal : {SIGINT, SIGHUP, SIGTERM}) {
    SCOPED_TRACE("signal " + std::to_string(nSignal));
    Restore();
    pid_t pid = fork();
    if (pid == 0) {
      // A process of its own, as a real start is.
      Win16UnloadPc();
      Win16LoadPc();
      g_pfnWrite = reinterpret_cast<WriteCall>(win16::host::GetSystemCall("write"));
      g_nWritesBeforeSignal = nWrites / 2;
      g_nSignal = nSignal;
      win16::host::SetSystemCall("write", reinterpret_cast<win16::host::SystemCall>(&SignallingWrite));
      Run();
      _exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == nSignal) << "status " << status;
    EXPECT_TRUE(pc.Read(kDest) == kOldBytes) << "the old version is not whole";
    EXPECT_EQ(pc.LeftoverFiles(), std::vector<std::string>{});
  }
}

// The sync deletion, Yes to all: a file goes whole or stays whole, and no
// file stays that the run ledger lists or excludes, nor a directory the pass
// did not empty, whatever call fails.  A ledger that cannot be read must end
// the pass, since what it would have listed looks unlisted.
class SyncFaultMatrix : public UpdatePcTest {
 protected:
  struct File {
    const char *path;
    bool fMayGo;
  };
  static constexpr File kFiles[] = {
      {"D:\\DATA\\LISTED.TXT", false}, {"D:\\DATA\\OLD.BAK", false},   {"D:\\DATA\\KEEP\\K.TXT", false},
      {"D:\\DATA\\GONE.TXT", true},    {"D:\\DATA\\SUB\\B.TXT", true},
  };

  void SetUp() override {
    UpdatePcTest::SetUp();
    StartModule();
    lstrcpyn(szRunDbPath, "D:\\fendral.tmp\\SYNC.DB", sizeof szRunDbPath);
  }

  void Restore() {
    std::filesystem::remove_all(pc.Host("D:\\DATA"));
    pc.Write("D:\\FENDRAL.TMP\\SYNC.DB",
             "[xfer.settings]\r\nIncludeSubdirectories=YES\r\nDoExclusions=YES\r\n[xfer.path]\r\nPATH1=C:\\DATA\r\n"
             "[xfer.exclude]\r\nPATH1=*.BAK\r\n[\\DATA]\r\nLISTED.TXT=1\r\n[\\DATA\\KEEP]\r\nK.TXT=1\r\n");
    for (const File &file : kFiles) pc.Write(file.path, std::string("bytes of ") + file.path, kOld);
    pc.MkDir("D:\\DATA\\EMPTY");
    fAbort = FALSE;
  }

  void Run() {
    Robot robot;
    robot.Run(
        [&](HINSTANCE) {
          HWND hDlg = CreateDialog(hInstUpdate, "UPDATE", 0, RESTORE);
          SendDlgItemMessage(hDlg, IDC_TOLIST, CB_SELECTSTRING, (WPARAM)-1, (LPARAM) "D:");
          hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", hDlg, DISPLAYREST);
          SynchronizePass(hDlg);
          DestroyWindow(hwndProgress);
          DestroyWindow(hDlg);
          hwndProgress = 0;
          return 0;
        },
        [](Robot &r) {
          r.AnswerUntilEnd([](const RobotBox &box) { return box.caption == "System Error" ? IDCANCEL : IDOK; },
                           [](Robot &rr) {
                             if (rr.Caption() != "Synchronizing Files") return false;
                             rr.Click(IDC_VERIFYALL);
                             return true;
                           });
        });
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
  }

  // How many of the files that may go went.
  int ExpectInvariants() {
    int cGone = 0;
    for (const File &file : kFiles) {
      if (!pc.Exists(file.path)) {
        EXPECT_TRUE(file.fMayGo) << file.path << " is gone";
        ++cGone;
        continue;
      }
      EXPECT_EQ(pc.Read(file.path), std::string("bytes of ") + file.path);
    }
    EXPECT_TRUE(pc.Exists("D:\\DATA\\EMPTY")) << "a directory the pass did not empty went";
    if (pc.Exists("D:\\DATA\\SUB\\B.TXT")) {
      EXPECT_TRUE(pc.Exists("D:\\DATA\\SUB"));
    }
    EXPECT_TRUE(pc.Exists("D:\\FENDRAL.TMP\\SYNC.DB"));
    EXPECT_EQ(pc.LeftoverFiles(), std::vector<std::string>{});
    return cGone;
  }
};

TEST_F(SyncFaultMatrix, EveryFailingCallLeavesEachFileWholeOrGone) {
  const char *const kSyncCalls[] = {"openat2", "read", "close", "unlinkat", "fstatat", "getdents64", "lseek", "chmod"};
  Restore();
  win16::host::ResetCallCounts();
  Run();
  ASSERT_EQ(ExpectInvariants(), 2) << "the run without faults deletes the unlisted files";
  EXPECT_FALSE(pc.Exists("D:\\DATA\\SUB"));
  std::vector<std::pair<const char *, unsigned long>> counts;
  for (const char *call : kSyncCalls) counts.emplace_back(call, win16::host::CallCount(call));

  for (const auto &[call, n] : counts) {
    for (unsigned long k : {1UL, (n + 1) / 2, n}) {
      if (k == 0) continue;
      SCOPED_TRACE(std::string(call) + " #" + std::to_string(k) + " of " + std::to_string(n));
      Restore();
      win16::host::FailCall(call, k, EIO);
      Run();
      win16::host::ClearCallFaults();
      ExpectInvariants();
    }
  }
}

// The run ledger changes on the disk in the middle of the pass and cannot
// be read again: what it lists must not look unlisted.
using UnlinkatCall = int (*)(int, const char *, int);
UnlinkatCall g_pfnUnlinkat;
std::string g_runLedgerHost;
int UnlinkatThenSpoilTheLedger(int dirFd, const char *name, int flags) {
  int result = g_pfnUnlinkat(dirFd, name, flags);
  if (!g_runLedgerHost.empty()) {
    struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    utimensat(AT_FDCWD, g_runLedgerHost.c_str(), times, 0);
    g_runLedgerHost.clear();
    win16::host::FailCall("read", 1, EIO, 0);
  }
  return result;
}

TEST_F(SyncFaultMatrix, ALedgerThatCannotBeReadAgainEndsThePass) {
  Restore();
  g_runLedgerHost = pc.Host("D:\\FENDRAL.TMP\\SYNC.DB");
  g_pfnUnlinkat = reinterpret_cast<UnlinkatCall>(win16::host::GetSystemCall("unlinkat"));
  win16::host::SetSystemCall("unlinkat", reinterpret_cast<win16::host::SystemCall>(&UnlinkatThenSpoilTheLedger));
  Run();
  win16::host::ResetSystemCalls();
  win16::host::ClearCallFaults();
  EXPECT_TRUE(g_runLedgerHost.empty()) << "nothing was deleted";
  ExpectInvariants();
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(kScenarios), fendral::test::ByItsName);

}  // namespace
}  // namespace fendral::test
