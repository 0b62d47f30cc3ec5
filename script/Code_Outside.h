#pragma once
// Values a game reads from outside its own state: the clock it seeds the
// random generator from, the millisecond counter, the local date and time.
// Each one passes through here, so a recorder can log what the game saw and a
// replay can hand back the logged value. Without a hook a value passes as is.
#include <cstdint>

enum class EOutside : uint8_t {
  seed = 1,        // the clock reading a seed is taken from
  milliseconds = 2,  // the millisecond counter (current_time)
  local_time = 3,  // local wall-clock seconds since 1970, fraction included
};
constexpr int OUTSIDE_KIND_LAST = 3;

struct ROutsideHooks {
  double (*h_value)(EOutside kind, double value) = nullptr;
};
ROutsideHooks& OutsideHooks();

inline double OutsideValue(EOutside kind, double value) {
  auto hook = OutsideHooks().h_value;
  return hook ? hook(kind, value) : value;
}
