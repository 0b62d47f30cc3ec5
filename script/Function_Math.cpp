/*
 * Supplies the numeric helpers of script code and registers the math, random and number-to-text
 * script functions. Rounding of numbers goes half to even through RoundHalfEven, while text output
 * rounds half away from zero in DecimalFixed. DecimalFixed first tries an exact integer
 * computation and falls back to reading a long printf expansion. NumberToText and NumberFormat
 * produce the text of string and string_format, and TextToReal parses the strict form that real
 * accepts. Operations that can fail return nullopt, which the handlers turn into a reported error
 * that leaves the result unchanged.
 */
#include "script/Function_Math.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "script/Function_Handler.h"
#include "script/Function_Random.h"

// In the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double x) { return std::nearbyint(x); }

// Saturates at the int32 limits, maps NaN to 0 and otherwise truncates toward zero, so the final
// cast is always in range.
static int32_t ClampToInt(double r) {
  if (std::isnan(r)) return 0;
  if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

int32_t RoundToIntSlow(double x) { return ClampToInt(RoundHalfEven(x)); }
int32_t FloorToInt(double x) { return ClampToInt(std::floor(x)); }

// Adds one unit in the last place of a decimal digit string.
static void IncrementDigits(std::string& digits) {
  // Carries through trailing nines: 199 becomes 200, and 99 gains a leading digit to become 100.
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') { ++digits[i]; return; }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// The general form: the exact decimal expansion from printf.
static std::string DecimalFixedPrinted(double x, int decimals, int significant) {
  // The digit after the cut decides a half-away-from-zero rounding on its own
  // as long as it is the exact one. Printing 80 decimals keeps it exact: a
  // double is never closer than 1e-40 to a cut at 40 decimals or fewer without
  // lying on it, so the rounding at the 80th decimal cannot carry into it.
  char buffer[420];
  // The buffer holds the 309 whole digits of the largest double, the point and 80 decimals.
  std::snprintf(buffer, sizeof buffer, "%.80f", std::fabs(x));
  std::string text(buffer);
  size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = text.substr(point + 1);

  // places is the count of decimals kept. With a whole part it is what the significant budget
  // leaves after the whole digits; below 1, leading zeros do not count against the budget. 123.456
  // with 2 decimals and 10 significant keeps 2, and 0.0012345 keeps min(2, 2 + 10) = 2.
  int places;
  if (whole != "0") {
    places = std::min(decimals, std::max(0, significant - static_cast<int>(whole.size())));
  } else {
    size_t zeros = fraction.find_first_not_of('0');
    if (zeros == std::string::npos) zeros = fraction.size();
    places = static_cast<int>(std::min<size_t>(decimals, zeros + significant));
  }
  std::string digits = whole + fraction.substr(0, places);
  // fraction has 80 digits and places is at most 40, so the digit after the cut always exists.
  // 123.456 gives digits 12345, next digit 6, then 12346, printed as 123.46.
  if (fraction[places] >= '5') IncrementDigits(digits);
  std::string intPart = digits.substr(0, digits.size() - places);
  std::string fracPart = digits.substr(digits.size() - places) + std::string(decimals - places, '0');

  // A value that rounds to zero prints without a minus: -0.001 with 2 decimals gives 0.00.
  bool zero = intPart.find_first_not_of('0') == std::string::npos &&
              fracPart.find_first_not_of('0') == std::string::npos;
  std::string out = (x < 0 && !zero) ? "-" : "";
  out += intPart;
  if (decimals > 0) out += "." + fracPart;
  return out;
}

// The same text computed in integers, for the usual case where the whole part
// fits 64 bits and the kept decimals fit 19 digits (numbers from `string` and
// `string_format` nearly always do). nullopt when it does not apply.
static std::optional<std::string> DecimalFixedExact(double x, int decimals, int significant) {
  // |x| = mantissa * 2^exponent exactly.
  uint64_t bits;
  // Normal values get their hidden bit and unbiased exponent; subnormals keep exponent -1074 with
  // no hidden bit.
  std::memcpy(&bits, &x, sizeof bits);
  int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int exponent = -1074;
  if (biased != 0) {
    mantissa |= uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  // The mantissa is below 2^53, so a shift of at most 11 keeps the whole part below 2^64.
  if (exponent > 11) return std::nullopt;  // the whole part could pass 64 bits
  // Right shifts of 64 or more would be undefined; such values have whole part 0.
  uint64_t whole = exponent >= 0 ? mantissa << exponent : (exponent > -64 ? mantissa >> -exponent : 0);

  char wholeText[24];
  int wholeDigits = static_cast<int>(std::to_chars(wholeText, wholeText + sizeof wholeText, whole).ptr - wholeText);
  int places;
  if (whole != 0) {
    places = std::min(decimals, std::max(0, significant - wholeDigits));
  } else {
    // Leading zeros of the fraction only count when they could cut below `decimals`.
    if (decimals > significant) return std::nullopt;
    // With decimals at most significant, leading zeros can never cut into the kept decimals, so
    // all of them are kept.
    places = decimals;
  }
  // 10^19 is the largest power of ten below 2^64, so scale and the fraction part fit uint64.
  if (places > 19) return std::nullopt;

  uint64_t scale = 1;
  for (int k = 0; k < places; ++k) scale *= 10;
  // |x| * 10^places, split into its integer part and the rounding decision.
  unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * scale;
  unsigned __int128 kept;
  bool roundUp = false;
  // scaled is below 2^53 * 10^19 < 2^117, so a left shift of up to 11 fits 128 bits. Otherwise the
  // bits shifted out decide: a remainder of at least a half rounds the magnitude up, half away
  // from zero like the printed path. 2.5 with no decimals has mantissa 5*2^50 and exponent -51,
  // giving kept 2 and a remainder of exactly 2^50, so the text is 3.
  if (exponent >= 0) {
    kept = scaled << exponent;
  } else if (-exponent >= 128) {
    kept = 0;  // scaled is below 2^117, so this is below a half
  } else {
    int shift = -exponent;
    kept = scaled >> shift;
    unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
    roundUp = rest >= (static_cast<unsigned __int128>(1) << (shift - 1));
  }
  kept += roundUp ? 1 : 0;
  // kept splits back into the whole digits and the places decimals.
  uint64_t intPart = static_cast<uint64_t>(kept / scale);
  uint64_t fracPart = static_cast<uint64_t>(kept % scale);

  std::string out;
  if (x < 0 && (intPart != 0 || fracPart != 0)) out += '-';
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, intPart).ptr);
  if (decimals > 0) {
    out += '.';
    if (places > 0) {
      char* end = std::to_chars(digits, digits + sizeof digits, fracPart).ptr;
      // The fraction is left-padded to places digits: 0.05 with 2 decimals has fracPart 5 and
      // prints 05.
      out.append(static_cast<size_t>(places - (end - digits)), '0');
      out.append(digits, end);
    }
    // Decimals beyond places are zeros, as when the whole part used up the significant digits.
    out.append(static_cast<size_t>(decimals - places), '0');
  }
  return out;
}

std::string DecimalFixed(double x, int decimals, int significant) {
  // Non-finite values give empty text; decimals are limited to 0..40, the range the printed path's
  // exactness argument covers.
  if (!std::isfinite(x)) return {};
  decimals = std::clamp(decimals, 0, 40);
  if (auto fast = DecimalFixedExact(x, decimals, significant)) return *std::move(fast);
  return DecimalFixedPrinted(x, decimals, significant);
}

static std::u16string AsciiToU16(const char* begin, const char* end) { return std::u16string(begin, end); }

std::optional<std::u16string> NumberToText(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  // Integral values print with no point at all; others get 2 decimals and 10 significant digits.
  if (x == RoundHalfEven(x)) {
    char buffer[400];
    // Integers below 2^63 print exactly through the integer conversion.
    if (std::fabs(x) < 9223372036854775808.0) {
      char* end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(x)).ptr;
      return AsciiToU16(buffer, end);
    }
    int length = std::snprintf(buffer, sizeof buffer, "%.0f", x);
    return AsciiToU16(buffer, buffer + length);
  }
  // 0.5 gives 0.50, and 1234567890.5 gives 1234567891.00, because its ten whole digits leave no
  // decimal to keep and the half rounds up.
  std::string text = DecimalFixed(x, 2, 10);
  return AsciiToU16(text.data(), text.data() + text.size());
}

