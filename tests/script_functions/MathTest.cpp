/*
 * Tests the math, random and conversion built-ins by calling them directly, checking both the
 * returned value and what each call sends to stderr. Two reference routines built only on snprintf
 * set the expected number text. They are compared with NumberToText and DecimalFixed over a fixed
 * table plus tens of thousands of generated doubles. RoundToInt is checked the same way against
 * nearbyint saturated to the int32 range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "script/Function_Math.h"
#include "script/Function_Random.h"
#include "tests/script_functions/Call.h"

namespace {
// Checks the result and that exactly the expected message (or none) came out.
void ExpectReal(const char* name, std::initializer_list<RValue> args, double expected, const char* message = nullptr) {
  // Call replaces the message list and TakeMessages empties it, so the check sees only this call's
  // output.
  RValue r = Call(name, args);
  auto messages = TakeMessages();
  EXPECT_TRUE(r.IsReal()) << name;
  EXPECT_DOUBLE_EQ(r.val, expected) << name;
  if (message) {
    // ASSERT leaves the helper before messages[0] is indexed when the count is wrong.
    ASSERT_EQ(messages.size(), 1u) << name;
    EXPECT_NE(messages[0].find(message), std::string::npos) << messages[0];
  } else {
    EXPECT_TRUE(messages.empty()) << name << ": " << (messages.empty() ? "" : messages[0]);
  }
}
}  // namespace

TEST(Random, SequenceFollowsTheLinearCongruentialRule) {
  Call("random_set_seed", {1});
  EXPECT_EQ(Call("random_get_seed", {}).val, 1);
  // The first output from seed 1 is 1 * 134775813 + 1, divided by 2^32.
  EXPECT_DOUBLE_EQ(Call("random", {1}).val, 134775814 / 4294967296.0);
  // The seed is read back signed and set from the low 32 bits of the rounded value.
  Call("random_set_seed", {4294967296.4});  // rounds to 2^32, whose low 32 bits are 0
  EXPECT_EQ(Call("random_get_seed", {}).val, 0);
  Call("random_set_seed", {-1});
  EXPECT_EQ(Call("random_get_seed", {}).val, -1);
  RandomSetSeed(1);
  // High 32 bits of seed * n.
  uint32_t next = 1u * 134775813u + 1u;
  // RandomBelow(n) takes the high 32 bits of next * n. With next = 134775814 and n = 10, that is
  // floor(1347758140 / 2^32) = 0.
  EXPECT_EQ(RandomBelow(10), static_cast<uint32_t>((uint64_t{next} * 10) >> 32));
  // A zero bound makes the product, and so its high bits, zero.
  EXPECT_EQ(RandomBelow(0), 0u);
}

TEST(Random, IntegerRangesIncludeBothEnds) {
  RandomSetSeed(7);
  bool seen[3] = {};
  for (int i = 0; i < 200; ++i) {
    // irandom(2.9) may give 0, 1 or 2, and 200 draws are expected to hit all three.
    double v = Call("irandom", {2.9}).val;
    ASSERT_TRUE(v == 0 || v == 1 || v == 2) << v;
    seen[static_cast<int>(v)] = true;
    EXPECT_EQ(Call("irandom", {0}).val, 0);
    double w = Call("irandom_range", {-2.5, 1}).val;  // floor(-2.5) = -3
    ASSERT_TRUE(w >= -3 && w <= 1) << w;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  // choose with no arguments gives 0.
  EXPECT_EQ(Call("choose", {}).val, 0);
}

TEST(Math, RoundingAndSigns) {
  // round sends halves to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2). sign gives 0 for
  // 1e-14 but -1 for -1e-13. frac keeps the sign of its argument.
  struct { const char* f; double x, expected; } cases[] = {
      {"round", 2.5, 2},   {"round", 3.5, 4},     {"round", -2.5, -2},  {"floor", -2.5, -3},
      {"ceil", 2.1, 3},    {"sign", 1e-14, 0},    {"sign", -1e-13, -1}, {"sign", 0.5, 1},
      {"frac", -1.25, -0.25}, {"abs", -3, 3},     {"sqr", -3, 9},
  };
  for (auto& c : cases) ExpectReal(c.f, {c.x}, c.expected);
}

// Each failing computation returns 0 with one message naming the function, except sqrt, which has
// its own text.
TEST(Math, InvalidComputationsReportAndGiveZero) {
  ExpectReal("ln", {0}, 0, "Error in function ln().");
  ExpectReal("log2", {-1}, 0, "Error in function log2().");
  ExpectReal("log10", {0}, 0, "Error in function log10().");
  ExpectReal("exp", {1000}, 0, "Error in function exp().");
  ExpectReal("arcsin", {2}, 0, "Error in function arcsin().");
  ExpectReal("arccos", {-1.5}, 0, "Error in function arccos().");
  ExpectReal("sqrt", {-1}, 0, "Cannot apply sqrt to negative number.");
  // A negative base with a fractional exponent fails, as does zero raised to a negative power.
  ExpectReal("power", {-8, 1.0 / 3}, 0, "Error in function power().");
  ExpectReal("power", {0, -1}, 0, "Error in function power().");
  ExpectReal("logn", {1, 5}, 0, "Error in function logn().");
  ExpectReal("power", {2, 10}, 1024);
  ExpectReal("logn", {2, 8}, 3);
  ExpectReal("sqrt", {9}, 3);
  ExpectReal("arctan2", {1, 0}, M_PI / 2);
}

TEST(Math, SelectionsKeepKindAndFirstOfEquals) {
  // Among equal maxima the first is returned.
  RValue r = Call("max", {1, 3, 3, 2});
  EXPECT_EQ(r.val, 3);
  EXPECT_EQ(Text(Call("min", {S("b"), S("a")})), "a");
  // With an even count the lower of the two middle values is taken: 1, 2, 3, 4 gives 2.
  EXPECT_EQ(Call("median", {1, 2, 3, 4}).val, 2);
  EXPECT_EQ(Call("median", {3, 1, 2}).val, 2);
  EXPECT_EQ(Call("mean", {1, 2, 6}).val, 3);
  // max with no arguments gives 0.
  EXPECT_EQ(Call("max", {}).val, 0);
  EXPECT_EQ(Call("max3", {1, 7, 2}).val, 7);
  // The first of equal values wins: tell them apart by kind.
  RValue first = Call("min", {S("x"), S("x")});
  EXPECT_TRUE(first.IsString());
}

TEST(Conversion, NumberToText) {
  // Integers print bare, other values with two decimals rounded half up on the stored double's
  // digits. Ten significant digits can cut decimals: 123456789.125 keeps one place and is padded
  // to "123456789.10". A negative value that rounds to zero loses its minus.
  struct { double x; const char* text; } cases[] = {
      {5, "5"},         {-3, "-3"},          {0.5, "0.50"},      {1.0 / 3, "0.33"},
      {0.125, "0.13"},  {-0.125, "-0.13"},   {123456789.125, "123456789.10"},
      {2.675, "2.67"},  // the double is slightly below 2.675
      {-0.001, "0.00"}, {1e20, "100000000000000000000"}, {0.999, "1.00"}, {-0.0, "0"},
  };
  for (auto& c : cases) EXPECT_EQ(Text(Call("string", {c.x})), c.text) << c.x;
  EXPECT_EQ(Text(Call("string", {S("abc")})), "abc");
  // A non-finite value prints as "ERROR".
  EXPECT_EQ(Text(Call("string", {INFINITY})), "ERROR");
}

TEST(Conversion, StringFormat) {
  // string_format pads the number on the left to the given width and passes strings through
  // unchanged. At 0 decimals -2.5 rounds away from zero to "-3".
  EXPECT_EQ(Text(Call("string_format", {3.14159, 8, 3})), "   3.142");
  EXPECT_EQ(Text(Call("string_format", {S("ab"), 8, 3})), "ab");
  EXPECT_EQ(Text(Call("string_format", {-2.5, 0, 0})), "-3");
  EXPECT_EQ(Text(Call("string_format", {1, 1, 4})), "1.0000");
  // Twenty decimals show digits of the stored double beyond 0.1.
  EXPECT_EQ(Text(Call("string_format", {0.1, 0, 20})), "0.100000000000000006");
}

TEST(Conversion, TextToReal) {
  ExpectReal("real", {S(" 12.5 ")}, 12.5);
  ExpectReal("real", {S("")}, 0);
  ExpectReal("real", {S("-1e3")}, -1000);
  ExpectReal("real", {S(".5")}, 0.5);
  ExpectReal("real", {7}, 7);
  // Trailing text, a second sign, a comma, an incomplete exponent or an overflowing exponent each
  // report an error and give 0.
  for (const char* bad : {"abc", "1.2.3", "1e", "--1", "12px", "1,5", "1e999"})
    ExpectReal("real", {S(bad)}, 0, "Error in function real().");
}

TEST(Geometry, DirectionsAndSnapping) {
  // y grows downward, so a point straight below is at 270 degrees and one above is at 90.
  ExpectReal("point_direction", {0, 0, 0, 10}, 270);
  ExpectReal("point_direction", {0, 0, 0, -10}, 90);
  ExpectReal("point_direction", {0, 0, -5, 0}, 180);
  ExpectReal("point_direction", {0, 0, 1, -1}, 45);
  // Coincident points give direction 0.
  ExpectReal("point_direction", {3, 3, 3, 3}, 0);
  ExpectReal("lengthdir_x", {10, 90}, 0);
  ExpectReal("lengthdir_y", {10, 90}, -10);
  ExpectReal("point_distance", {0, 0, 3, 4}, 5);
  ExpectReal("point_distance_3d", {0, 0, 0, 2, 3, 6}, 7);
  ExpectReal("dot_product", {1, 0, 0, 5}, 0);
  // dot_product works on the normalised vectors: (2,0) and (3,0) give 1, not 6.
  ExpectReal("dot_product", {2, 0, 3, 0}, 1);
  // A zero-length vector gives 0 instead of dividing by zero.
  ExpectReal("dot_product", {0, 0, 3, 0}, 0);
  ExpectReal("dot_product_3d", {0, 0, 1, 0, 0, -4}, -1);
}

namespace {
// The conversions as printf alone made them, to hold the integer ones to.
void IncrementDigitsRef(std::string& digits) {
  // Adds one to a string of decimal digits, carrying leftward. An all-nines string grows a digit:
  // "999" becomes "1000".
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') { ++digits[i]; return; }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// Prints |x| with 80 decimals and rounds half up on that expansion, keeping as many places as fit
// in both decimals and significant. For a whole part of 0 the leading zeros do not count as
// significant. Example: 123456789.125 with 2 and 10 keeps 10 - 9 = 1 place, and the next digit '2'
// rounds nothing, giving "123456789.10".
std::string DecimalFixedRef(double x, int decimals, int significant) {
  if (!std::isfinite(x)) return {};
  decimals = std::clamp(decimals, 0, 40);
  char buffer[420];
  // Since decimals is clamped to 40, fraction[places] always lies within the 80 printed decimals.
  std::snprintf(buffer, sizeof buffer, "%.80f", std::fabs(x));
  std::string text(buffer);
  size_t point = text.find('.');
  std::string whole = text.substr(0, point), fraction = text.substr(point + 1);
  int places;
  if (whole != "0") {
    places = std::min(decimals, std::max(0, significant - static_cast<int>(whole.size())));
  } else {
    // zeros is the index of the first nonzero fraction digit, or the full length when every digit
    // is zero.
    size_t zeros = std::min(fraction.find_first_not_of('0'), fraction.size());
    places = static_cast<int>(std::min<size_t>(decimals, zeros + significant));
  }
  std::string digits = whole + fraction.substr(0, places);
  // Only the first dropped digit decides the rounding, which is half up on the 80-digit expansion.
  if (fraction[places] >= '5') IncrementDigitsRef(digits);
  std::string intPart = digits.substr(0, digits.size() - places);
  std::string fracPart = digits.substr(digits.size() - places) + std::string(decimals - places, '0');
  // Only a nonzero result gets the minus sign: -0.001 at two decimals gives "0.00".
  bool zero = intPart.find_first_not_of('0') == std::string::npos && fracPart.find_first_not_of('0') == std::string::npos;
  std::string out = (x < 0 && !zero) ? "-" : "";
  out += intPart;
  if (decimals > 0) out += "." + fracPart;
  return out;
}

std::string NumberToTextRef(double x) {
  // Whole values print with %.0f, and -0.0 is replaced by 0.0 so it prints "0".
  if (x == std::nearbyint(x)) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", x == 0 ? 0.0 : x);
    return buffer;
  }
  return DecimalFixedRef(x, 2, 10);
}
}  // namespace

TEST(Conversion, NumberTextMatchesPrintf) {
  // Halves, values just beside them, the ends of the integer paths, the
  // smallest numbers and whole parts long enough to cut decimals.
  const double table[] = {
      0.005, 0.015, 0.025, -0.005, 0.0049999999999999999, 0.995, 9.995, -9.995, 1.005, 2.5, -2.5, 0.5,
      1e-300, -1e-300, 4.9e-324, -4.9e-324, 2.2250738585072014e-308, 99999999.995, 999999999.95, 1234567890.5,
      -1234567890.5, 4503599627370495.5, 9007199254740993.0, 9223372036854775807.0, -9223372036854775808.0,
      18446744073709551616.0, 1e300, -1e300, 1.7976931348623157e308, -0.0, 0.0, 0.1, 0.7, -0.995, 12345.675,
  };
  // The fixed seed makes the generated values the same on every run.
  std::mt19937_64 rng(5150626);
  std::vector<double> values(std::begin(table), std::end(table));
  for (int k = 0; k < 40000; ++k) {
    uint64_t bits = rng();
    double x;
    switch (k % 4) {
      // The four cases give raw bit patterns, thousandths within plus or minus 1000, 53-bit
      // integers scaled down by up to 89 bits, and values ending in 5 at a chosen decimal place.
      case 0: std::memcpy(&x, &bits, sizeof x); break;  // any double
      case 1: x = static_cast<double>(static_cast<int64_t>(bits % 2000001) - 1000000) / 1000; break;
      case 2: x = std::ldexp(static_cast<double>(bits >> 11), -static_cast<int>(bits % 90)); break;
      default: x = (static_cast<double>(bits % 200000) + 0.5) / std::pow(10.0, static_cast<double>(bits % 12)); break;
    }
    // Non-finite values are dropped, and every other group of four is negated.
    if (std::isfinite(x)) values.push_back(k % 8 < 4 ? x : -x);
  }
  for (double x : values) {
    ASSERT_EQ(Utf16ToUtf8(*NumberToText(x)), NumberToTextRef(x)) << x;
    for (auto [decimals, significant] : {std::pair{2, 10}, {0, 18}, {3, 18}, {18, 18}, {25, 18}, {40, 10}})
      ASSERT_EQ(DecimalFixed(x, decimals, significant), DecimalFixedRef(x, decimals, significant)) << x;
  }
}

TEST(Conversion, RoundToIntMatchesLibraryRounding) {
  // nearbyint in the default rounding mode sends halves to even. NaN maps to 0, and anything
  // beyond the int32 range saturates at its ends.
  auto reference = [](double x) -> int32_t {
    double r = std::nearbyint(x);
    if (std::isnan(r)) return 0;
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
  };
  std::vector<double> values = {0.5, -0.5, 1.5, 2.5, -2.5, 0.49999999999999994, -0.0, 2147483646.5, 2147483647.4999998,
                                2147483647.5, 2147483648.0, -2147483648.4999998, -2147483648.5, -2147483649.0,
                                1e300, -1e300, INFINITY, -INFINITY, NAN, 4503599627370497.0};
  std::mt19937_64 rng(91);
  // Random signed 64-bit integers scaled by 2^-32 to 2^-71 give fractional values, most of them
  // well inside int32.
  for (int k = 0; k < 20000; ++k) values.push_back(std::ldexp(static_cast<double>(static_cast<int64_t>(rng())), -32 - static_cast<int>(rng() % 40)));
  for (double x : values) ASSERT_EQ(RoundToInt(x), reference(x)) << x;
}
