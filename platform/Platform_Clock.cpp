/*
 * Reads a steady microsecond clock and waits on it. ClockWait sleeps to within about a
 * millisecond, then spins calling pump until the target, a pending signal or a backwards clock;
 * once ClockQuietWaits(true) is set it sleeps and yields to the deadline, with no pump or signal
 * check.
 */
#include "platform/Platform_Clock.h"

#include <chrono>
#include <thread>

#include "platform/Platform_Signal.h"

int64_t ClockMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void ClockSleepMillis(int64_t ms) {
  if (ms <= 0) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace {
bool g_quietWaits = false;
}  // namespace

void ClockQuietWaits(bool quiet) { g_quietWaits = quiet; }

void ClockWait(int64_t us, const std::function<void()>& pump) {
  if (us <= 0) return;
  if (g_quietWaits) {
    int64_t end = ClockMicros() + us;
    for (int64_t t = ClockMicros(); t < end; t = ClockMicros()) {
      // Integer division sleeps whole milliseconds, e.g. 2500 us left sleeps 2 ms; under one
      // millisecond it only yields.
      if (end - t > 1000) ClockSleepMillis((end - t) / 1000);
      else std::this_thread::yield();
    }
    return;
  }
  int64_t start = ClockMicros();
  int64_t target = start + us;
  // Long waits sleep in slices, so that a signal ends them soon.
  for (int64_t left = (us - 1000) / 1000; left > 0 && !g_signal_pending; left -= 50)
    ClockSleepMillis(left < 50 ? left : 50);
  for (;;) {
    if (pump) pump();
    if (g_signal_pending) break;
    int64_t t = ClockMicros();
    if (t < start || t >= target) break;
  }
}