std::optional<std::u16string> NumberFormat(double x, int total, int decimals) {
  if (!std::isfinite(x)) return std::nullopt;
  // Decimals are limited to 0..18 with 18 significant digits. The text is then right-aligned to
  // total characters with spaces and never cut: 3.14159 with total 8 and 2 decimals gives four
  // spaces and then 3.14.
  std::string text = DecimalFixed(x, std::clamp(decimals, 0, 18), 18);
  // Padding is for layout; a width beyond any sane line is not honoured.
  size_t width = static_cast<size_t>(std::clamp(total, 0, 4096));
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return U16(text);
}

std::optional<double> TextToReal(const std::u16string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] <= u' ') ++begin;
  while (end > begin && text[end - 1] <= u' ') --end;
  // Characters up to and including the space are trimmed from both ends, and blank text gives 0.
  if (begin == end) return 0.0;
  std::string ascii;
  size_t i = begin;
  auto digits = [&] {
    size_t n = 0;
    while (i < end && text[i] >= u'0' && text[i] <= u'9') { ascii += static_cast<char>(text[i++]); ++n; }
    return n;
  };
  // The accepted form is an optional sign, digits with an optional point and further digits (at
  // least one digit in all), and an optional exponent that must have digits. Anything left over
  // fails. strtod sees only the characters copied here, so forms like inf, nan or hex never parse.
  // .5 parses; a lone point and 1e do not.
  if (text[i] == u'+' || text[i] == u'-') ascii += static_cast<char>(text[i++]);
  size_t mantissa = digits();
  if (i < end && text[i] == u'.') { ascii += '.'; ++i; mantissa += digits(); }
  if (mantissa == 0) return std::nullopt;
  if (i < end && (text[i] == u'e' || text[i] == u'E')) {
    ascii += 'e';
    ++i;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) ascii += static_cast<char>(text[i++]);
    if (digits() == 0) return std::nullopt;
  }
  if (i != end) return std::nullopt;
  double value = std::strtod(ascii.c_str(), nullptr);
  // An exponent that is too large, as in 1e999, overflows to infinity and fails.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

