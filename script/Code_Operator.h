#pragma once
// The operators of the language with their type rules and messages.
#include <cmath>
#include <cstdint>

#include "script/Code_Value.h"

class CCode;

// Whole numbers from reals: nearest, halves to even; out-of-range values are clamped.
int32_t RoundInt32Slow(double v);
int64_t RoundInt64(double v);
inline int32_t RoundInt32(double v) {
  // Adding 1.5 * 2^52 leaves no fraction bits, so the sum is rounded by the
  // current mode (nearest, halves to even); exact for |v| < 2^51.
  if (v > -1e9 && v < 1e9) {
    constexpr double kShift = 6755399441055744.0;
    double t = v + kShift;
    return static_cast<int32_t>(t - kShift);
  }
  return RoundInt32Slow(v);
}
inline bool IsTrue(double v) { return v >= 0.5; }

// Longest string an operator may build; beyond it the operator reports an error
// instead of exhausting memory.
constexpr size_t TEXT_MAX_LENGTH = size_t(1) << 28;

// The result replaces `value` (or `left`). On a type or range error the message
// is recorded for `code` at `position` and false is returned, operand unchanged.
bool UnaryOperation(const CCode* code, int32_t position, int32_t op, RValue& value);
bool BinaryOperation(const CCode* code, int32_t position, int32_t op, RValue& left, const RValue& right);
// Comparison outcome of two reals or two strings, without the kind check.
bool CompareValues(int32_t op, const RValue& left, const RValue& right);
