// Backgrounds at run time: colours, every gradient kind, files, the table
// rules, saving and the messages.
#include "Resource_Fixture.h"
#include "graphics/Background_Gradient.h"

namespace {

RValue R(double v) { return RValue(v); }

// 16777215 sets all three 8-bit channels to 255.
constexpr int kBlack = 0, kWhite = 16777215;

// An opaque grey with every colour channel at v.
TColor32 Grey(int v) { return TColor32{uint8_t(v), uint8_t(v), uint8_t(v), 255}; }

TEST(Gradient, LeftToRightRoundsHalvesToEven) {
  TBitmap32 g = GradientBitmap(100, 10, kBlack, kWhite, 0);
  ASSERT_EQ(g.s_w, 100);
  ASSERT_EQ(g.s_h, 10);
  EXPECT_EQ(g.GetPixel(0, 0), Grey(0));
  // Column x takes x / width of the way: 50 / 100 * 255 = 127.5, which rounds to the even 128;
  // column 99 gives 252.45 and 252, so the last column never reaches the second colour.
  EXPECT_EQ(g.GetPixel(50, 9), Grey(128));  // 127.5
  EXPECT_EQ(g.GetPixel(99, 5), Grey(252));  // 0.99 * 255 = 252.45
  // Red 0 .. 255 and blue 255 .. 0 at once: the channels mix apart.
  TBitmap32 c = GradientBitmap(4, 1, 0xFF0000, 0x0000FF, 0);
  // Column 2 of 4 is halfway, so both the rising and the falling channel are 127.5, and each
  // rounds to the even 128.
  EXPECT_EQ(c.GetPixel(2, 0), (TColor32{128, 0, 128, 255}));  // 127.5 both: to even
}

// Where each kind puts the first and the second colour on a 20 x 10 picture.
TEST(Gradient, EveryKindFromItsStartToItsEnd) {
  struct {
    int kind;
    int x1, y1;  // a pixel in the first colour
    int x2, y2;  // a pixel in (or nearest) the second colour
    int second;  // its grey value
  } cases[] = {
      {0, 0, 5, 19, 5, 242},   // 19 / 20
      {1, 10, 0, 10, 9, 230},  // 9 / 10, 229.5 to even
      {2, 0, 0, 10, 5, 204},   // the innermost rectangle, 4 / 5
      {3, 0, 0, 10, 5, 204},   // the innermost ellipse
      {4, 0, 3, 10, 3, 255},   // both sides towards the middle
      {5, 4, 0, 4, 5, 255},
      {6, 0, 0, 19, 0, 255},   // col1 along the diagonal, col2 a height away
      {7, 19, 0, 0, 0, 255},
      {8, 19, 9, 0, 0, 230},   // radius 1 of 10 at the top-left corner
      {9, 0, 9, 19, 0, 230},
      {10, 19, 0, 0, 9, 230},
      {11, 0, 0, 19, 9, 230},
      {12, 0, 0, 19, 9, 0},    // any other kind: col1 alone
  };
  // Each kind is checked at one pixel in the first colour, at one pixel in or nearest the second
  // colour, and for full alpha on every pixel.
  for (const auto& c : cases) {
    TBitmap32 g = GradientBitmap(20, 10, kBlack, kWhite, c.kind);
    EXPECT_EQ(g.GetPixel(c.x1, c.y1), Grey(0)) << "kind " << c.kind;
    EXPECT_EQ(g.GetPixel(c.x2, c.y2), Grey(c.second)) << "kind " << c.kind;
    for (const TColor32& p : g.s_data) ASSERT_EQ(p.a, 255) << "kind " << c.kind;
  }
  // Kind 3 leaves the corners outside the outer ellipse.
  EXPECT_EQ(GradientBitmap(20, 10, kBlack, kWhite, 3).GetPixel(0, 0), Grey(0));
  // Pixel (2, 5) lies inside the outer ellipse, so kind 3 has moved it away from the first colour.
  EXPECT_NE(GradientBitmap(20, 10, kBlack, kWhite, 3).GetPixel(2, 5), Grey(0));
}

TEST(Gradient, DegenerateSizes) {
  for (int kind = 0; kind <= 12; ++kind) {
    // Zero and negative sizes are raised to 1 in each direction for every kind, including kinds
    // outside 0 to 11.
    for (auto [w, h] : {std::pair{0, 0}, {-5, 3}, {1, 1}, {1, 9}, {9, 1}, {3, 2}}) {
      TBitmap32 g = GradientBitmap(w, h, kBlack, kWhite, kind);
      EXPECT_EQ(g.s_w, std::max(w, 1));
      EXPECT_EQ(g.s_h, std::max(h, 1));
    }
  }
  // 100000 x 100000 is 10^10 pixels; such a size gives an empty bitmap instead of a picture.
  EXPECT_TRUE(GradientBitmap(100000, 100000, kBlack, kWhite, 0).IsEmpty());
  // A tall, narrow picture costs no more than its pixels.
  EXPECT_EQ(GradientBitmap(1, 1 << 20, kBlack, kWhite, 6).s_h, 1 << 20);
}

using BackgroundTest = ResourceTest;

// New backgrounds take slots in creation order from 0 and are named "__newbackground" followed by
// their index.
TEST_F(BackgroundTest, ColoursAndGradientsAsNewSlots) {
  double c = CallReal("background_create_color", {R(6), R(4), R(255)});
  double g = CallReal("background_create_gradient", {R(100), R(10), R(kBlack), R(kWhite), R(0)});
  EXPECT_EQ(c, 0);
  EXPECT_EQ(g, 1);
  EXPECT_EQ(Call("background_get_name", {R(g)}).Text(), u"__newbackground1");
  EXPECT_EQ(CallReal("background_get_width", {R(c)}), 6);
  EXPECT_EQ(CallReal("background_get_height", {R(g)}), 10);
  EXPECT_EQ(Backgrounds().Get(c)->i_bitmap.GetPixel(5, 3), (TColor32{0, 0, 255, 255}));
  // The same halfway rounding as the left-to-right case: column 50 of 100 gives 128.
  EXPECT_EQ(Backgrounds().Get(g)->i_bitmap.GetPixel(50, 0), Grey(128));
  // A texture index of 0 or more shows the new picture was also uploaded.
  EXPECT_GE(Backgrounds().Get(g)->GetTexture(), 0);
  // 0 x 0 is one pixel; a size no picture may have is refused with a message.
  double tiny = CallReal("background_create_gradient", {R(0), R(0), R(kBlack), R(kWhite), R(3)});
  EXPECT_EQ(CallReal("background_get_width", {R(tiny)}), 1);
  EXPECT_TRUE(TakeShown().empty());
  // Each oversized request still fills a slot, but with width 0, and shows its own message.
  double huge = CallReal("background_create_gradient", {R(100000), R(100000), R(kBlack), R(kWhite), R(0)});
  double huge2 = CallReal("background_create_color", {R(100000), R(100000), R(0)});
  EXPECT_EQ(CallReal("background_get_width", {R(huge)}), 0);
  EXPECT_EQ(CallReal("background_get_width", {R(huge2)}), 0);
  EXPECT_EQ(TakeShown(), (std::vector<std::u16string>{u"Background of 100000 x 100000 pixels is too large.",
                                                     u"Background of 100000 x 100000 pixels is too large."}));
  // Slots 0 to 4 are taken by c, g, tiny and the two oversized ones, so the next background gets
  // 5.
  EXPECT_EQ(CallReal("background_create_color", {R(-3), R(5), R(0)}), 5);
}

TEST_F(BackgroundTest, FilesTableAndMessages) {
  Solid(7, 3, kGreen).SaveToImageFile(FilePath("green.png"));
  // A missing file returns -1 and takes no slot, which is why the next add gets 0.
  EXPECT_EQ(CallReal("background_add", {File("missing.png"), R(0), R(0)}), -1);
  double b = CallReal("background_add", {File("green.png"), R(0), R(0)});
  EXPECT_EQ(b, 0);
  EXPECT_EQ(CallReal("background_get_width", {R(b)}), 7);
  EXPECT_EQ(CallReal("background_exists", {R(b)}), 1);

  RBackgroundFile file;
  file.image = Solid(2, 9, kRed);
  std::vector<uint8_t> bytes = WriteBackgroundFile(file);
  // Writes the background file format in binary mode so the bytes reach disk unchanged.
  std::ofstream(FilePath("red.qlbck"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
  double f = CallReal("background_add_background", {File("red.qlbck")});
  EXPECT_EQ(f, 1);
  EXPECT_EQ(CallReal("background_get_height", {R(f)}), 9);
  // A PNG is refused by background_add_background, which only reads the background file format.
  EXPECT_EQ(CallReal("background_add_background", {File("green.png")}), -1);
  EXPECT_EQ(CallReal("background_replace_background", {R(b), File("red.qlbck")}), 1);
  EXPECT_EQ(CallReal("background_get_width", {R(b)}), 2);
  EXPECT_EQ(CallReal("background_replace", {R(b), File("green.png"), R(0), R(0)}), 1);
  EXPECT_EQ(CallReal("background_get_width", {R(b)}), 7);
  // A failed replace returns 0 and keeps the old picture, so the width stays 7.
  EXPECT_EQ(CallReal("background_replace", {R(b), File("missing.png"), R(0), R(0)}), 0);
  EXPECT_EQ(CallReal("background_get_width", {R(b)}), 7);

  double copy = CallReal("background_duplicate", {R(b)});
  // The duplicate takes slot 2, after b at 0 and f at 1.
  EXPECT_EQ(copy, 2);
  Call("background_assign", {R(f), R(b)});
  EXPECT_EQ(CallReal("background_get_width", {R(f)}), 7);
  Call("background_delete", {R(b)});
  EXPECT_EQ(CallReal("background_exists", {R(b)}), 0);
  // Queries on a deleted slot give -1 or "<undefined>" and show no message.
  EXPECT_EQ(CallReal("background_get_width", {R(b)}), -1);
  EXPECT_EQ(Call("background_name", {R(b)}).Text(), u"<undefined>");
  EXPECT_TRUE(TakeShown().empty());

  // Each case must return 0 and show exactly one message.
  struct {
    const char* function;
    std::vector<RValue> args;
    const char16_t* message;
  } cases[] = {
      {"background_replace", {R(b), File("green.png"), R(0), R(0)}, u"Trying to replace non-existing background."},
      {"background_replace_background", {R(9), File("red.qlbck")}, u"Trying to replace non-existing background."},
      {"background_delete", {R(b)}, u"Trying to delete non-existing background."},
      {"background_duplicate", {R(-1)}, u"Trying to duplicate non-existing background."},
      {"background_assign", {R(3), R(copy)}, u"Error assigning a background."},
      {"background_assign", {R(copy), R(b)}, u"Error assigning a background."},
      {"background_save", {R(b), File("x.png")}, u"Trying to save non-existing background bitmap."},
      {"background_save", {R(copy), S("")}, u"Trying to save background bitmap to empty image file name."},
  };
  for (const auto& c : cases) {
    int index = FunctionFindBuiltin(U16(c.function));
    ASSERT_GE(index, 0) << c.function;
    RValue slots[MAX_ARGUMENTS];
    for (size_t i = 0; i < c.args.size(); ++i) slots[i] = c.args[i];
    RValue result;
    // Self and other are null, since these functions take no instance.
    FunctionTable()[index].f_routine(nullptr, nullptr, static_cast<int>(c.args.size()), slots, result);
    EXPECT_EQ(result.val, 0) << c.function;
    EXPECT_EQ(TakeShown(), std::vector<std::u16string>{c.message}) << c.function;
  }
  // The deleted slot is still counted, and none of the failing calls added a slot.
  EXPECT_EQ(Backgrounds().Count(), 3);
}

TEST_F(BackgroundTest, SavedAsPngOrBmpAndAlphaFromAnother) {
  // A kind 1 gradient from 255 to 65280 on a 9 x 5 picture.
  double g = CallReal("background_create_gradient", {R(9), R(5), R(255), R(65280), R(1)});
  Call("background_save", {R(g), File("g.png")});
  Call("background_save", {R(g), File("g.dat")});
  const TBitmap32& image = Backgrounds().Get(g)->i_bitmap;
  // A PNG reads back with exactly the same pixels as the stored bitmap.
  EXPECT_EQ(ReadImage(FilePath("g.png")).s_data, image.s_data);
  // A name not ending in .png is written as BMP, which starts with "BM".
  EXPECT_EQ(ReadBytes(FilePath("g.dat")).substr(0, 2), "BM");
  EXPECT_EQ(ReadImage(FilePath("g.dat")).s_data, image.s_data);

  double mask = CallReal("background_create_color", {R(9), R(5), R(0)});
  // With an all-black mask, the pixel at (4, 2) ends up with alpha 0.
  Call("background_set_alpha_from_background", {R(g), R(mask)});
  EXPECT_EQ(Backgrounds().Get(g)->i_bitmap.GetPixel(4, 2).a, 0);
  // A non-existing source background shows no message.
  Call("background_set_alpha_from_background", {R(g), R(77)});
  EXPECT_TRUE(TakeShown().empty());
}

}  // namespace
