#include "support/fake_clock.h"

#include <sys/timerfd.h>
#include <time.h>

#include "host/clock.h"
#include "host/system_calls.h"

namespace fendral::test {
namespace {

uint64_t g_nowMs = 0;
unsigned g_stepMs = 0;
unsigned long g_nReads = 0;

int ReadFakeClock(struct timespec *now) {
  ++g_nReads;
  now->tv_sec = static_cast<time_t>(g_nowMs / 1000);
  now->tv_nsec = static_cast<long>(g_nowMs % 1000) * 1000000;
  g_nowMs += g_stepMs;
  return 0;
}

uint64_t Ms(const struct timespec &t) {
  return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
}

int SleepOnFakeClock(const struct timespec *wait, struct timespec *left) {
  g_nowMs += Ms(*wait);
  if (left) *left = {};
  return 0;
}

// A timer's time passes as it is set; the real timer rings at once.
int SetTimerOnFakeClock(int fd, int flags, const struct itimerspec *value, struct itimerspec *old) {
  struct itimerspec now = *value;
  if (value->it_value.tv_sec != 0 || value->it_value.tv_nsec != 0) {
    g_nowMs += Ms(value->it_value);
    now.it_value = {0, 1};
  }
  return ::timerfd_settime(fd, flags, &now, old);
}

}  // namespace

FakeClock::FakeClock(uint64_t startMs, unsigned stepMs) {
  g_nowMs = startMs == kHostNow ? win16::host::MonotonicMs() : startMs;
  g_stepMs = stepMs;
  g_nReads = 0;
  win16::host::SetSystemCall("clock_gettime", reinterpret_cast<win16::host::SystemCall>(&ReadFakeClock));
  win16::host::SetSystemCall("nanosleep", reinterpret_cast<win16::host::SystemCall>(&SleepOnFakeClock));
  win16::host::SetSystemCall("timerfd_settime", reinterpret_cast<win16::host::SystemCall>(&SetTimerOnFakeClock));
}

FakeClock::~FakeClock() {
  win16::host::SetSystemCall("clock_gettime", nullptr);
  win16::host::SetSystemCall("nanosleep", nullptr);
  win16::host::SetSystemCall("timerfd_settime", nullptr);
}

void FakeClock::Advance(uint64_t ms) { g_nowMs += ms; }

uint64_t FakeClock::NowMs() const { return g_nowMs; }

unsigned long FakeClock::Reads() const { return g_nReads; }

}  // namespace fendral::test
