// dos/times.h - DOS dates and times: the host mtime in local time, in
// 2-second steps, held to the years DOS can store (1980 to 2107).
#pragma once

#include <cstdint>

namespace win16::dos {

struct DosDateTime {
  unsigned date;  // bits 15-9 years since 1980, 8-5 month, 4-0 day
  unsigned time;  // bits 15-11 hours, 10-5 minutes, 4-0 two-second steps
};

DosDateTime DosFromUnix(int64_t seconds);
// The same, and in stampSeconds the host time that the stamp reads back as
// (as UnixFromDos of it).
DosDateTime DosFromUnix(int64_t seconds, int64_t &stampSeconds);
// The host time of a DOS stamp, as mktime makes it, in the zone the process
// read once (the zone file is not asked again for every stamp).
int64_t UnixFromDos(unsigned date, unsigned time);

}  // namespace win16::dos
