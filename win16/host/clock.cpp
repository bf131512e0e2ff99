// The host's clocks, through the table of system calls.
#include "host/clock.h"

#include <atomic>

#include "host/system_call_table.h"

namespace win16::host {

uint64_t MonotonicMs() {
  static std::atomic<uint64_t> lastMs{0};
  struct timespec now {};
  if (sys::clock_gettime(&now) != 0) return lastMs.load(std::memory_order_relaxed);
  uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
  lastMs.store(ms, std::memory_order_relaxed);
  return ms;
}

void SleepMs(unsigned ms) {
  struct timespec left {
    static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000
  };
  while (sys::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

bool LocalTimeOf(int64_t seconds, LocalTime &out) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  if (sys::localtime_r(&t, &tm) == nullptr) return false;
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  out.offsetSeconds = tm.tm_gmtoff;
  return true;
}

}  // namespace win16::host
