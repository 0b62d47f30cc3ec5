// Sprites and backgrounds through the script functions.
#include "Draw_Fixture.h"
#include "Reference.h"

#include "graphics/Background_Main.h"
#include "graphics/Sprite_Main.h"
#include "script/Code_Variable.h"
#include "world/Instance_Class.h"

namespace {
// Value the image_index binding returns; tests set it before drawing with image -1.
double g_imageIndex = 0;

class ImageTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    BuiltinVarBind(u"image_index", [](CInstance*, int32_t, RValue& v) { v.SetReal(g_imageIndex); return true; },
                   nullptr);
  }
  void TearDown() override {
    // Emptying both lists makes each test's first MakeSprite and MakeBackground return index 0,
    // which the tests assert or use as Get(0).
    Sprites().Clear();
    Backgrounds().Clear();
    DrawTest::TearDown();
  }

  // Four 13 x 9 images: a checker whose colour tells the image apart, a
  // cyan border and a transparent hole; origin (6, 4).
  static int MakeSprite() {
    int index = Sprites().Add();
    CSprite& s = *Sprites().Get(index);
    // Read back through Rgb, image 0 gives 0x0000FF, image 1 0x00FF00, image 2 0xFF0000 and image
    // 3 0xFFFFFF.
    const TColor32 tints[4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}};
    for (TColor32 tint : tints) {
      TBitmap32 pic(13, 9);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) {
          bool border = x == 0 || y == 0 || x == 12 || y == 8;
          // Pixels where x + y is odd take the tint and the rest are grey; the 3 x 3 block at x 5
          // to 7, y 3 to 5 is then made transparent.
          TColor32 c = (x + y) % 2 ? tint : TColor32{60, 60, 60, 255};
          if (x >= 5 && x <= 7 && y >= 3 && y <= 5) c.a = 0;
          pic.SetPixel(x, y, border ? TColor32{255, 255, 0, 255} : c);
        }
      s.i_bitmap.push_back(pic);
    }
    // The count of 4 is what image 4 wraps back to 0 against in the first test.
    s.i_numb = 4;
    // With origin (6, 4), drawing at (20, 20) puts the image's top-left pixel at (14, 16).
    s.i_xorig = 6;
    s.i_yorig = 4;
    s.InitTexture();
    return index;
  }

  static int MakeBackground() {
    int index = Backgrounds().Add();
    CBackground& b = *Backgrounds().Get(index);
    TBitmap32 pic(10, 6);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x)
        pic.SetPixel(x, y, TColor32{static_cast<uint8_t>(25 * x), static_cast<uint8_t>(40 * y), 200, 255});
    b.CreateFromBitmap(pic, false, false);
    return index;
  }

  // The colour at the centre of a sprite drawn with draw_sprite at (20, 20).
  static int ImageDrawn(double image) {
    // Clears first so the previous image's pixels cannot be read back.
    ClearTarget(0, 1);
    Call("draw_sprite", {RValue(0.0), RValue(image), RValue(20.0), RValue(20.0)});
    // Screen (15, 18) is image pixel (1, 2): inside the border, outside the hole, and 1 + 2 is
    // odd.
    return Rgb(Frame().GetPixel(20 - 6 + 1, 20 - 4 + 2));  // an odd checker square: the tint
  }
};

TEST_F(ImageTest, TheImageArgumentIsRoundedAndNegativeMeansTheCallersImage) {
  ASSERT_EQ(MakeSprite(), 0);
  EXPECT_EQ(ImageDrawn(0), 0x0000FF);
  EXPECT_EQ(ImageDrawn(2.5), 0xFF0000);  // halves to even: 2
  EXPECT_EQ(ImageDrawn(3.5), 0x0000FF);  // 4, wrapped to 0
  g_imageIndex = 2.7;
  EXPECT_EQ(ImageDrawn(-1), 0xFF0000);  // the caller's image, rounded down: 2
  g_imageIndex = 1;
  // -1 takes image_index 1; 5 wraps by the count of 4 to 1, so both ask for image 1's texture.
  EXPECT_EQ(CallReal("sprite_get_texture", {RValue(0.0), RValue(-1.0)}), Sprites().Get(0)->GetTexture(1));
  EXPECT_EQ(CallReal("sprite_get_texture", {RValue(0.0), RValue(5.0)}), Sprites().Get(0)->GetTexture(1));
  EXPECT_TRUE(TakeShown().empty());
}