double MathSign(double x) {
  // Values within 1e-13 of zero count as zero, so rounding noise such as 1e-15 gives 0.
  if (x <= -1e-13) return -1;
  if (x < 1e-13) return 0;
  return 1;
}

// Keeps the sign: -1.25 gives -0.25.
double MathFrac(double x) { return x - std::trunc(x); }

std::optional<double> MathChecked(double result) {
  if (!std::isfinite(result)) return std::nullopt;
  return result;
}

std::optional<double> MathLogN(double base, double x) {
  // A base at or below 0 or equal to 1, or an x at or below 0, has no logarithm here.
  if (base <= 0 || base == 1 || x <= 0) return std::nullopt;
  return MathChecked(std::log(x) / std::log(base));
}

std::optional<double> MathPower(double x, double n) { return MathChecked(std::pow(x, n)); }

// Angles run counterclockwise on a screen whose y axis points down, in degrees 0..360: straight up
// is 90, straight down 270, and equal points give 0. atan2 on the screen dy gives the clockwise
// angle, which is negated or taken from 360: dx 1 and dy 1 give 45 from atan2, returned as 315.
double PointDirection(double x1, double y1, double x2, double y2) {
  double dx = x2 - x1, dy = y2 - y1;
  if (dx == 0) {
    if (dy > 0) return 270;
    if (dy < 0) return 90;
    return 0;
  }
  double a = std::atan2(dy, dx) * 180.0 / M_PI;
  return a > 0 ? 360 - a : -a;
}

