#include "dos/times.h"

#include <cstdint>

#include "host/clock.h"

namespace win16::dos {

namespace {

DosDateTime Convert(int64_t seconds, int64_t &stampSeconds) {
  host::LocalTime tm;
  DosDateTime stamp;
  if (!host::LocalTimeOf(seconds, tm) || tm.year < 1980) {
    stamp = {(0u << 9) | (1u << 5) | 1u, 0u};
  } else if (tm.year > 2107) {
    stamp = {(127u << 9) | (12u << 5) | 31u, (23u << 11) | (59u << 5) | 29u};
  } else {
    // DOS keeps even seconds: the stamp is this very moment, an odd second earlier.
    stampSeconds = seconds - (tm.second & 1);
    unsigned date = (static_cast<unsigned>(tm.year - 1980) << 9) | (static_cast<unsigned>(tm.month) << 5) |
                    static_cast<unsigned>(tm.day);
    unsigned time = (static_cast<unsigned>(tm.hour) << 11) | (static_cast<unsigned>(tm.minute) << 5) |
                    static_cast<unsigned>(tm.second / 2);
    return {date, time};
  }
  stampSeconds = UnixFromDos(stamp.date, stamp.time);
  return stamp;
}

}  // namespace

DosDateTime DosFromUnix(int64_t seconds, int64_t &stampSeconds) {
  // Files written together share their second, so the last one's stamp is
  // kept (the zone is the one the process read, which the host keeps).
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

namespace {

// Days from 1970-01-01 to the first of month (1-12) of year, proleptic
// Gregorian.
int64_t DaysFromCivil(int64_t year, unsigned month) {
  year -= month <= 2;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t yoe = year - era * 400;
  int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// How far local time is ahead of UTC at the moment t.
int64_t LocalOffset(int64_t t) {
  host::LocalTime tm;
  return host::LocalTimeOf(t, tm) ? tm.offsetSeconds : 0;
}

}  // namespace

int64_t UnixFromDos(unsigned date, unsigned time) {
  // As mktime, fields out of their range carried over, but in the zone the
  // process read once (as the host keeps it) instead of asking the zone
  // file again for every stamp.
  int64_t month = static_cast<int64_t>((date >> 5) & 0x0F) - 1;
  int64_t year = static_cast<int64_t>((date >> 9) & 0x7F) + 1980 + (month < 0 ? -1 : month / 12);
  month = (month + 12) % 12;
  int64_t days = DaysFromCivil(year, static_cast<unsigned>(month + 1)) + static_cast<int64_t>(date & 0x1F) - 1;
  int64_t local = days * 86400 + static_cast<int64_t>((time >> 11) & 0x1F) * 3600 +
                  static_cast<int64_t>((time >> 5) & 0x3F) * 60 + static_cast<int64_t>(time & 0x1F) * 2;
  // The offsets in force a day before and a day after: across a change of
  // offset the wall clock shows local at the earlier moment of two, or (in
  // the hour that is skipped) at none, which counts with the offset before.
  int64_t offsetBefore = LocalOffset(local - 86400);
  int64_t offsetAfter = LocalOffset(local + 86400);
  int64_t before = local - offsetBefore;
  int64_t after = local - offsetAfter;
  bool fBefore = LocalOffset(before) == offsetBefore;
  bool fAfter = offsetAfter != offsetBefore && LocalOffset(after) == offsetAfter;
  if (fBefore && fAfter) return before < after ? before : after;
  return fAfter ? after : before;
}

}  // namespace win16::dos
