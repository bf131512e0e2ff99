// GetTickCount: a millisecond clock that only goes forward.
#include <chrono>

#include "win16/user.h"

DWORD GetTickCount(void) {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return DWORD(duration_cast<milliseconds>(steady_clock::now() - start).count());
}