// Snaps results that are a rounding error away from an integer, so that
// axis-aligned directions give exact coordinates.
static double Snapped(double v) {
  double r = RoundHalfEven(v);
  // cos of 90 degrees comes out near 6e-17 and snaps to 0; any result within 0.0001 of an integer
  // is pulled onto it.
  return std::fabs(v - r) < 0.0001 ? r : v;
}

double LengthDirX(double len, double dir) { return Snapped(len * std::cos(dir * M_PI / 180.0)); }
// y grows downward, hence the minus: direction 90 with length 10 gives -10.
double LengthDirY(double len, double dir) { return Snapped(-len * std::sin(dir * M_PI / 180.0)); }

double DotProduct(double x1, double y1, double x2, double y2) {
  // The dot product is divided by both lengths, which gives the cosine of the angle between the
  // vectors, in -1..1; a zero vector gives 0 instead of a division by zero.
  double lengths = std::sqrt(x1 * x1 + y1 * y1) * std::sqrt(x2 * x2 + y2 * y2);
  return lengths == 0 ? 0 : (x1 * x2 + y1 * y2) / lengths;
}

double DotProduct3D(double x1, double y1, double z1, double x2, double y2, double z2) {
  double lengths = std::sqrt(x1 * x1 + y1 * y1 + z1 * z1) * std::sqrt(x2 * x2 + y2 * y2 + z2 * z2);
  return lengths == 0 ? 0 : (x1 * x2 + y1 * y2 + z1 * z2) / lengths;
}

int ValuesMinMax(const RValue* args, int count, bool pickLarger) {
  if (count <= 0) return -1;
  int best = 0;
  for (int i = 1; i < count; ++i) {
    bool better;
    // The current best's type picks the comparison, by value for reals and by text for strings.
    // Only a strictly better value replaces it, so ties keep the earliest index.
    if (args[best].IsReal())
      better = pickLarger ? args[i].val > args[best].val : args[i].val < args[best].val;
    else
      better = pickLarger ? args[i].Text() > args[best].Text() : args[i].Text() < args[best].Text();
    if (better) best = i;
  }
  return best;
}

int ValuesMedian(const RValue* args, int count) {
  // Returns the first value that has fewer than half of all values strictly below it and at least
  // half at or below it. For 1, 2, 3, 4 that is 2, the lower of the middle pair. The search takes
  // quadratic time, and a count of 0 gives -1.
  for (int q = 0; q < count; ++q) {
    int smaller = 0, notLarger = 0;
    for (int j = 0; j < count; ++j) {
      if (args[j].val < args[q].val) ++smaller;
      if (args[j].val <= args[q].val) ++notLarger;
    }
    if (2 * smaller < count && 2 * notLarger >= count) return q;
  }
  return -1;
}

// ---- script handlers ----

