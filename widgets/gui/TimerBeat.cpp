/*
 * Turns a clock reading into a one-shot delay that ends on a multiple of the period.
 */
#include "widgets/gui/TimerBeat.h"

#include <chrono>

int MsToNextBeat(int periodMs, std::int64_t nowMs) {
  const std::int64_t period = periodMs < 1 ? 1 : periodMs;
  std::int64_t into = nowMs % period;
  // A negative time leaves a negative remainder: -30 at period 100 becomes 70, leaving 30 ms.
  if (into < 0) into += period;
  return static_cast<int>(period - into);
}

void StartOnBeat(wxTimer& timer, int periodMs) {
  // The toolkit's timers run on the same monotonic clock.
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  timer.StartOnce(MsToNextBeat(periodMs, static_cast<std::int64_t>(now.count())));
}
