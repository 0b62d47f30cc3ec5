#pragma once
// Monotonic microsecond clock and plain sleeps. The frame clock builds its
// paced waits (which keep pumping window events) on top of these.
#include <cstdint>

// Microseconds since an arbitrary fixed point; never goes backwards.
int64_t ClockMicros();
// Sleeps the calling thread; 0 or less returns at once.
void ClockSleepMillis(int64_t ms);