namespace {

// The low 32 bits of a real rounded to an integer.
uint32_t LowBits(double x) {
  // Wraps modulo 2^32 after rounding, so -1 gives 4294967295; non-finite values give 0.
  double r = RoundHalfEven(x);
  if (!std::isfinite(r)) return 0;
  double m = std::fmod(r, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<uint32_t>(m);
}

// A whole number from floor(a) to floor(b), both included, in either order.
double IntegerBetween(double a, double b) {
  // Both ends are floored first, so 1.7 and 4.2 draw from 1..4. A span across the whole int32
  // range is 2^32, which does not fit uint32, so it is capped at 0xFFFFFFFF.
  int64_t lo = FloorToInt(a), hi = FloorToInt(b);
  if (hi < lo) std::swap(lo, hi);
  uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
  if (span > 0xFFFFFFFFu) span = 0xFFFFFFFFu;
  return static_cast<double>(lo + RandomBelow(static_cast<uint32_t>(span)));
}

// On failure the error is reported and result keeps whatever it held.
void SetChecked(RValue& result, std::optional<double> value, const char* message) {
  if (value) result.SetReal(*value);
  else ReportError(message);
}

// The message is built by joining string literals, so name must be a literal; each handler made
// this way takes one argument.
#define QL_CHECKED(name, expr) \
  Reg(name, QL_HANDLER { SetChecked(r, MathChecked(expr), "Error in function " name "()."); }, 1)

constexpr auto Reg = FunctionRegisterAscii;

}  // namespace

void RegisterMathFunctions() {
  Reg("is_real", QL_HANDLER { r.SetReal(a[0].IsReal() ? 1 : 0); }, 1);
  Reg("is_string", QL_HANDLER { r.SetReal(a[0].IsString() ? 1 : 0); }, 1);
  Reg("random", QL_HANDLER { r.SetReal(RandomReal() * a[0].val); }, 1);
  Reg("random_range", QL_HANDLER { r.SetReal(a[0].val + RandomReal() * (a[1].val - a[0].val)); }, 2);
  Reg("irandom", QL_HANDLER { r.SetReal(IntegerBetween(0, a[0].val)); }, 1);
  Reg("irandom_range", QL_HANDLER { r.SetReal(IntegerBetween(a[0].val, a[1].val)); }, 2);
  Reg("random_set_seed", QL_HANDLER { RandomSetSeed(LowBits(a[0].val)); }, 1);
  // The seed reads back as signed, so random_set_seed(-1) stores 4294967295 and random_get_seed
  // then gives -1.
  Reg("random_get_seed", QL_HANDLER { r.SetReal(static_cast<int32_t>(RandomGetSeed())); }, 0);
  Reg("randomize", QL_HANDLER { RandomizeFromClock(); }, 0);
  Reg("abs", QL_HANDLER { r.SetReal(std::fabs(a[0].val)); }, 1);
  // round ties go to even: round(2.5) is 2.
  Reg("round", QL_HANDLER { r.SetReal(RoundHalfEven(a[0].val)); }, 1);
  Reg("floor", QL_HANDLER { r.SetReal(std::floor(a[0].val)); }, 1);
  Reg("ceil", QL_HANDLER { r.SetReal(std::ceil(a[0].val)); }, 1);
  Reg("sign", QL_HANDLER { r.SetReal(MathSign(a[0].val)); }, 1);
  Reg("frac", QL_HANDLER { r.SetReal(MathFrac(a[0].val)); }, 1);
  // A negative argument reports an error and leaves the result as it was.
  Reg("sqrt", QL_HANDLER {
    if (a[0].val < 0) ReportError("Cannot apply sqrt to negative number.");
    else r.SetReal(std::sqrt(a[0].val));
  }, 1);
  Reg("sqr", QL_HANDLER { r.SetReal(a[0].val * a[0].val); }, 1);
  QL_CHECKED("exp", std::exp(a[0].val));
  QL_CHECKED("ln", std::log(a[0].val));
  QL_CHECKED("log2", std::log2(a[0].val));
  QL_CHECKED("log10", std::log10(a[0].val));
  Reg("sin", QL_HANDLER { r.SetReal(std::sin(a[0].val)); }, 1);
  Reg("cos", QL_HANDLER { r.SetReal(std::cos(a[0].val)); }, 1);
  Reg("tan", QL_HANDLER { r.SetReal(std::tan(a[0].val)); }, 1);
  QL_CHECKED("arcsin", std::asin(a[0].val));
  QL_CHECKED("arccos", std::acos(a[0].val));
  QL_CHECKED("arctan", std::atan(a[0].val));
  Reg("arctan2", QL_HANDLER {
    SetChecked(r, MathChecked(std::atan2(a[0].val, a[1].val)), "Error in function arctan2().");
  }, 2);
  // The factors are pi/180 and 180/pi.
  Reg("degtorad", QL_HANDLER { r.SetReal(a[0].val * 0.017453292519943295769); }, 1);
  Reg("radtodeg", QL_HANDLER { r.SetReal(a[0].val * 57.295779513082320877); }, 1);
  Reg("power", QL_HANDLER { SetChecked(r, MathPower(a[0].val, a[1].val), "Error in function power()."); }, 2);
  Reg("logn", QL_HANDLER { SetChecked(r, MathLogN(a[0].val, a[1].val), "Error in function logn()."); }, 2);
  // min and max with no arguments leave the result alone; min3 and max3 always compare exactly
  // three.
  Reg("min", QL_HANDLER { if (int i = ValuesMinMax(a, argc, false); i >= 0) CopyValue(r, a[i]); }, -1);
  Reg("max", QL_HANDLER { if (int i = ValuesMinMax(a, argc, true); i >= 0) CopyValue(r, a[i]); }, -1);
  Reg("min3", QL_HANDLER { CopyValue(r, a[ValuesMinMax(a, 3, false)]); }, 3);
  Reg("max3", QL_HANDLER { CopyValue(r, a[ValuesMinMax(a, 3, true)]); }, 3);
  // No arguments give a mean of 0.
  Reg("mean", QL_HANDLER {
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += a[i].val;
    r.SetReal(argc > 0 ? sum / argc : 0);
  }, -1);
  Reg("median", QL_HANDLER { if (int i = ValuesMedian(a, argc); i >= 0) CopyValue(r, a[i]); }, -1);
  Reg("choose", QL_HANDLER { if (argc > 0) CopyValue(r, a[RandomBelow(static_cast<uint32_t>(argc))]); }, -1);
  // Reals pass through, and text goes through TextToReal, so an empty string gives 0 and 12abc
  // reports an error.
  Reg("real", QL_HANDLER {
    if (a[0].IsReal()) { r.SetReal(a[0].val); return; }
    SetChecked(r, TextToReal(a[0].Text()), "Error in function real().");
  }, 1);
  Reg("string", QL_HANDLER {
    if (a[0].IsString()) { r.SetString(a[0].Text()); return; }
    r.SetString(NumberToText(a[0].val).value_or(U16("ERROR")));
  }, 1);
  Reg("string_format", QL_HANDLER {
    if (a[0].IsString()) { r.SetString(a[0].Text()); return; }
    r.SetString(NumberFormat(a[0].val, RoundToInt(a[1].val), RoundToInt(a[2].val)).value_or(U16("ERROR")));
  }, 3);
  Reg("dot_product", QL_HANDLER { r.SetReal(DotProduct(a[0].val, a[1].val, a[2].val, a[3].val)); }, 4);
  Reg("dot_product_3d", QL_HANDLER {
    r.SetReal(DotProduct3D(a[0].val, a[1].val, a[2].val, a[3].val, a[4].val, a[5].val));
  }, 6);
  // hypot avoids overflow when squaring the differences; the 3D form squares them directly.
  Reg("point_distance", QL_HANDLER { r.SetReal(std::hypot(a[2].val - a[0].val, a[3].val - a[1].val)); }, 4);
  Reg("point_distance_3d", QL_HANDLER {
    double dx = a[3].val - a[0].val, dy = a[4].val - a[1].val, dz = a[5].val - a[2].val;
    r.SetReal(std::sqrt(dx * dx + dy * dy + dz * dz));
  }, 6);
  Reg("point_direction", QL_HANDLER { r.SetReal(PointDirection(a[0].val, a[1].val, a[2].val, a[3].val)); }, 4);
  Reg("lengthdir_x", QL_HANDLER { r.SetReal(LengthDirX(a[0].val, a[1].val)); }, 2);
  Reg("lengthdir_y", QL_HANDLER { r.SetReal(LengthDirY(a[0].val, a[1].val)); }, 2);
}
