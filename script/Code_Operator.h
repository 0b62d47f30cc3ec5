#pragma once
// The operators of the language with their type rules and messages.
#include <cmath>
#include <cstdint>

#include "script/Code_Main.h"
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

// Truncation toward zero to a 32-bit integer; out-of-range values are clamped.
inline int32_t TruncInt32(double v) {
  if (v > -2147483648.0 && v < 2147483648.0) return static_cast<int32_t>(v);
  if (!(v == v)) return 0;
  return v > 0 ? INT32_MAX : INT32_MIN;
}

// Shift of the left operand rounded to 64 bits; zeros enter at either end.
double ShiftOperation(int32_t op, double left, double right);

// Tolerance of real comparisons.
constexpr double COMPARE_EPSILON = 1e-13;

// A binary operator on two reals, the result replacing `l`. False when the
// operation is an error (division or modulo by 0) or the operator is unknown;
// `l` is then unchanged. The one definition of real arithmetic: the general
// operator path and the interpreter's fast paths both use it.
inline bool RealOperation(int32_t op, double& l, double r) {
  switch (op) {
    case OP_PLUS: l += r; return true;
    case OP_MINUS: l -= r; return true;
    case OP_MUL: l *= r; return true;
    case OP_DIV:
      if (r == 0) return false;
      l /= r;
      return true;
    case OP_INTDIV:
      if (r == 0) return false;
      l = TruncInt32(l / r);
      return true;
    case OP_MOD:
      if (r == 0) return false;
      l = l - TruncInt32(l / r) * r;
      return true;
    case OP_AND: l = (IsTrue(l) && IsTrue(r)) ? 1 : 0; return true;
    case OP_OR: l = (IsTrue(l) || IsTrue(r)) ? 1 : 0; return true;
    case OP_XOR: l = (IsTrue(l) != IsTrue(r)) ? 1 : 0; return true;
    case OP_BITOR: l = static_cast<double>(RoundInt64(l) | RoundInt64(r)); return true;
    case OP_BITAND: l = static_cast<double>(RoundInt64(l) & RoundInt64(r)); return true;
    case OP_BITXOR: l = static_cast<double>(RoundInt64(l) ^ RoundInt64(r)); return true;
    case OP_SHL: case OP_SHR: l = ShiftOperation(op, l, r); return true;
    case OP_LT: l = (l - r) < -COMPARE_EPSILON ? 1 : 0; return true;
    case OP_LE: l = (l - r) <= COMPARE_EPSILON ? 1 : 0; return true;
    case OP_EQ: case OP_ASSIGN: {
      double d = l - r;
      l = (d > -COMPARE_EPSILON && d < COMPARE_EPSILON) ? 1 : 0;
      return true;
    }
    case OP_NE: {
      double d = l - r;
      l = (d < -COMPARE_EPSILON || d > COMPARE_EPSILON) ? 1 : 0;
      return true;
    }
    case OP_GE: l = (l - r) >= -COMPARE_EPSILON ? 1 : 0; return true;
    case OP_GT: l = (l - r) > COMPARE_EPSILON ? 1 : 0; return true;
    default: return false;
  }
}

// Longest string an operator may build; beyond it the operator reports an error
// instead of exhausting memory.
constexpr size_t TEXT_MAX_LENGTH = size_t(1) << 28;

// The result replaces `value` (or `left`). On a type or range error the message
// is recorded for `code` at `position` and false is returned, operand unchanged.
bool UnaryOperation(const CCode* code, int32_t position, int32_t op, RValue& value);
bool BinaryOperation(const CCode* code, int32_t position, int32_t op, RValue& left, const RValue& right);
// Comparison outcome of two reals or two strings, without the kind check.
bool CompareValues(int32_t op, const RValue& left, const RValue& right);
