#include "script/Code_Operator.h"

#include <limits>

#include "script/Code_Error.h"
#include "script/Code_Main.h"

int32_t RoundInt32Slow(double v) {
  if (!(v == v)) return 0;
  double r = std::nearbyint(v);
  if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

int64_t RoundInt64(double v) {
  if (!(v == v)) return 0;
  double r = std::nearbyint(v);
  if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

namespace {

constexpr double kEpsilon = 1e-13;

int32_t TruncInt32(double v) {
  if (!(v == v)) return 0;
  double t = std::trunc(v);
  if (t >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (t <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(t);
}

bool Fail(const CCode* code, int32_t position, const char16_t* message) {
  ErrorRecord(code, position, message);
  return false;
}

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

double Shift(int32_t op, double left, double right) {
  uint64_t bits = static_cast<uint64_t>(RoundInt64(left));
  uint32_t count = static_cast<uint32_t>(RoundInt64(right)) & 0xFF;
  if (count >= 64) return 0;
  uint64_t r = op == OP_SHL ? bits << count : bits >> count;
  return static_cast<double>(static_cast<int64_t>(r));
}

}  // namespace

bool CompareValues(int32_t op, const RValue& left, const RValue& right) {
  double d;
  if (left.kind == VALUE_REAL) {
    d = left.val - right.val;
  } else {
    int c = left.Text().compare(right.Text());
    d = c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  switch (op) {
    case OP_LT: return d < -kEpsilon;
    case OP_LE: return d <= kEpsilon;
    case OP_EQ: case OP_ASSIGN: return d > -kEpsilon && d < kEpsilon;
    case OP_NE: return d < -kEpsilon || d > kEpsilon;
    case OP_GE: return d >= -kEpsilon;
    default: return d > kEpsilon;
  }
}

bool UnaryOperation(const CCode* code, int32_t position, int32_t op, RValue& value) {
  if (value.kind != VALUE_REAL) return Fail(code, position, u"Wrong type of arguments to unary operator.");
  switch (op) {
    case OP_NOT: value.val = value.val < 0.5 ? 1 : 0; return true;
    case OP_MINUS: value.val = -value.val; return true;
    case OP_PLUS: return true;
    case OP_BITNOT: value.val = static_cast<double>(~RoundInt64(value.val)); return true;
    default: return Fail(code, position, u"Internal error: unknown unary operator.");
  }
}

bool BinaryOperation(const CCode* code, int32_t position, int32_t op, RValue& left, const RValue& right) {
  bool reals = left.kind == VALUE_REAL && right.kind == VALUE_REAL;
  switch (op) {
    case OP_PLUS:
      if (reals) { left.val += right.val; return true; }
      if (left.kind == VALUE_STRING && right.kind == VALUE_STRING) {
        if (left.Text().size() + right.Text().size() > TEXT_MAX_LENGTH)
          return Fail(code, position, u"Resulting string is too long.");
        left.OwnText() += right.Text();
        return true;
      }
      return Fail(code, position, TypeMessage(op));
    case OP_MINUS:
      if (!reals) return Fail(code, position, TypeMessage(op));
      left.val -= right.val;
      return true;
    case OP_MUL:
      if (reals) { left.val *= right.val; return true; }
      if (left.kind == VALUE_REAL && right.kind == VALUE_STRING) {
        int64_t n = RoundInt64(left.val);
        const std::u16string& unit = right.Text();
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
    case OP_DIV:
      if (!reals) return Fail(code, position, TypeMessage(op));
      if (right.val == 0) return Fail(code, position, u"Division by 0.");
      left.val /= right.val;
      return true;
    case OP_INTDIV:
      if (!reals) return Fail(code, position, TypeMessage(op));
      if (right.val == 0) return Fail(code, position, u"Division by 0.");
      left.val = TruncInt32(left.val / right.val);
      return true;
    case OP_MOD:
      if (!reals) return Fail(code, position, TypeMessage(op));
      if (right.val == 0) return Fail(code, position, u"Modulo by 0.");
      left.val = left.val - TruncInt32(left.val / right.val) * right.val;
      return true;
    case OP_AND:
      if (!reals) return Fail(code, position, TypeMessage(op));
      left.val = (IsTrue(left.val) && IsTrue(right.val)) ? 1 : 0;
      return true;
    case OP_OR:
      if (!reals) return Fail(code, position, TypeMessage(op));
      left.val = (IsTrue(left.val) || IsTrue(right.val)) ? 1 : 0;
      return true;
    case OP_XOR:
      if (!reals) return Fail(code, position, TypeMessage(op));
      left.val = (IsTrue(left.val) != IsTrue(right.val)) ? 1 : 0;
      return true;
    case OP_BITOR:
    case OP_BITAND:
    case OP_BITXOR: {
      if (!reals) return Fail(code, position, TypeMessage(op));
      int64_t a = RoundInt64(left.val), b = RoundInt64(right.val);
      left.val = static_cast<double>(op == OP_BITOR ? (a | b) : op == OP_BITAND ? (a & b) : (a ^ b));
      return true;
    }
    case OP_SHL:
    case OP_SHR:
      if (!reals) return Fail(code, position, TypeMessage(op));
      left.val = Shift(op, left.val, right.val);
      return true;
    case OP_LT: case OP_LE: case OP_EQ: case OP_ASSIGN: case OP_NE: case OP_GE: case OP_GT:
      if (left.kind != right.kind) return Fail(code, position, TypeMessage(op));
      left.val = CompareValues(op, left, right) ? 1 : 0;
      left.kind = VALUE_REAL;
      return true;
    default:
      return Fail(code, position, u"Internal error: unknown binary operator.");
  }
}
