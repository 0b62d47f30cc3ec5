// The colour functions: packing, hue, saturation and value, and merging.
#include "Draw_Fixture.h"

#include <cmath>

#include "data/BM32_Color.h"

namespace {
struct RCase {
  const char* function;
  std::vector<double> args;
  double expected;
};

class ColourTest : public ScriptChannelTest {};

TEST_F(ColourTest, FunctionTable) {
  const RCase cases[] = {
      {"make_color_rgb", {255, 128, 0}, 33023},
      {"make_color", {255, 128, 0}, 33023},
      {"make_color_rgb", {300, 0, 0}, 300},  // no limit on a part
      {"make_color_rgb", {0.5, 1.5, 2.5}, 0 + 2 * 256 + 2 * 65536},  // halves to even
      {"make_color_rgb", {-1, 0, 0}, -1},
      {"color_get_red", {300}, 44},
      {"color_get_green", {300}, 1},
      {"color_get_blue", {16777215}, 255},
      {"color_get_blue", {0x1234567}, 0x23},
      {"color_get_red", {-1}, -1},  // the remainder keeps the sign
      {"color_get_green", {-300}, -1},
      {"make_color_hsv", {0, 0, 255}, 16777215},
      {"make_color_hsv", {85, 255, 255}, 65280},
      {"make_color_hsv", {0, 0, 128}, 8355711},  // 127 in each part
      {"make_color_hsv", {256, 255, 255}, 255},  // low 8 bits of the hue
      {"make_color_hsv", {0, 255, 255}, 255},
      {"make_color_hsv", {170, 255, 255}, 16711680},
      {"make_color_hsv", {255, 255, 255}, 255},  // a full turn is red again
      {"color_get_hue", {65280}, 85},
      {"color_get_hue", {16711680}, 170},
      {"color_get_hue", {0xFF00FF}, 212},  // magenta: the hue wraps below 0
      {"color_get_hue", {0x0000FF + 0xFF00}, 42},  // yellow: red wins the tie
      {"color_get_hue", {0x1000000 + 65280}, 85},  // bits above 24 are ignored
      {"color_get_saturation", {255}, 255},
      {"color_get_saturation", {0}, 0},
      {"color_get_saturation", {8355711}, 0},
      {"color_get_value", {128}, 127},
      {"color_get_value", {1}, 0},
      {"color_get_value", {255}, 255},
      {"color_get_value", {0}, 0},
      {"merge_color", {0, 16777215, 0.5}, 8421504},  // 127.5 rounds to 128
      {"merge_color", {0, 255, 2}, 254},            // extrapolation wraps
      {"merge_color", {255, 0, 0.25}, 191},
      {"merge_color", {0x102030, 0x302010, 0}, 0x102030},
      {"merge_color", {0, 255, -1}, 1},  // -255 wraps to 1
  };
  for (const RCase& c : cases) {
    std::vector<RValue> values(c.args.begin(), c.args.end());
    int index = FunctionFindBuiltin(U16(c.function));
    ASSERT_GE(index, 0) << c.function;
    RValue slots[MAX_ARGUMENTS];
    for (size_t i = 0; i < values.size(); ++i) slots[i] = values[i];
    RValue result;
    FunctionTable()[index].f_routine(nullptr, nullptr, static_cast<int>(values.size()), slots, result);
    EXPECT_EQ(result.val, c.expected) << c.function << "(" << c.args[0] << ", ...)";
  }
}

// Every part byte goes through the value arithmetic: 0 and 255 come back,
// and many others come back one lower.
TEST(ColourArithmetic, ValueOfEveryGreyAndRoundTrips) {
  int lowered = 0;
  for (int c = 0; c < 256; ++c) {
    int v = ColorGetValue(c | c << 8 | c << 16);
    EXPECT_TRUE(v == c || v == c - 1) << c;
    if (v != c) ++lowered;
    EXPECT_EQ(ColorFromHSV(0, 0, static_cast<uint8_t>(c)) & 0xFF, v) << c;
  }
  EXPECT_EQ(ColorGetValue(0), 0);
  EXPECT_EQ(ColorGetValue(255), 255);
  EXPECT_GT(lowered, 50);
  // Pure primaries survive the round trip through hue and back.
  for (int colour : {0x0000FF, 0x00FF00, 0xFF0000}) {
    int back = ColorFromHSV(static_cast<uint8_t>(ColorGetHue(colour)), static_cast<uint8_t>(ColorGetSaturation(colour)),
                            static_cast<uint8_t>(ColorGetValue(colour)));
    EXPECT_EQ(back, colour);
  }
}

TEST(ColourArithmetic, HugeAndOddArgumentsGiveNumbers) {
  EXPECT_EQ(ColorMerge(0, 255, std::nan("")), 0);
  EXPECT_EQ(ColorRound(1e300), INT64_MAX);
  EXPECT_EQ(ColorRound(std::nan("")), 0);
  (void)ColorMakeRGB(INT64_MAX, INT64_MAX, INT64_MAX);  // wraps, no trap
}
}  // namespace
