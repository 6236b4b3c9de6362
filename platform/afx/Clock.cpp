/*
 * Switches between real and stepped time through three atomics, so threads read and move the clock
 * without a lock; each reading picks its source afresh.
 */
#include "platform/afx/Clock.h"

#include <atomic>
#include <thread>

namespace {

std::atomic<bool> g_stepped{false};
std::atomic<bool> g_autoAdvance{true};
std::atomic<ULONGLONG> g_steppedNow{0};

ULONGLONG WallUs() {
  using namespace std::chrono;
  return static_cast<ULONGLONG>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

ULONGLONG ClockNowUs() { return g_stepped.load() ? g_steppedNow.load() : WallUs(); }

void ClockUseWall() { g_stepped.store(false); }

void ClockUseStepped(ULONGLONG startUs, bool autoAdvance) {
  // Time and auto-advance are set before the mode switch, so a thread that sees the switch finds
  // them ready.
  g_steppedNow.store(startUs);
  g_autoAdvance.store(autoAdvance);
  g_stepped.store(true);
}

bool ClockIsStepped() { return g_stepped.load(); }
void ClockSetAutoAdvance(bool on) { g_autoAdvance.store(on); }
bool clock_detail::AutoAdvance() { return g_autoAdvance.load(); }

void ClockAdvanceUs(ULONGLONG us) { g_steppedNow.fetch_add(us); }

void ClockAdvanceToUs(ULONGLONG us) {
  ULONGLONG now = g_steppedNow.load();
  // A failed exchange reloads now, so the loop ends once another thread has moved the clock to us
  // or beyond.
  while (now < us && !g_steppedNow.compare_exchange_weak(now, us)) {
  }
}

void ClockSleepMs(DWORD ms) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock<std::mutex> lock(m);
  ClockWaitUntil(cv, lock, ClockNowUs() + ULONGLONG(ms) * 1000, [] { return false; });
}
