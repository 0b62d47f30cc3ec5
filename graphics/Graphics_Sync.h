#pragma once
// The frame clock: microseconds since the time base, and a wait that keeps
// the window answering while it passes.
#include <cstdint>

void TimerStart();
int64_t TimerNow();
void TimerWait(int64_t microseconds);
// Waits for the start of the display's next refresh period (the platform
// offers no vertical-blank wait, so the period is counted on the clock).
void WaitVerticalBlank();
