// The timed pause at the end of a run, in steps of 50 ms with a key test
// before each step. Clock and key test are passed in so the rhythm can be
// checked without waiting.
#ifndef SCRPACK_STATUS_PAUSE_H_
#define SCRPACK_STATUS_PAUSE_H_

#include <cstdint>
#include <functional>

namespace scrpack {

constexpr int32_t kPauseStepMs = 50;

// Time as the pause sees it, in microseconds: a steady clock, and a sleep
// of at least the given time.
struct PauseClock {
  std::function<int64_t()> now;
  std::function<void(int64_t microseconds)> sleep;
};
using KeyTestFunction = std::function<bool()>;

// Durations of 100 ms or more test for a key at 0, 50, 100 ... ms into the
// pause and return at the first test that finds one; the last 1 to 50 ms
// pass without a test. Shorter durations pass without a test. Each step
// sleeps until its time on the clock, so a late wake-up delays one test,
// not every later one, and the pause ends on time. A duration of -1 waits
// for a key however long it takes.
void pauseFor(int32_t milliseconds, const PauseClock& clock,
              const KeyTestFunction& keyTest);

}  // namespace scrpack

#endif  // SCRPACK_STATUS_PAUSE_H_
