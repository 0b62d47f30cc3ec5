/*
 * Applies the language's operators to values. The rounding helpers turn reals into clamped whole
 * numbers, and two reals go through RealOperation. Strings get concatenation, repetition and
 * same-kind comparison here. Each failure records a message chosen by operator through ErrorRecord
 * and returns false before the left operand changes.
 */
#include "script/Code_Operator.h"

#include <limits>

#include "script/Code_Error.h"
#include "script/Code_Main.h"

// NaN fails v == v and becomes 0. Under the default rounding mode -2.5 gives -2, and 3e9 clamps to
// INT32_MAX instead of overflowing the cast.
int32_t RoundInt32Slow(double v) {
  if (!(v == v)) return 0;
  double r = std::nearbyint(v);
  if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

// 9223372036854775807.0 rounds to 2^63 as a double, so this test catches every value the cast
// could not hold; -2^63 is exact.
int64_t RoundInt64(double v) {
  if (!(v == v)) return 0;
  double r = std::nearbyint(v);
  if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

namespace {

bool Fail(const CCode* code, int32_t position, const char16_t* message) {
  ErrorRecord(code, position, message);
  return false;
}

// Comparison operators fall to the default message.
const char16_t* TypeMessage(int32_t op) {
  switch (op) {
    case OP_PLUS: return u"Wrong type of arguments to +.";
    case OP_MINUS: return u"Wrong type of arguments to -.";
    case OP_MUL: return u"Wrong type of arguments to *.";
    case OP_DIV: return u"Wrong type of arguments to /.";
    case OP_INTDIV: return u"Wrong type of arguments to div.";
    case OP_MOD: return u"Wrong type of arguments to mod.";
    case OP_AND: return u"Wrong type of arguments for &&.";
    case OP_OR: return u"Wrong type of arguments for ||.";
    case OP_XOR: return u"Wrong type of arguments for ^^.";
    case OP_BITOR: return u"Wrong type of arguments for |.";
    case OP_BITAND: return u"Wrong type of arguments for &.";
    case OP_BITXOR: return u"Wrong type of arguments for ^.";
    case OP_SHL: return u"Wrong type of arguments for <<.";
    case OP_SHR: return u"Wrong type of arguments for >>.";
    default: return u"Cannot compare arguments.";
  }
}

}  // namespace

// Viewing the rounded int64 as unsigned makes >> shift in zeros even for negatives, so -1 >> 1
// gives 2^63 - 1. The count keeps its low 8 bits, so 257 shifts by 1, and a count of 64 or more
// gives 0.
double ShiftOperation(int32_t op, double left, double right) {
  uint64_t bits = static_cast<uint64_t>(RoundInt64(left));
  uint32_t count = static_cast<uint32_t>(RoundInt64(right)) & 0xFF;
  if (count >= 64) return 0;
  uint64_t r = op == OP_SHL ? bits << count : bits >> count;
  return static_cast<double>(static_cast<int64_t>(r));
}

// Only the left kind is checked, so callers must pass two values of one kind. Strings map
// code-unit order to -1, 0 or 1 so the same epsilon tests serve both, and OP_ASSIGN counts as
// equality.
bool CompareValues(int32_t op, const RValue& left, const RValue& right) {
  double d;
  if (left.IsReal()) {
    d = left.val - right.val;
  } else {
    int c = left.Text().compare(right.Text());
    d = c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  switch (op) {
    case OP_LT: return d < -COMPARE_EPSILON;
    case OP_LE: return d <= COMPARE_EPSILON;
    case OP_EQ: case OP_ASSIGN: return d > -COMPARE_EPSILON && d < COMPARE_EPSILON;
    case OP_NE: return d < -COMPARE_EPSILON || d > COMPARE_EPSILON;
    case OP_GE: return d >= -COMPARE_EPSILON;
    default: return d > COMPARE_EPSILON;
  }
}

// Not treats values below 0.5 as false, so 0.4 gives 1 and 0.5 gives 0; ~ acts on the rounded
// int64, so ~3 gives -4.
bool UnaryOperation(const CCode* code, int32_t position, int32_t op, RValue& value) {
  if (value.IsString()) return Fail(code, position, u"Wrong type of arguments to unary operator.");
  switch (op) {
    case OP_NOT: value.val = value.val < 0.5 ? 1 : 0; return true;
    case OP_MINUS: value.val = -value.val; return true;
    case OP_PLUS: return true;
    case OP_BITNOT: value.val = static_cast<double>(~RoundInt64(value.val)); return true;
    default: return Fail(code, position, u"Internal error: unknown unary operator.");
  }
}

// RealOperation leaves left unchanged when it returns false, so the operator alone picks the
// division, modulo or unknown-operator message.
bool BinaryOperation(const CCode* code, int32_t position, int32_t op, RValue& left, const RValue& right) {
  if (left.IsReal() && right.IsReal()) {
    if (RealOperation(op, left.val, right.val)) return true;
    if (op == OP_DIV || op == OP_INTDIV) return Fail(code, position, u"Division by 0.");
    if (op == OP_MOD) return Fail(code, position, u"Modulo by 0.");
    return Fail(code, position, u"Internal error: unknown binary operator.");
  }
  switch (op) {
    case OP_PLUS:
      if (left.IsString() && right.IsString()) {
        if (left.Text().size() + right.Text().size() > TEXT_MAX_LENGTH)
          return Fail(code, position, u"Resulting string is too long.");
        left.OwnText() += right.Text();
        return true;
      }
      return Fail(code, position, TypeMessage(op));
    case OP_MUL:
      // Only a real times a string repeats: 3 * "ab" gives "ababab", and a count of 0 or less
      // gives an empty string.
      if (left.IsReal() && right.IsString()) {
        int64_t n = RoundInt64(left.val);
        const std::u16string& unit = right.Text();
        // Dividing the limit by the unit length tests the size without a product that could
        // overflow.
        if (n > 0 && !unit.empty() && static_cast<uint64_t>(n) > TEXT_MAX_LENGTH / unit.size())
          return Fail(code, position, u"Resulting string is too long.");
        std::u16string out;
        if (n > 0) {
          out.reserve(unit.size() * static_cast<size_t>(n));
          for (int64_t i = 0; i < n; ++i) out += unit;
        }
        left.SetString(std::move(out));
        return true;
      }
      return Fail(code, position, TypeMessage(op));
    case OP_LT: case OP_LE: case OP_EQ: case OP_ASSIGN: case OP_NE: case OP_GE: case OP_GT:
      // Mixed kinds fail; a match stores 1 or 0 as a real.
      if (left.Kind() != right.Kind()) return Fail(code, position, TypeMessage(op));
      left.SetReal(CompareValues(op, left, right) ? 1 : 0);
      return true;
    case OP_MINUS: case OP_DIV: case OP_INTDIV: case OP_MOD: case OP_AND: case OP_OR: case OP_XOR:
    case OP_BITOR: case OP_BITAND: case OP_BITXOR: case OP_SHL: case OP_SHR:
      return Fail(code, position, TypeMessage(op));
    default:
      return Fail(code, position, u"Internal error: unknown binary operator.");
  }
}
