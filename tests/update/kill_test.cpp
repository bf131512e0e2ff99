// Runs ended by a signal at the moments where the files and the ledger part
// ways: just after the first new file took its place, after the renames of
// a batch and before the ledger names them, in the middle of a big member,
// and while the ledger itself is being rewritten.  For every signal a user
// or the system sends (Ctrl+C, Ctrl+\, a closed terminal, kill, kill -9),
// every file is afterwards its old or its new version, whole; and the next
// run, which brings newer versions still, asks no question about any file
// the interrupted run wrote and leaves no new file behind.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/pass.h"
#include "host/system_calls.h"
#include "update_pc.h"

namespace fendral::test {
namespace {

using win16::Robot;
using win16::RobotBox;

const FileMeta kNewer = {.date = 0x2C23, .time = 0x6000};
const char *const kFiles[] = {"C:\\DATA\\A.TXT", "C:\\DATA\\B.TXT", "C:\\DATA\\BIG.DAT"};

// Where the run is ended.
enum Moment { AFTER_FIRST_RENAME, BEFORE_THE_LEDGER, INSIDE_A_BIG_MEMBER, IN_THE_LEDGER_REWRITE };
const char *const kMomentNames[] = {"after the first rename", "between the renames and the ledger",
                                    "inside a big member", "during the ledger's rewrite"};

Moment g_moment;
int g_nSignal;
bool g_fRenamed;
unsigned g_nBigWrites;  // of the big member's new file

using WriteCall = ssize_t (*)(int, const void *, size_t);
using RenameCall = int (*)(int, const char *, int, const char *);
using SyncFsCall = int (*)(int);
WriteCall g_pfnWrite;
RenameCall g_pfnRename;
SyncFsCall g_pfnSyncFs;

std::string NameOfFd(int fd) {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).filename().string();
}

ssize_t EndingWrite(int fd, const void *buffer, size_t count) {
  if (g_moment == INSIDE_A_BIG_MEMBER && NameOfFd(fd).find("-BIG.DAT") != std::string::npos && ++g_nBigWrites == 10)
    raise(g_nSignal);
  return g_pfnWrite(fd, buffer, count);
}

int EndingRename(int fromDir, const char *from, int toDir, const char *to) {
  bool fLedger = std::strcmp(to, "FENDRAL.DB") == 0;
  if (g_moment == IN_THE_LEDGER_REWRITE && fLedger) raise(g_nSignal);
  int result = g_pfnRename(fromDir, from, toDir, to);
  if (!fLedger) {
    if (g_moment == AFTER_FIRST_RENAME) raise(g_nSignal);
    g_fRenamed = true;
  }
  return result;
}

// The flush that follows a batch's renames: its directories are on the disk,
// the ledger not yet rewritten.
int EndingSyncFs(int fd) {
  int result = g_pfnSyncFs(fd);
  if (g_moment == BEFORE_THE_LEDGER && g_fRenamed) raise(g_nSignal);
  return result;
}

template <typename Call>
Call Replace(const char *name, Call stand) {
  Call real = reinterpret_cast<Call>(win16::host::GetSystemCall(name));
  win16::host::SetSystemCall(name, reinterpret_cast<win16::host::SystemCall>(stand));
  return real;
}

class KillMatrix : public UpdatePcTest {
 public:
  void SetUp() override {
    LoadPc("", {"set1", "set2"});
    StartModule();
  }

  // The disk's members at the stamp meta, each a version of its own.
  void BuildDisk(int nDisk, const FileMeta &meta) {
    std::string tag = std::to_string(meta.date);
    set.Disk(nDisk)
        .Member("\\DATA\\A.TXT", "a " + tag, meta)
        .Member("\\DATA\\B.TXT", "b " + tag, meta)
        .Member("\\DATA\\BIG.DAT", std::string(3 << 20, static_cast<char>('0' + meta.date % 10)), meta);
  }

