#pragma once
// Number helpers of the core function library, usable without the interpreter.
#include <cstdint>
#include <optional>
#include <string>

#include "script/Code_Value.h"

// Nearest integer, halves to even (the rule for every real taken as an integer).
double RoundHalfEven(double x);
// The same, clamped into the 32-bit signed range (NaN gives 0).
int32_t RoundToIntSlow(double x);
inline int32_t RoundToInt(double x) {
  // Every index and position argument goes through here. Within the int range
  // adding and taking away 1.5 * 2^52 leaves x rounded to an integer, halves
  // to even, exactly as the library rounding does, without the call.
  if (x > -2147483648.5 && x < 2147483647.5) {
    constexpr double kShift = 6755399441055744.0;
    return static_cast<int32_t>((x + kShift) - kShift);
  }
  return RoundToIntSlow(x);
}
int32_t FloorToInt(double x);

// Fixed notation of x with exactly `decimals` decimals, rounded half away from
// zero to at most `decimals` decimals and `significant` significant digits;
// digits beyond the significant ones are written as zeros. Empty when x is not
// a finite number.
std::string DecimalFixed(double x, int decimals, int significant);
// The text that `string` makes of a real; nullopt when it cannot be converted.
std::optional<std::u16string> NumberToText(double x);
// The text of `string_format`.
std::optional<std::u16string> NumberFormat(double x, int total, int decimals);
// A decimal number with optional sign, fraction and exponent, blanks around it
// allowed; empty text is 0. nullopt when the text is not such a number.
std::optional<double> TextToReal(const std::u16string& text);

double MathSign(double x);
double MathFrac(double x);
// Results of the numeric functions that can fail; nullopt on a domain error,
// division by zero or overflow.
std::optional<double> MathChecked(double result);
std::optional<double> MathLogN(double base, double x);
std::optional<double> MathPower(double x, double n);

double PointDirection(double x1, double y1, double x2, double y2);
double LengthDirX(double len, double dir);
double LengthDirY(double len, double dir);
double DotProduct(double x1, double y1, double x2, double y2);
double DotProduct3D(double x1, double y1, double z1, double x2, double y2, double z2);

// The argument selections of min, max and median; they return an index into args.
int ValuesMinMax(const RValue* args, int count, bool pickLarger);
int ValuesMedian(const RValue* args, int count);

void RegisterMathFunctions();
