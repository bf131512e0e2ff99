// A run of send in this process, struck at a chosen moment: Ctrl+C in the
// middle of a disk and between disks, a disk that fills up sooner than it
// said, a file that grows while it is read.  Whatever happens, every disk
// with a control file is whole and none is left half-written.
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <vector>

#include "send.h"
#include "send_pc.h"
#include "win16/faults.h"

namespace fendral::test {
namespace {

class FaultsTest : public SendPcTest {
 protected:
  void SetUp() override {
    SendPcTest::SetUp();
    for (int i = 0; i < 6; ++i) pc.Write("C:\\DATA\\F" + std::to_string(i) + ".BIN", std::string(9000, char('a' + i)));
    options.paths = {"C:\\DATA"};
    options.disksDir = SetDir();
    options.diskSize = 20 * 1024;
  }

  // The hook calls `strike` before the first access to a path that starts
  // with `at`.
  void StrikeAt(const std::string &at, std::function<void()> strike) {
    g_at = at;
    g_strike = std::move(strike);
    Win16SetFileAccessHook([](LPCSTR path) {
      if (path && g_strike && std::string(path).rfind(g_at, 0) == 0) {
        auto once = std::move(g_strike);
        g_strike = nullptr;
        once();
      }
    });
  }

  bool HasControl(int n) const {
    return std::filesystem::exists(SetDir() + "/" + std::to_string(n) + "/~TARVEL~.00" + std::to_string(n));
  }

  // Every disk with a control file holds what its records say: whole
  // members, and the pieces of a split one adding up to the file.  Nothing
  // else is left, but for the hidden files of a run killed outright.
  void ExpectWholeDisks(bool fKilled = false) {
    std::map<std::string, std::string> joined;
    for (int n = 1; HasControl(n); ++n) {
      for (const auto &entry : std::filesystem::directory_iterator(SetDir() + "/" + std::to_string(n) + "/DATA")) {
        std::ifstream in(entry.path(), std::ios::binary);
        joined[entry.path().filename()].append(std::istreambuf_iterator<char>(in), {});
      }
    }
    for (const auto &[name, bytes] : joined) {
      std::string source = pc.Read("C:\\DATA\\" + name);
      EXPECT_EQ(bytes, source.substr(0, bytes.size())) << name;
    }
    if (!fKilled) {
      EXPECT_TRUE(pc.LeftoverFiles().empty());
    }
  }

  send::Options options;
  static inline std::string g_at;
  static inline std::function<void()> g_strike;
};

TEST_F(FaultsTest, CtrlCInTheMiddleOfADiskLeavesItWithoutControlFile) {
  // The fourth file is on disk 2, the first three on disk 1 with the start of the third.
  StrikeAt("C:\\DATA\\F4.BIN", [] { raise(SIGINT); });
  EXPECT_EQ(send::Run(options), send::kExitInterrupted);
  EXPECT_TRUE(HasControl(1));
  EXPECT_FALSE(HasControl(2));
  // The end of F3.BIN was whole on disk 2, but the disk was not: none of it
  // stands under its name, and nothing hidden is left.
  EXPECT_FALSE(std::filesystem::exists(SetDir() + "/2/DATA/F3.BIN"));
  ExpectWholeDisks();
}

// kill -9 in the middle of disk 2: what was written of it stays hidden
// (no DOS name reaches it), so no reader takes a piece of it for a member.
TEST_F(FaultsTest, KillNineInTheMiddleOfADiskLeavesNothingUnderItsNames) {
  pid_t pid = fork();
  if (pid == 0) {
    StrikeAt("C:\\DATA\\F4.BIN", [] { raise(SIGKILL); });
    send::Run(options);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_TRUE(HasControl(1));
  EXPECT_FALSE(HasControl(2));
  std::vector<std::string> named;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(SetDir() + "/2"))
    if (entry.path().filename().string()[0] != '.') named.push_back(entry.path().filename());
  EXPECT_EQ(named, std::vector<std::string>{"DATA"});
  ExpectWholeDisks(true);
}

TEST_F(FaultsTest, CtrlCAsTheNextDiskBeginsLeavesTheWrittenOnesWhole) {
  StrikeAt("Z:\\~TARVEL~.002", [] { raise(SIGINT); });
  EXPECT_EQ(send::Run(options), send::kExitInterrupted);
  EXPECT_TRUE(HasControl(1));
  EXPECT_FALSE(HasControl(2));
  ExpectWholeDisks();
}

TEST_F(FaultsTest, ADiskFullSoonerThanItSaidEndsItsPieceAndTheSetGoesOn) {
  // Disk 1 fills up while F1.BIN is written; disk 2 has its room.
  StrikeAt("Z:\\DATA\\F1.BIN", [this] {
    Win16InjectDriveFault('Z' - 'A', WIN16_DRIVE_FULL, 0);
    StrikeAt("Z:\\~TARVEL~.002", [] { Win16ClearFaults(); });
  });
  EXPECT_EQ(send::Run(options), send::kExitAllSent);
  EXPECT_TRUE(HasControl(1));
  EXPECT_TRUE(HasControl(2));
  ExpectWholeDisks();
  std::map<std::string, std::string> joined;
  int n = 1;
  for (; HasControl(n); ++n) {
    for (const auto &entry : std::filesystem::directory_iterator(SetDir() + "/" + std::to_string(n) + "/DATA")) {
      std::ifstream in(entry.path(), std::ios::binary);
      joined[entry.path().filename()].append(std::istreambuf_iterator<char>(in), {});
    }
  }
  EXPECT_EQ(joined.size(), 6u);
  for (const auto &[name, bytes] : joined) EXPECT_EQ(bytes, pc.Read("C:\\DATA\\" + name)) << name;
}

TEST_F(FaultsTest, AFileThatGrowsWhileReadGoesAsReadAndIsNamed) {
  StrikeAt("C:\\DATA\\F2.BIN", [this] { std::ofstream(pc.Host("C:\\DATA\\F2.BIN"), std::ios::app) << "grown"; });
  EXPECT_EQ(send::Run(options), send::kExitNotAllSent);
  std::string joined;
  for (int n = 1; HasControl(n); ++n) {
    std::string piece = SetDir() + "/" + std::to_string(n) + "/DATA/F2.BIN";
    if (!std::filesystem::exists(piece)) continue;
    std::ifstream in(piece, std::ios::binary);
    joined.append(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(joined, std::string(9000, 'c') + "grown");
}

}  // namespace
}  // namespace fendral::test