  // A run as the Start button makes it: the journal settled, the pass over
  // the disk, the ledger written.  0, 1 when a conflict was asked about, 2
  // when the robot failed.
  int Run(int nDisk) {
    set.Insert(nDisk);
    fAbort = fOutOfSpace = fPassAgain = fSplitPending = FALSE;
    lFilesUpdated = lBytesUpdated = 0;
    nListLines = 0;
    Robot robot;
    bool fConflict = false;
    robot.Run(
        [&](HINSTANCE) {
          SettleLedgerJournal(TRUE);
          hwndProgress = CreateDialog(hInstUpdate, "DISPLAYREST", 0, DISPLAYREST);
          AllocCopyBuffer();
          UpdatePass("A:\\*.*", "C:\\");
          FreeCopyBuffer();
          DestroyWindow(hwndProgress);
          hwndProgress = 0;
          SettleLedgerJournal(FALSE);
          Win16FlushProfiles();
          return 0;
        },
        [&](Robot &r) {
          r.AnswerUntilEnd([](const RobotBox &) { return IDOK; },
                           [&](Robot &rr) {
                             if (rr.Caption() != "Warning") return false;
                             fConflict = true;
                             rr.Click(IDC_OVERWRITE);
                             return true;
                           });
        });
    EXPECT_FALSE(robot.Failed()) << robot.Failure();
    return robot.Failed() ? 2 : fConflict ? 1 : 0;
  }

 protected:
  // Every file holds one of the versions, whole.
  void ExpectWhole(const std::vector<FileMeta> &versions) {
    for (const char *file : kFiles) {
      std::string bytes = pc.Read(file);
      bool fWhole = false;
      for (const FileMeta &meta : versions) {
        std::string tag = std::to_string(meta.date);
        std::string name = std::string(file).substr(8);
        std::string expected = name == "BIG.DAT" ? std::string(3 << 20, static_cast<char>('0' + meta.date % 10))
                                                 : (name == "A.TXT" ? "a " : "b ") + tag;
        fWhole = fWhole || bytes == expected;
      }
      EXPECT_TRUE(fWhole) << file << " is no version whole (" << bytes.size() << " bytes: " << bytes.substr(0, 12) << ")";
    }
  }

  TransferSet set{pc, 'A'};
};



// Runs disk nDisk in a process of its own, as a real start does, ended by
// nSignal at the moment (0: not ended).  Its wait status; a run that ends
// by itself exits with 1 when it asked about a conflict, 2 when its robot
// failed.
int RunStarted(KillMatrix &test, int nDisk, int nSignal, Moment moment) {
  pid_t pid = fork();
  if (pid == 0) {
    // No core file for Ctrl+\.
    struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    Win16UnloadPc();
    Win16LoadPc();
    if (nSignal != 0) {
      g_moment = moment;
      g_nSignal = nSignal;
      g_pfnWrite = Replace("write", &EndingWrite);
      g_pfnRename = Replace("renameat", &EndingRename);
      g_pfnSyncFs = Replace("syncfs", &EndingSyncFs);
    }
    _exit(test.Run(nDisk));
  }
  int status = -1;
  if (pid > 0) waitpid(pid, &status, 0);
  return status;
}

TEST_F(KillMatrix, NoRunAfterASignalAsksAboutAFileTheProgramWrote) {
  for (int nSignal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGKILL}) {
    for (Moment moment : {AFTER_FIRST_RENAME, BEFORE_THE_LEDGER, INSIDE_A_BIG_MEMBER, IN_THE_LEDGER_REWRITE}) {
      SCOPED_TRACE(std::string(strsignal(nSignal)) + ", " + kMomentNames[moment]);
      std::filesystem::remove_all(pc.Host("C:\\DATA"));
      std::filesystem::remove(pc.Host("C:\\FENDRAL\\FENDRAL.DB"));
      BuildDisk(1, kMid);
      ASSERT_EQ(RunStarted(*this, 1, 0, moment), 0);
      BuildDisk(2, kNew);
      int status = RunStarted(*this, 2, nSignal, moment);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == nSignal) << "status " << status;
      ExpectWhole({kMid, kNew});

      BuildDisk(1, kNewer);
      EXPECT_EQ(RunStarted(*this, 1, 0, moment), 0) << "the next run asked about a file the program wrote";
      ExpectWhole({kNewer});
      EXPECT_EQ(pc.LeftoverFiles(), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace fendral::test
