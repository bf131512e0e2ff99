// The table of system calls: replacing a call, and faults on any call.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "host/host.h"
#include "host/system_calls.h"
#include "support/pc.h"

namespace fendral::test {
namespace {

namespace host = win16::host;

class SystemCallsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    host::ResetSystemCalls();
    host::ClearCallFaults();
  }
};

TEST_F(SystemCallsTest, EveryCallHasOneNameAndCanBeFoundByIt) {
  std::set<std::string> names;
  for (const char *psz = host::NextSystemCall(nullptr); psz; psz = host::NextSystemCall(psz)) {
    EXPECT_TRUE(names.insert(psz).second) << psz;
    EXPECT_NE(host::GetSystemCall(psz), nullptr) << psz;
  }
  for (const char *psz :
       {"openat2",     "read",     "write",     "close",     "renameat",    "unlinkat", "mkdirat",       "chmod",
        "setxattr",    "getxattr", "utimensat", "fsync",     "fstat",       "socket",   "fork",          "waitpid",
        "kill",        "poll",     "sigaction", "tcsetattr", "getcwd",      "time",     "clock_gettime", "nanosleep",
        "localtime_r", "getenv",   "atexit",    "setlocale", "write_stderr"}) {
    EXPECT_EQ(names.count(psz), 1u) << psz;
  }
  EXPECT_EQ(host::GetSystemCall("no such call"), nullptr);
  EXPECT_FALSE(host::SetSystemCall("no such call", nullptr));
  EXPECT_FALSE(host::FailCall("no such call", 1, EIO));
  EXPECT_FALSE(host::FailCall("read", 0, EIO));
}

int g_nFsyncs = 0;
int CountingFsync(int) {
  ++g_nFsyncs;
  return 0;
}

TEST_F(SystemCallsTest, AReplacedCallIsWhatTheSeamCallsUntilItIsReset) {
  TestPc scratch;
  host::UniqueFd fd;
  ASSERT_EQ(host::OpenHost(scratch.Root(), host::kOpenRead | host::kOpenDirectory, fd), 0);
  host::SystemCall real = host::GetSystemCall("fsync");
  ASSERT_TRUE(host::SetSystemCall("fsync", reinterpret_cast<host::SystemCall>(&CountingFsync)));
  EXPECT_EQ(host::Fsync(-1), 0);  // the stand-in, which takes any descriptor
  EXPECT_EQ(g_nFsyncs, 1);
  host::ResetSystemCalls();
  EXPECT_EQ(host::GetSystemCall("fsync"), real);
  EXPECT_EQ(host::Fsync(-1), -EBADF);
  EXPECT_EQ(host::Fsync(fd.Get()), 0);
  EXPECT_EQ(g_nFsyncs, 1);
}

TEST_F(SystemCallsTest, AFaultFailsTheKthCallForAsManyCallsAsAsked) {
  TestPc scratch;
  host::UniqueFd fd;
  ASSERT_EQ(host::OpenHost(scratch.Root(), host::kOpenRead | host::kOpenDirectory, fd), 0);
  struct Case {
    unsigned long k, nTimes;
    const char *expected;  // one letter a call: o ok, x failed
  } cases[] = {{1, 1, "xoooo"}, {3, 1, "ooxoo"}, {2, 2, "oxxoo"}, {4, 0, "oooxx"}};
  for (const Case &c : cases) {
    host::ResetCallCounts();
    ASSERT_TRUE(host::FailCall("fsync", c.k, EIO, c.nTimes));
    std::string got;
    for (int i = 0; i < 5; ++i) got += host::Fsync(fd.Get()) == 0 ? 'o' : 'x';
    EXPECT_EQ(got, c.expected) << "k=" << c.k << " times=" << c.nTimes;
    EXPECT_EQ(host::CallCount("fsync"), 5u);
    host::ClearCallFaults();
  }
  // A failed call says why, with the errno asked for.
  host::FailCall("fsync", 1, ENOSPC);
  EXPECT_EQ(host::Fsync(fd.Get()), -ENOSPC);
  // While held, nothing is counted or failed.
  host::ResetCallCounts();
  host::FailCall("fsync", 1, EIO);
  host::HoldCallFaults(true);
  EXPECT_EQ(host::Fsync(fd.Get()), 0);
  host::HoldCallFaults(false);
  EXPECT_EQ(host::CallCount("fsync"), 0u);
  EXPECT_EQ(host::Fsync(fd.Get()), -EIO);
}

}  // namespace
}  // namespace fendral::test
