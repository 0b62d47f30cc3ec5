/*
 * Keeps a microsecond clock counted from TimerStart, started on first read if needed, and waits
 * while pumping window messages.
 */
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

void TimerWait(int64_t us) { ClockWait(us, ProcessWindowMessages); }

void WaitVerticalBlank() {
  // Example: at 60 Hz with now at 40000, the wait is 16666 - 6668 = 9998 microseconds.
  int64_t period = 1000000 / DisplayFrequency();
  int64_t now = TimerNow();
  TimerWait(period - now % period);
}
