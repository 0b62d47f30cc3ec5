// The frame clock's wait: never shorter than asked, and the window keeps
// being served while it passes.
#include <gtest/gtest.h>

#include "graphics/Graphics_Sync.h"
#include "platform/Platform_Clock.h"

TEST(ClockTest, WaitsAtLeastTheTimeAskedAndKeepsPumping) {
  for (int64_t us : {0, 500, 2500}) {
    int pumped = 0;
    int64_t start = ClockMicros();
    ClockWait(us, [&] { ++pumped; });
    EXPECT_GE(ClockMicros() - start, us);
    EXPECT_EQ(pumped > 0, us > 0) << us;
  }
  TimerStart();
  int64_t t0 = TimerNow();
  TimerWait(1500);
  EXPECT_GE(TimerNow() - t0, 1500);
  EXPECT_GE(t0, 0);
}
