// host/clock.h - the host's clocks.  Everything in the layer that measures
// time (GetTickCount, the time of a message, how long a change is held,
// frame pacing, the terminal's redraws and waits) reads the one monotonic
// millisecond clock here, so that its readings compare with each other and
// a test can put a clock of its own in their place ("clock_gettime" and
// "nanosleep" in the table of system calls).
#pragma once

#include <cstdint>

namespace win16::host {

// Milliseconds on the host's monotonic clock (from the host's start); a
// read that fails gives the last reading again.
uint64_t MonotonicMs();
// Waits about ms milliseconds.
void SleepMs(unsigned ms);

// A moment on the wall clock as the user's time zone shows it.
struct LocalTime {
  int year = 0;               // 1980, ...
  int month = 0;              // 1-12
  int day = 0;                // 1-31
  int hour = 0;               // 0-23
  int minute = 0;             // 0-59
  int second = 0;             // 0-60
  int64_t offsetSeconds = 0;  // how far local time is ahead of UTC then
};
// The local time of a moment (seconds since 1970 UTC), in the zone the
// process read once; false when the host cannot tell it.
bool LocalTimeOf(int64_t seconds, LocalTime &out);

}  // namespace win16::host
