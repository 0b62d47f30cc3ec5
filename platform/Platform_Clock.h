#pragma once
// Monotonic microsecond clock and plain sleeps. The frame clock builds its
// paced waits (which keep pumping window events) on top of these.
#include <cstdint>
#include <functional>

// Microseconds since an arbitrary fixed point; never goes backwards.
int64_t ClockMicros();
// Sleeps the calling thread; 0 or less returns at once.
void ClockSleepMillis(int64_t ms);
// Waits us microseconds while calling pump over and over, so the window keeps
// answering: sleeps through all but the last millisecond, then polls, since
// sleeps overshoot and frames should be paced closer than that. Returns early
// if the clock goes backwards.
void ClockWait(int64_t us, const std::function<void()>& pump);
// While quiet, ClockWait waits without calling pump: the events queue up for
// the next fetch outside a timed wait. A recorder needs the points where input
// arrives to be the same on replay, and a timed wait's fetches follow the clock.
void ClockQuietWaits(bool quiet);