// Every missing index reports one message per call, in call order, and the texture getters answer
// 0.
TEST_F(ImageTest, MissingSpritesAndBackgroundsAreReported) {
  Call("draw_sprite", {RValue(3.0), RValue(0.0), RValue(0.0), RValue(0.0)});
  Call("draw_sprite_tiled", {RValue(-1.0), RValue(0.0), RValue(0.0), RValue(0.0)});
  // draw_self called with no instance has no sprite to draw, so it reports the same message.
  Call("draw_self", {});
  Call("draw_background", {RValue(3.0), RValue(0.0), RValue(0.0)});
  Call("draw_background_tiled_ext",
       {RValue(3.0), RValue(0.0), RValue(0.0), RValue(1.0), RValue(1.0), RValue(0.0), RValue(1.0)});
  // Both getters answer 0 for a missing index while still reporting.
  EXPECT_EQ(CallReal("sprite_get_texture", {RValue(3.0), RValue(0.0)}), 0);
  EXPECT_EQ(CallReal("background_get_texture", {RValue(3.0)}), 0);
  EXPECT_EQ(TakeShown(), (std::vector<std::u16string>{
                             u"Trying to draw non-existing sprite.", u"Trying to draw non-existing sprite.",
                             u"Trying to draw non-existing sprite.", u"Trying to draw non-existing background.",
                             u"Trying to draw non-existing background.",
                             u"Trying to get texture from non-existing sprite.",
                             u"Trying to get texture from non-existing background."}));
}

TEST_F(ImageTest, SpritesAndBackgroundsInEveryForm) {
  // Both indices are 0 here; held as doubles to go straight into the argument lists.
  double s = MakeSprite(), b = MakeBackground();
  EXPECT_EQ(CallReal("background_get_texture", {RValue(b)}), Backgrounds().Get(0)->GetTexture());
  // Unlike Call it requires the exact fixed argument count, stops the lambda on a mismatch, and
  // drops the result.
  auto call = [](const char* name, std::initializer_list<double> v) {
    std::vector<RValue> args(v.begin(), v.end());
    int index = FunctionFindBuiltin(U16(name));
    ASSERT_GE(index, 0) << name;
    ASSERT_EQ(FunctionTable()[index].f_argnumb, static_cast<int>(args.size())) << name;
    RValue slots[MAX_ARGUMENTS];
    for (size_t i = 0; i < args.size(); ++i) slots[i] = args[i];
    RValue result;
    FunctionTable()[index].f_routine(nullptr, nullptr, static_cast<int>(args.size()), slots, result);
  };
  CheckScene("images.png", [&] {
    // Both tiled forms cover the whole room: the plain one, then a dark
    // half-transparent layer at a shifted, scaled grid.
    call("draw_background_tiled", {b, 0, 3});
    call("draw_background_tiled_ext", {b, 3, 2, 0.5, 2, 0x202020, 0.7});
    call("draw_background", {b, 2, 2});
    call("draw_background_ext", {b, 14, 2, 2, 1, 0, 0xFFFFFF, 1});
    call("draw_background_stretched", {b, 36, 2, 5, 12});
    call("draw_background_stretched_ext", {b, 44, 2, 20, 4, 0x00FFFF, 0.6});
    call("draw_background_part", {b, 5, 2, 5, 4, 66, 2});
    call("draw_background_part_ext", {b, 0, 0, 4, 4, 74, 2, 2, 2, 0xFFFFFF, 1});
    call("draw_background_general", {b, 0, 0, 10, 6, 84, 2, 1, 1, -20, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 1});
    call("draw_sprite", {s, 0, 8, 24});
    call("draw_sprite_ext", {s, 1, 30, 26, 1.5, 1.5, 30, 0xFFFFFF, 1});
    call("draw_sprite_ext", {s, 2, 52, 26, -1, 1, 0, 0x80FF80, 0.7});
    call("draw_sprite_stretched", {s, 3, 62, 20, 26, 6});
    call("draw_sprite_stretched_ext", {s, 0, 62, 28, 6, 14, 0xFFFF00, 1});
    call("draw_sprite_part", {s, 1, 0, 0, 7, 5, 72, 30});
    call("draw_sprite_part_ext", {s, 2, 6, 4, 7, 5, 80, 30, 2, 2, 0xFFFFFF, 1});
    call("draw_sprite_general", {s, 3, 0, 0, 13, 9, 4, 40, 2, 2, 10, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0.9});
    call("draw_sprite_tiled_ext", {s, 0, 40, 44, 0.5, 0.5, 0xFFFFFF, 0.35});
  });
  EXPECT_TRUE(TakeShown().empty());
}
}  // namespace
