#pragma once
// Values a game reads from outside its own state: the clock it seeds the
// random generator from, the millisecond counter, the local date and time,
// and the results of the built-in functions that read files, INI files and
// the registry or ask a person. Each one passes through here, so a recorder
// can log what the game saw and a replay can hand back the logged value.
// Without a hook a value passes as is.
#include <cstdint>

class CInstance;
struct RValue;

enum class EOutside : uint8_t {
  seed = 1,        // the clock reading a seed is taken from
  milliseconds = 2,  // the millisecond counter (current_time)
  local_time = 3,  // local wall-clock seconds since 1970, fraction included
};
constexpr int OUTSIDE_KIND_LAST = 3;

// Built-in functions whose result comes from outside the game.
enum class EOutsideCall : uint8_t {
  none = 0,
  read = 1,    // what a file, an INI file, the registry or the environment holds
  answer = 2,  // a person's answer to a dialog (the function waits for it)
};
constexpr int OUTSIDE_CALL_LAST = 2;
using TOutsideRoutine = void (*)(CInstance* self, CInstance* other, int argc, RValue* args, RValue& result);

struct ROutsideHooks {
  double (*h_value)(EOutside kind, double value) = nullptr;
  // Runs (or, in a replay, may skip) a marked built-in and sees its result.
  void (*h_call)(EOutsideCall kind, TOutsideRoutine routine, CInstance* self, CInstance* other, int argc,
                 RValue* args, RValue& result) = nullptr;
};
ROutsideHooks& OutsideHooks();

inline double OutsideValue(EOutside kind, double value) {
  auto hook = OutsideHooks().h_value;
  return hook ? hook(kind, value) : value;
}
