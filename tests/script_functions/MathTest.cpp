#include <gtest/gtest.h>

#include <cmath>

#include "script/Function_Math.h"
#include "script/Function_Random.h"
#include "tests/script_functions/Call.h"

namespace {
// Checks the result and that exactly the expected message (or none) came out.
void ExpectReal(const char* name, std::initializer_list<RValue> args, double expected, const char* message = nullptr) {
  RValue r = Call(name, args);
  auto messages = TakeMessages();
  EXPECT_TRUE(r.IsReal()) << name;
  EXPECT_DOUBLE_EQ(r.val, expected) << name;
  if (message) {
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
  EXPECT_DOUBLE_EQ(Call("random", {1}).val, 134775814 / 4294967296.0);
  // The seed is read back signed and set from the low 32 bits of the rounded value.
  Call("random_set_seed", {4294967296.4});  // rounds to 2^32, whose low 32 bits are 0
  EXPECT_EQ(Call("random_get_seed", {}).val, 0);
  Call("random_set_seed", {-1});
  EXPECT_EQ(Call("random_get_seed", {}).val, -1);
  RandomSetSeed(1);
  // High 32 bits of seed * n.
  uint32_t next = 1u * 134775813u + 1u;
  EXPECT_EQ(RandomBelow(10), static_cast<uint32_t>((uint64_t{next} * 10) >> 32));
  EXPECT_EQ(RandomBelow(0), 0u);
}

TEST(Random, IntegerRangesIncludeBothEnds) {
  RandomSetSeed(7);
  bool seen[3] = {};
  for (int i = 0; i < 200; ++i) {
    double v = Call("irandom", {2.9}).val;
    ASSERT_TRUE(v == 0 || v == 1 || v == 2) << v;
    seen[static_cast<int>(v)] = true;
    EXPECT_EQ(Call("irandom", {0}).val, 0);
    double w = Call("irandom_range", {-2.5, 1}).val;  // floor(-2.5) = -3
    ASSERT_TRUE(w >= -3 && w <= 1) << w;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  EXPECT_EQ(Call("choose", {}).val, 0);
}

TEST(Math, RoundingAndSigns) {
  struct { const char* f; double x, expected; } cases[] = {
      {"round", 2.5, 2},   {"round", 3.5, 4},     {"round", -2.5, -2},  {"floor", -2.5, -3},
      {"ceil", 2.1, 3},    {"sign", 1e-14, 0},    {"sign", -1e-13, -1}, {"sign", 0.5, 1},
      {"frac", -1.25, -0.25}, {"abs", -3, 3},     {"sqr", -3, 9},
  };
  for (auto& c : cases) ExpectReal(c.f, {c.x}, c.expected);
}

TEST(Math, InvalidComputationsReportAndGiveZero) {
  ExpectReal("ln", {0}, 0, "Error in function ln().");
  ExpectReal("log2", {-1}, 0, "Error in function log2().");
  ExpectReal("log10", {0}, 0, "Error in function log10().");
  ExpectReal("exp", {1000}, 0, "Error in function exp().");
  ExpectReal("arcsin", {2}, 0, "Error in function arcsin().");
  ExpectReal("arccos", {-1.5}, 0, "Error in function arccos().");
  ExpectReal("sqrt", {-1}, 0, "Cannot apply sqrt to negative number.");
  ExpectReal("power", {-8, 1.0 / 3}, 0, "Error in function power().");
  ExpectReal("power", {0, -1}, 0, "Error in function power().");
  ExpectReal("logn", {1, 5}, 0, "Error in function logn().");
  ExpectReal("power", {2, 10}, 1024);
  ExpectReal("logn", {2, 8}, 3);
  ExpectReal("sqrt", {9}, 3);
  ExpectReal("arctan2", {1, 0}, M_PI / 2);
}

TEST(Math, SelectionsKeepKindAndFirstOfEquals) {
  RValue r = Call("max", {1, 3, 3, 2});
  EXPECT_EQ(r.val, 3);
  EXPECT_EQ(Text(Call("min", {S("b"), S("a")})), "a");
  EXPECT_EQ(Call("median", {1, 2, 3, 4}).val, 2);
  EXPECT_EQ(Call("median", {3, 1, 2}).val, 2);
  EXPECT_EQ(Call("mean", {1, 2, 6}).val, 3);
  EXPECT_EQ(Call("max", {}).val, 0);
  EXPECT_EQ(Call("max3", {1, 7, 2}).val, 7);
  // The first of equal values wins: tell them apart by kind.
  RValue first = Call("min", {S("x"), S("x")});
  EXPECT_TRUE(first.IsString());
}

TEST(Conversion, NumberToText) {
  struct { double x; const char* text; } cases[] = {
      {5, "5"},         {-3, "-3"},          {0.5, "0.50"},      {1.0 / 3, "0.33"},
      {0.125, "0.13"},  {-0.125, "-0.13"},   {123456789.125, "123456789.10"},
      {2.675, "2.67"},  // the double is slightly below 2.675
      {-0.001, "0.00"}, {1e20, "100000000000000000000"}, {0.999, "1.00"}, {-0.0, "0"},
  };
  for (auto& c : cases) EXPECT_EQ(Text(Call("string", {c.x})), c.text) << c.x;
  EXPECT_EQ(Text(Call("string", {S("abc")})), "abc");
  EXPECT_EQ(Text(Call("string", {INFINITY})), "ERROR");
}

TEST(Conversion, StringFormat) {
  EXPECT_EQ(Text(Call("string_format", {3.14159, 8, 3})), "   3.142");
  EXPECT_EQ(Text(Call("string_format", {S("ab"), 8, 3})), "ab");
  EXPECT_EQ(Text(Call("string_format", {-2.5, 0, 0})), "-3");
  EXPECT_EQ(Text(Call("string_format", {1, 1, 4})), "1.0000");
  EXPECT_EQ(Text(Call("string_format", {0.1, 0, 20})), "0.100000000000000006");
}

TEST(Conversion, TextToReal) {
  ExpectReal("real", {S(" 12.5 ")}, 12.5);
  ExpectReal("real", {S("")}, 0);
  ExpectReal("real", {S("-1e3")}, -1000);
  ExpectReal("real", {S(".5")}, 0.5);
  ExpectReal("real", {7}, 7);
  for (const char* bad : {"abc", "1.2.3", "1e", "--1", "12px", "1,5", "1e999"})
    ExpectReal("real", {S(bad)}, 0, "Error in function real().");
}

TEST(Geometry, DirectionsAndSnapping) {
  ExpectReal("point_direction", {0, 0, 0, 10}, 270);
  ExpectReal("point_direction", {0, 0, 0, -10}, 90);
  ExpectReal("point_direction", {0, 0, -5, 0}, 180);
  ExpectReal("point_direction", {0, 0, 1, -1}, 45);
  ExpectReal("point_direction", {3, 3, 3, 3}, 0);
  ExpectReal("lengthdir_x", {10, 90}, 0);
  ExpectReal("lengthdir_y", {10, 90}, -10);
  ExpectReal("point_distance", {0, 0, 3, 4}, 5);
  ExpectReal("point_distance_3d", {0, 0, 0, 2, 3, 6}, 7);
  ExpectReal("dot_product", {1, 0, 0, 5}, 0);
  ExpectReal("dot_product", {2, 0, 3, 0}, 1);
  ExpectReal("dot_product", {0, 0, 3, 0}, 0);
  ExpectReal("dot_product_3d", {0, 0, 1, 0, 0, -4}, -1);
}
