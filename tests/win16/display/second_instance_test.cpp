// Instances across processes: the per-user socket, a later instance's
// calls on the first one's windows, a socket left by a dead instance.
#include "user/second_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "support/pc.h"
#include "win16/boot.h"
#include "win16/user.h"

namespace {

using fendral::test::TestPc;
using win16::user::InstanceSocketPath;
using win16::user::JoinInstances;
using win16::user::LeaveInstances;
using win16::user::ServeInstanceCalls;
using win16::user::ServesInstances;

constexpr char kModule[] = "Sample";

// Runs body in a child process while this one serves instance calls; the
// child's exit code, -1 when it did not end in time.
int RunLaterInstance(const std::function<int()> &body) {
  pid_t pid = fork();
  if (pid == 0) {
    _exit(body());
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    ServeInstanceCalls();
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

class SecondInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TMPDIR");
    pc_.Load();
    Win16InitWindows();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = kModule;
    ASSERT_NE(RegisterClass(&wc), 0);
    hwndFirst_ = CreateWindow(kModule, "First Instance", WS_OVERLAPPED, 0, 0, 200, 100, 0, 0, 0, nullptr);
    ASSERT_NE(hwndFirst_, 0);
  }
  void TearDown() override { LeaveInstances(); }
  TestPc pc_;
  HWND hwndFirst_ = 0;
};

TEST_F(SecondInstance, LaterInstanceBringsTheFirstForward) {
  ASSERT_FALSE(JoinInstances(kModule));
  struct stat st;
  ASSERT_EQ(stat(InstanceSocketPath(kModule).c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, geteuid());
  // No runtime directory: a private one of the user's in the temporary
  // directory, and nothing beside the PC.
  std::string privateDir = "/tmp/fendral-" + std::to_string(geteuid());
  EXPECT_EQ(InstanceSocketPath(kModule).rfind(privateDir + "/", 0), 0u);
  ASSERT_EQ(lstat(privateDir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (const auto &entry : std::filesystem::recursive_directory_iterator(pc_.Root())) {
    EXPECT_EQ(entry.path().filename().string().find("fendral-"), std::string::npos) << entry.path();
  }

  int rc = RunLaterInstance([this] {
    // The child's copy of the window is not the first instance's.
    DestroyWindow(hwndFirst_);
    if (!JoinInstances(kModule)) {
      return 10;
    }
    HWND hwnd = FindWindow(kModule, "First Instance");
    if (hwnd == 0) {
      return 11;
    }
    SetActiveWindow(hwnd);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return FindWindow(kModule, "No Such Window") == 0 ? 0 : 12;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(IsWindowVisible(hwndFirst_));
  EXPECT_EQ(GetActiveWindow(), hwndFirst_);
}

TEST_F(SecondInstance, OtherModulesAndOtherPcsDoNotMeet) {
  ASSERT_FALSE(JoinInstances(kModule));
  EXPECT_EQ(RunLaterInstance([] {
              bool fLinked = JoinInstances("Other");
              LeaveInstances();
              return fLinked ? 1 : 0;
            }),
            0);
  std::string firstPath = InstanceSocketPath(kModule);
  EXPECT_EQ(RunLaterInstance([&] {
              TestPc other;
              other.Load();
              bool fApart = InstanceSocketPath(kModule) != firstPath && !JoinInstances(kModule);
              LeaveInstances();
              return fApart ? 0 : 1;
            }),
            0);
}

TEST_F(SecondInstance, TheRuntimeDirectoryWhenThereIsOne) {
  // The second is too deep for a socket's address to name it whole.
  const std::string runtimes[] = {pc_.Root() + "/runtime",
                                  pc_.Root() + "/" + std::string(60, 'd') + "/" + std::string(60, 'e')};
  for (const std::string &runtime : runtimes) {
    std::filesystem::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ASSERT_FALSE(JoinInstances(kModule)) << runtime;
    EXPECT_EQ(InstanceSocketPath(kModule).rfind(runtime + "/", 0), 0u) << runtime;
    EXPECT_EQ(RunLaterInstance([] { return JoinInstances(kModule) ? 0 : 1; }), 0) << runtime;
    LeaveInstances();
  }
  unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(SecondInstance, ASocketLeftByADeadInstanceIsTakenOver) {
  // A first instance that died leaves its socket behind, bound but
  // listened to by nobody.
  std::string path = InstanceSocketPath(kModule);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  close(fd);

  EXPECT_FALSE(JoinInstances(kModule));
  EXPECT_EQ(RunLaterInstance([this] {
              DestroyWindow(hwndFirst_);
              return JoinInstances(kModule) && FindWindow(kModule, "First Instance") ? 0 : 1;
            }),
            0);
}

// A connection to the first instance's socket, as anything of this user
// might make.
int ConnectRaw(const std::string &path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, std::min(path.size(), sizeof address.sun_path - 1));
  return connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 ? fd : -1;
}

TEST_F(SecondInstance, BrokenCallsAreDroppedAndTheFirstGoesOn) {
  ASSERT_FALSE(JoinInstances(kModule));
  std::string path = InstanceSocketPath(kModule);
  struct BrokenCall {
    const char *what;
    std::string bytes;
    bool fHangUp;
  };
  const BrokenCall calls[] = {
      {"a call cut short, then silence", std::string(3, '\1'), false},
      {"a call cut short, then gone", std::string(5, '\1'), true},
      {"an operation that does not exist", std::string(512, '\x7f'), false},
  };
  for (const BrokenCall &call : calls) {
    EXPECT_EQ(RunLaterInstance([&] {
                int fd = ConnectRaw(path);
                if (fd < 0 || write(fd, call.bytes.data(), call.bytes.size()) != ssize_t(call.bytes.size())) {
                  return 1;
                }
                if (call.fHangUp) {
                  return 0;
                }
                // The first instance must drop the connection by itself.
                alarm(5);
                char ch;
                return read(fd, &ch, 1) <= 0 ? 0 : 2;
              }),
              0)
        << call.what;
    // The first instance still answers a proper later instance.
    EXPECT_EQ(RunLaterInstance([this] {
                DestroyWindow(hwndFirst_);
                return JoinInstances(kModule) && FindWindow(kModule, "First Instance") ? 0 : 1;
              }),
              0)
        << call.what;
  }
}

// A first instance in a child that joins, says so on a pipe and then
// answers nothing for a while (busy ending its run) before it ends.
pid_t StartSilentFirst(std::chrono::milliseconds silence) {
  int fds[2];
  if (pipe(fds) != 0) {
    return -1;
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    bool fFirst = !JoinInstances(kModule) && ServesInstances();
    char ch = fFirst ? 1 : 0;
    (void)!write(fds[1], &ch, 1);
    std::this_thread::sleep_for(silence);
    LeaveInstances();
    _exit(0);
  }
  close(fds[1]);
  char ch = 0;
  bool fReady = read(fds[0], &ch, 1) == 1 && ch == 1;
  close(fds[0]);
  return fReady ? pid : -1;
}

TEST_F(SecondInstance, AFirstThatDoesNotAnswerIsWaitedForThenALaterOneStartsOnItsOwn) {
  DestroyWindow(hwndFirst_);
  struct Case {
    const char *what;
    std::chrono::milliseconds silence;
    bool fTakesOver;  // the first ended within the wait: the later one serves in its place
  };
  const Case cases[] = {
      {"the first ends after two seconds", std::chrono::milliseconds(2000), true},
      {"the first stays silent", std::chrono::milliseconds(8000), false},
  };
  for (const Case &c : cases) {
    pid_t first = StartSilentFirst(c.silence);
    ASSERT_GT(first, 0) << c.what;
    std::thread reaper([first] { waitpid(first, nullptr, 0); });  // as its shell would
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(JoinInstances(kModule)) << c.what;
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1000)) << c.what;
    EXPECT_LT(waited, std::chrono::milliseconds(6000)) << c.what;
    EXPECT_EQ(ServesInstances(), c.fTakesOver) << c.what;
    kill(first, SIGKILL);
    reaper.join();
    LeaveInstances();
    // What the killed one left.
    unlink(InstanceSocketPath(kModule).c_str());
    unlink((InstanceSocketPath(kModule) + ".lock").c_str());
  }
}

TEST_F(SecondInstance, TheFirstRemovesItsSocketAndLockWhenItEnds) {
  ASSERT_FALSE(JoinInstances(kModule));
  // A child forked from the first leaves the socket alone.
  EXPECT_EQ(RunLaterInstance([] {
              LeaveInstances();
              return 0;
            }),
            0);
  struct stat st;
  std::string lockPath = InstanceSocketPath(kModule) + ".lock";
  EXPECT_EQ(stat(InstanceSocketPath(kModule).c_str(), &st), 0);
  EXPECT_EQ(stat(lockPath.c_str(), &st), 0);
  LeaveInstances();
  // Both go: nothing piles up in the directory.
  EXPECT_NE(stat(InstanceSocketPath(kModule).c_str(), &st), 0);
  EXPECT_NE(stat(lockPath.c_str(), &st), 0);
  // A new first instance makes them again.
  EXPECT_FALSE(JoinInstances(kModule));
  EXPECT_TRUE(ServesInstances());
  EXPECT_EQ(stat(lockPath.c_str(), &st), 0);
}

TEST_F(SecondInstance, AFirstEndedByASignalTakesItsSocketAlong) {
  pid_t pid = fork();
  if (pid == 0) {
    if (JoinInstances(kModule) || !ServesInstances()) _exit(1);
    raise(SIGHUP);
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
  struct stat st;
  EXPECT_NE(stat(InstanceSocketPath(kModule).c_str(), &st), 0);
}

}  // namespace
