// The one clock of the program's time-outs and delays (the driver kit, the
// simulated USB bus, the simulated collector and the collector connection).
// It runs on the monotonic wall clock, or in stepped time for tests: then it
// moves only when a test advances it, or, with auto-advance on, whenever a
// waiter would otherwise block (it jumps to that waiter's deadline), so a
// 1000 ms time-out passes at once and still in order.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/afx/WinTypes.h"

// Microseconds since an arbitrary origin; never goes back.
ULONGLONG ClockNowUs();
inline ULONGLONG ClockNowMs() { return ClockNowUs() / 1000; }

// Back to the monotonic wall clock (the program's mode).
void ClockUseWall();
// Stepped time starting at `startUs`; auto-advance as described above.
void ClockUseStepped(ULONGLONG startUs = 0, bool autoAdvance = true);
bool ClockIsStepped();
void ClockSetAutoAdvance(bool on);
// Stepped time only: moves the clock forward (never back).
void ClockAdvanceUs(ULONGLONG us);
void ClockAdvanceToUs(ULONGLONG us);

namespace clock_detail {
// Stepped mode: how long one blocked wait sleeps in real time before it looks
// at the stepped clock again.
constexpr std::chrono::microseconds kPoll{500};
bool AutoAdvance();
}  // namespace clock_detail

// Waits on `cv` (with `lock` held) until `pred()` holds or the clock reaches
// `deadlineUs`; returns pred(). Whoever makes pred() true notifies `cv`.
template <class Lock, class Pred>
bool ClockWaitUntil(std::condition_variable_any& cv, Lock& lock, ULONGLONG deadlineUs,
                    Pred pred) {
  for (;;) {
    if (pred()) return true;
    const ULONGLONG now = ClockNowUs();
    if (now >= deadlineUs) return pred();
    if (!ClockIsStepped()) {
      // In slices, so a far deadline ("never") cannot overflow the wait.
      const ULONGLONG slice = deadlineUs - now < 1'000'000 ? deadlineUs - now : 1'000'000;
      cv.wait_for(lock, std::chrono::microseconds(slice));
    } else if (clock_detail::AutoAdvance() && deadlineUs != ~0ULL) {
      ClockAdvanceToUs(deadlineUs);
    } else {
      cv.wait_for(lock, clock_detail::kPoll);
    }
  }
}

// Sleeps for `ms` on this clock.
void ClockSleepMs(DWORD ms);
