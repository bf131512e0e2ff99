// The clock, the sleeps and the layer's diagnostics through the table of
// system calls: what the layer does when the host's call is cut short,
// interrupted or fails.
#include <gtest/gtest.h>
#include <time.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/environment.h"
#include "host/system_calls.h"
#include "support/fake_clock.h"

namespace fendral::test {
namespace {

namespace host = win16::host;

class ClockEnvironmentTest : public ::testing::Test {
 protected:
  void TearDown() override {
    host::ResetSystemCalls();
    host::ClearCallFaults();
  }
};

template <typename Call>
void Replace(const char *pszName, Call stand) {
  ASSERT_TRUE(host::SetSystemCall(pszName, reinterpret_cast<host::SystemCall>(stand)));
}

// stderr that takes a few bytes a write, after one write a signal cut off.
std::string g_stderr;
int g_nStderrWrites = 0;
ssize_t ShortWrite(const void *buffer, size_t count) {
  if (g_nStderrWrites++ == 0) {
    errno = EINTR;
    return -1;
  }
  size_t n = count < 7 ? count : 7;
  g_stderr.append(static_cast<const char *>(buffer), n);
  return static_cast<ssize_t>(n);
}
ssize_t BrokenWrite(const void *, size_t) {
  ++g_nStderrWrites;
  errno = EPIPE;
  return -1;
}

TEST_F(ClockEnvironmentTest, ADiagnosticArrivesWholeOrStopsAtABrokenStderr) {
  std::string path(5000, 'p');
  Replace("write_stderr", &ShortWrite);
  host::ResetCallCounts();
  host::Diagnostic("win16: %s: %s\n", path.c_str(), "no drive");
  EXPECT_EQ(g_stderr, "win16: " + path + ": no drive\n");
  EXPECT_EQ(host::CallCount("write"), 0u) << "a diagnostic counted as a write of a file";

  g_nStderrWrites = 0;
  Replace("write_stderr", &BrokenWrite);
  host::Diagnostic("win16: %s\n", "lost");
  EXPECT_EQ(g_nStderrWrites, 1);
}

TEST_F(ClockEnvironmentTest, AFailedClockReadGivesTheLastReadingAgain) {
  FakeClock clock(5000);
  EXPECT_EQ(host::MonotonicMs(), 5000u);
  clock.Advance(10);
  ASSERT_TRUE(host::FailCall("clock_gettime", 1, EINVAL));
  EXPECT_EQ(host::MonotonicMs(), 5000u);
  EXPECT_EQ(host::MonotonicMs(), 5010u);
}

// A sleep a signal interrupts goes on for what is left, not again whole.
std::vector<long> g_sleepsMs;
int InterruptedOnce(const struct timespec *wait, struct timespec *left) {
  g_sleepsMs.push_back(wait->tv_sec * 1000 + wait->tv_nsec / 1000000);
  if (g_sleepsMs.size() > 1) return 0;
  *left = {0, 100 * 1000000L};
  errno = EINTR;
  return -1;
}

TEST_F(ClockEnvironmentTest, AnInterruptedSleepSleepsWhatIsLeft) {
  Replace("nanosleep", &InterruptedOnce);
  host::SleepMs(1250);
  EXPECT_EQ(g_sleepsMs, (std::vector<long>{1250, 100}));
}

}  // namespace
}  // namespace fendral::test
