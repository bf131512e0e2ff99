// support/fake_clock.h - a clock of the test's own in place of the host's
// monotonic clock, so that a test reaches a time limit without waiting:
//
//   FakeClock clock;              // stands still where the host's clock is
//   ...; clock.Advance(1000);     // a second later
//   FakeClock ticking(startMs, 5);  // from startMs; each read moves it 5 ms on
//
// A sleep of the layer (host::SleepMs) moves the clock on by as long, at
// once, and so does a timer it sets (host::OneShotTimer), which then rings
// at once: a wait for a time limit is over without waiting.  The host's
// clock comes back when the FakeClock goes.  One at a time.
#pragma once

#include <cstdint>

namespace fendral::test {

class FakeClock {
 public:
  // Where the host's clock stands when the FakeClock is made, so that the
  // readings before it and after it go on from each other.
  static constexpr uint64_t kHostNow = UINT64_MAX;

  explicit FakeClock(uint64_t startMs = kHostNow, unsigned stepMs = 0);
  ~FakeClock();
  FakeClock(const FakeClock &) = delete;
  FakeClock &operator=(const FakeClock &) = delete;

  void Advance(uint64_t ms);
  uint64_t NowMs() const;
  // The clock's reads since it was put in place.
  unsigned long Reads() const;
};

}  // namespace fendral::test
