/*
 * Implements the helpers that every action shares: readers that turn script values into reals,
 * rounded integers, flags and text; the relative rule for positions and values; the tolerant
 * comparison; and number formatting. Operations owned by other libraries are reached by name
 * through a cache of builtin indices, so an action still runs when a library has not registered
 * its function. Errors raised inside such calls are reported as non-fatal messages and the error
 * flag is cleared, so the running action carries on.
 */
#include "world/actions/Action_Common.h"

#include <cmath>
#include <string>
#include <unordered_map>

#include "data/Data_Text.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Function_Math.h"
#include "world/Event_Perform.h"
#include "world/Input_State.h"
#include "world/Instance_Class.h"

namespace actions {

namespace {
// Equal reals within the tolerance of script comparisons.
constexpr double kEqualTolerance = 1e-13;
}  // namespace

// A string argument reads as 0, so Int and Flag of a string give 0 and false.
double Real(const RValue& v) { return v.IsString() ? 0.0 : v.val; }
int32_t Int(const RValue& v) { return RoundEven(Real(v)); }
// Flag(0.5) is true and Flag(0.49) is false.
bool Flag(const RValue& v) { return Real(v) >= 0.5; }
std::u16string Text(const RValue& v) { return v.IsString() ? v.Text() : NumberText(v.val); }

bool Relative() { return ArgumentRelative(); }

void RelPoint(const CInstance* self, double& x, double& y) {
  if (!Relative() || !self) return;
  x += self->i_x;
  y += self->i_y;
}

double RelValue(double current, double value) { return Relative() ? current + value : value; }

// Values within 1e-13 of each other count as equal: Compare(1, 1 + 1e-14, 1) is false, and with op
// 0 it is true.
bool Compare(double left, double right, int32_t op) {
  if (op == 1) return left < right - kEqualTolerance;
  if (op == 2) return left > right + kEqualTolerance;
  return std::fabs(left - right) <= kEqualTolerance;
}

std::u16string NumberText(double v) {
  // Whole values below 1e15 in magnitude are printed through long long, so 3.0 gives "3";
  // fractions, NaN, infinities and larger values go to DecimalFixed.
  if (std::isfinite(v) && v == std::nearbyint(v) && std::fabs(v) < 1e15)
    return U16(std::to_string(static_cast<long long>(v)));
  return U16(DecimalFixed(v, 2, 15));
}

namespace {
// Indices of the functions called by name, looked up once they exist.
int32_t FindNamed(const char* name) {
  // The static cache lives for the whole run and is keyed by the plain name.
  static std::unordered_map<std::string, int32_t> found;
  auto it = found.find(name);
  if (it != found.end()) return it->second;
  int32_t index = FunctionFindBuiltin(U16(name));
  // Not cached while missing: a library registered later is found then.
  if (index >= 0) found.emplace(name, index);
  return index;
}
}  // namespace

bool HasNamed(const char* name) { return FindNamed(name) >= 0; }

bool CallNamed(const char* name, CInstance* self, CInstance* other, std::initializer_list<RValue> args,
               RValue* result) {
  int32_t index = FindNamed(name);
  if (index < 0) return false;
  RValue slots[MAX_ARGUMENTS];
  int argc = 0;
  // Arguments beyond MAX_ARGUMENTS are silently dropped.
  for (const RValue& v : args)
    if (argc < MAX_ARGUMENTS) slots[argc++] = v;
  RValue out;
  if (!FunctionCall(index, self, other, argc, slots, out) && ErrorFlag()) {
    ErrorReport(ErrorMessage(), false);
    ErrorClearFlag();
  }
  if (result) *result = out;
  // True once the function exists, even if the call itself failed; result then receives whatever
  // out holds.
  return true;
}

void Report(const char* message) { ErrorReport(U16(message), false); }
void Report(const std::u16string& message) { ErrorReport(message, false); }

bool Dialog(const char* name, CInstance* self, CInstance* other, std::initializer_list<RValue> args,
            RValue* result) {
  if (!CallNamed(name, self, other, args, result)) return false;
  ClearInput();
  return true;
}

}  // namespace actions
