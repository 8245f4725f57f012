/*
 * Runs the timed pause: a short one is a single sleep, a longer one tests for a key before each 50
 * ms step, timed from its start.
 */
#include "status/pause.h"

namespace scrpack {
namespace {

constexpr int64_t kMicrosecondsPerMs = 1000;
constexpr int64_t kStep = kPauseStepMs * kMicrosecondsPerMs;
constexpr int32_t kUntilKey = -1;

void sleepUntil(const PauseClock& clock, int64_t time) {
  const int64_t left = time - clock.now();
  if (left > 0) clock.sleep(left);
}

}  // namespace

void pauseFor(int32_t milliseconds, const PauseClock& clock,
              const KeyTestFunction& keyTest) {
  if (milliseconds == kUntilKey) {
    while (!keyTest()) clock.sleep(kStep);
    return;
  }
  if (milliseconds <= 0) return;
  const int64_t start = clock.now();
  const int64_t end = start + milliseconds * kMicrosecondsPerMs;
  if (milliseconds < 2 * kPauseStepMs) {
    sleepUntil(clock, end);
    return;
  }
  int64_t next = start;
  // Steps count from start, not from each wake-up: 100 ms tests at 0 and 50, then sleeps to 100
  // untested.
  do {
    if (keyTest()) return;
    next += kStep;
    sleepUntil(clock, next);
  } while (end - next > kStep);
  sleepUntil(clock, end);
}

}  // namespace scrpack
