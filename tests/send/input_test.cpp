// send's answers to bad input and to the disks a user gives it: each with
// a clear message, the right exit status, and no disk that update would
// take for a disk of the set.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "send_pc.h"

namespace fendral::test {
namespace {

bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

class InputTest : public SendPcTest {};

struct BadCase {
  const char *name;
  std::vector<std::string> args;
  int rc;
  const char *message;
};

TEST_F(InputTest, BadInputIsToldAndWritesNoDisk) {
  pc.Write("C:\\DATA\\A.TXT", "a");
  const BadCase cases[] = {
      {"missing path", {"C:\\NOPE"}, 2, "send: C:\\NOPE: no such file or directory on this PC"},
      {"no path", {}, 2, "send: no PATH to send"},
      {"a disk smaller than its control file", {"--disk-size", "600", "C:\\DATA"}, 2, "is too small: 512 bytes free"},
      {"bad size", {"--disk-size", "lots", "C:\\DATA"}, 2, "--disk-size lots: not a size"},
      {"unknown option", {"--fast", "C:\\DATA"}, 2, "unknown option --fast"},
  };
  for (const BadCase &bad : cases) {
    std::vector<std::string> args = {"--disks", SetDir()};
    args.insert(args.end(), bad.args.begin(), bad.args.end());
    SendResult result = Send(args);
    EXPECT_EQ(result.rc, bad.rc) << bad.name << ": " << result.output;
    EXPECT_TRUE(Contains(result.output, bad.message)) << bad.name << ": " << result.output;
    EXPECT_FALSE(std::filesystem::exists(SetDir() + "/1/~TARVEL~.001")) << bad.name;
  }
  SendResult fixed = Send({"--to", "C:", "C:\\DATA"});
  EXPECT_EQ(fixed.rc, 2);
  EXPECT_TRUE(Contains(fixed.output, "C: is not a removable drive")) << fixed.output;
}

TEST_F(InputTest, HelpIsAManual) {
  SendResult result = Send({"--help"});
  EXPECT_EQ(result.rc, 0);
  for (const char *part : {"NAME", "SYNOPSIS", "--to DRIVE", "--disks DIR", "--disk-size N", "--compress", "--sync",
                           "--subdirs", "--exclude PATH", "--dry-run", "EXIT STATUS"})
    EXPECT_TRUE(Contains(result.output, part)) << part;
}

TEST_F(InputTest, NamesDosCannotShowAreListedOnceAndTheStatusSaysSo) {
  pc.Write("C:\\DATA\\GOOD.TXT", "sent");
  pc.Write("C:\\DATA\\a long name.txt", "not a DOS name");
  pc.Write("C:\\DATA\\Long Directory\\X.TXT", "below a long name");
  pc.Write("C:\\DATA\\~TARVEL~.001", "would pass for a control file");
  SendResult result = Send({"--subdirs", "--disks", SetDir(), "C:\\DATA"});
  EXPECT_EQ(result.rc, 1) << result.output;
  EXPECT_TRUE(Contains(result.output, "2 files not sent: their names are not DOS names: ")) << result.output;
  EXPECT_TRUE(Contains(result.output, "C:\\DATA\\Long Directory\\")) << result.output;
  EXPECT_TRUE(Contains(result.output, "C:\\DATA\\a long name.txt")) << result.output;
  EXPECT_TRUE(Contains(result.output, "1 file not sent: their names are those of update's control files"))
      << result.output;
  EXPECT_TRUE(std::filesystem::exists(SetDir() + "/1/DATA/GOOD.TXT"));
  EXPECT_FALSE(std::filesystem::exists(SetDir() + "/1/DATA/~TARVEL~.001"));
}

TEST_F(InputTest, DryRunSaysWhatGoesWhereAndWritesNothing) {
  pc.Write("C:\\DATA\\BIG.BIN", std::string(30000, 'x'));
  SendResult result = Send({"--dry-run", "--disks", SetDir(), "--disk-size", "20K", "C:\\DATA"});
  EXPECT_EQ(result.rc, 0) << result.output;
  EXPECT_TRUE(Contains(result.output, "disk 1: \\DATA\\BIG.BIN")) << result.output;
  EXPECT_TRUE(Contains(result.output, "disk 2: \\DATA\\BIG.BIN")) << result.output;
  EXPECT_TRUE(Contains(result.output, "send: would write 2 disks")) << result.output;
  EXPECT_FALSE(std::filesystem::exists(SetDir()));
}

// Disks in A: given at the prompts by the number of the PC's list.
class DriveTest : public SendPcTest {
 protected:
  // Floppies of 1.44 MB.
  void Disks(int count) {
    for (int n = 1; n <= count; ++n) pc.Disk("set/" + std::to_string(n), kFloppy);
  }
  static constexpr const char *kFloppy = "capacity=1457664, cluster=512";
  std::string Control(int n) const { return SetDir() + "/" + std::to_string(n) + "/~TARVEL~.00" + std::to_string(n); }
};

TEST_F(DriveTest, AsksForEachNextDiskAndRefusesOneAlreadyWritten) {
  Disks(3);
  pc.Insert('A', "set/1");
  pc.Write("C:\\DATA\\BIG.BIN", std::string(50000, 'b'));
  // Disk 1 again is refused; then disks 2 and 3.
  SendResult result = Send({"--to", "A:", "--disk-size", "24K", "C:\\DATA"}, "1\n2\n3\n");
  EXPECT_EQ(result.rc, 0) << result.output;
  EXPECT_TRUE(Contains(result.output, "Insert disk 2 into drive A: (")) << result.output;
  EXPECT_TRUE(Contains(result.output, "the disk in A: is disk 1 of this set, written already")) << result.output;
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(std::filesystem::exists(Control(n))) << n;
}

TEST_F(DriveTest, RefusesAWriteProtectedOrFullDiskAndAStoppedAnswerLeavesNoHalfDisk) {
  pc.Disk("set/1", kFloppy);
  pc.Disk("set/2", "capacity=1457664, cluster=512, writeprotect=1");
  pc.Disk("set/3", "capacity=1024, cluster=512");
  pc.Disk("set/4", kFloppy);
  pc.Write("C:\\DATA\\BIG.BIN", std::string(50000, 'b'));
  pc.Insert('A', "set/1");
  // Disk 2 is asked for: the write-protected disk, the small one; then
  // stdin ends.
  SendResult result = Send({"--to", "A:", "--disk-size", "24K", "C:\\DATA"}, "2\n3\n");
  EXPECT_EQ(result.rc, 2) << result.output;
  EXPECT_TRUE(Contains(result.output, "the disk in A: is write-protected")) << result.output;
  EXPECT_TRUE(Contains(result.output, "the disk in A: is too small")) << result.output;
  EXPECT_TRUE(Contains(result.output, "disk 1 is whole")) << result.output;
  EXPECT_TRUE(std::filesystem::exists(Control(1)));
  for (int n = 2; n <= 4; ++n) EXPECT_FALSE(std::filesystem::exists(Control(n))) << n;
}

TEST_F(DriveTest, CtrlCAtTheNextDiskLeavesTheFirstWhole) {
  Disks(2);
  pc.Insert('A', "set/1");
  pc.Write("C:\\DATA\\BIG.BIN", std::string(50000, 'b'));
  std::string fifo = pc.Root() + "/answers";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string out = pc.Root() + "/out";
  std::string command = "FENDRAL_PC='" + pc.IniPath() + "' exec '" SEND_BINARY "' --to A: --disk-size 24K 'C:\\DATA' < '" +
                        fifo + "' > '" + out + "' 2>&1";
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  // Holds send's stdin open, so that it waits at its question (read and
  // write, so that the open does not wait for send to open its end).
  int answers = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(answers, 0);
  std::string said;
  for (int i = 0; i < 3000 && !Contains(said, "Insert disk 2"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    said.assign(std::istreambuf_iterator<char>(in), {});
  }
  if (!Contains(said, "Insert disk 2")) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(answers);
    FAIL() << "send never asked for disk 2: " << said;
  }
  kill(pid, SIGINT);
  int status = 0;
  for (int i = 0; i < 1000 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "send did not end after Ctrl+C";
  }
  close(answers);
  std::ifstream in(out);
  said.assign(std::istreambuf_iterator<char>(in), {});
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << said;
  EXPECT_TRUE(Contains(said, "send: interrupted: disk 1 is whole")) << said;
  EXPECT_TRUE(std::filesystem::exists(Control(1)));
  EXPECT_FALSE(std::filesystem::exists(Control(2)));
}

}  // namespace
}  // namespace fendral::test
