#include "dos/times.h"

#include <cstdint>
#include <ctime>

namespace win16::dos {

namespace {

DosDateTime Convert(int64_t seconds, int64_t &stampSeconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm;
  DosDateTime stamp;
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
    stamp = {(0u << 9) | (1u << 5) | 1u, 0u};
  } else if (tm.tm_year > 207) {
    stamp = {(127u << 9) | (12u << 5) | 31u, (23u << 11) | (59u << 5) | 29u};
  } else {
    // DOS keeps even seconds: the stamp is this very moment, an odd second earlier.
    stampSeconds = seconds - (tm.tm_sec & 1);
    unsigned date = (static_cast<unsigned>(tm.tm_year - 80) << 9) | (static_cast<unsigned>(tm.tm_mon + 1) << 5) |
                    static_cast<unsigned>(tm.tm_mday);
    unsigned time = (static_cast<unsigned>(tm.tm_hour) << 11) | (static_cast<unsigned>(tm.tm_min) << 5) |
                    static_cast<unsigned>(tm.tm_sec / 2);
    return {date, time};
  }
  stampSeconds = UnixFromDos(stamp.date, stamp.time);
  return stamp;
}

}  // namespace

DosDateTime DosFromUnix(int64_t seconds, int64_t &stampSeconds) {
  // Files written together share their second, so the last one's stamp is
  // kept (the zone is the one the process read, which localtime_r keeps).
  thread_local int64_t lastSeconds = INT64_MIN;
  thread_local DosDateTime lastStamp{};
  thread_local int64_t lastStampSeconds = 0;
  if (seconds != lastSeconds) {
    lastStamp = Convert(seconds, lastStampSeconds);
    lastSeconds = seconds;
  }
  stampSeconds = lastStampSeconds;
  return lastStamp;
}

DosDateTime DosFromUnix(int64_t seconds) {
  int64_t stampSeconds = 0;
  return DosFromUnix(seconds, stampSeconds);
}

int64_t UnixFromDos(unsigned date, unsigned time) {
  struct tm tm = {};
  tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
  tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  tm.tm_mday = static_cast<int>(date & 0x1F);
  tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
  tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
  tm.tm_sec = static_cast<int>(time & 0x1F) * 2;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&tm));
}

}  // namespace win16::dos
