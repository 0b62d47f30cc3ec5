#include "graphics/Graphics_Sync.h"

#include "graphics/Graphics_Display.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Clock.h"

namespace {
int64_t g_base = 0;
bool g_started = false;
}  // namespace

void TimerStart() {
  g_base = ClockMicros();
  g_started = true;
}

int64_t TimerNow() {
  if (!g_started) TimerStart();
  return ClockMicros() - g_base;
}

void TimerWait(int64_t us) {
  if (us <= 0) return;
  int64_t start = TimerNow();
  int64_t target = start + us;
  // Sleep through all but the last millisecond, then poll: sleeps overshoot,
  // and frames should be paced closer than that.
  if (us >= 2000) ClockSleepMillis((us - 1000) / 1000);
  for (;;) {
    ProcessWindowMessages();
    int64_t t = TimerNow();
    if (t < start || t >= target) break;
  }
}

void WaitVerticalBlank() {
  int64_t period = 1000000 / DisplayFrequency();
  int64_t now = TimerNow();
  TimerWait(period - now % period);
}
