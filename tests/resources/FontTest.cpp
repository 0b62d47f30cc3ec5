// Fonts at run time: from names and from sprites, replaced and deleted.
#include "Resource_Fixture.h"

namespace {

// Wraps a number as a script value for the argument lists.
RValue R(double v) { return RValue(v); }

using FontTest = ResourceTest;

TEST_F(FontTest, FromNamesAndSprites) {
  // Arguments are name, size, bold, italic, first and last; the checks below read 0 back for
  // italic 0.4 and 255 for last 300.
  double f = CallReal("font_add", {S("DejaVu Sans"), R(12), R(1), R(0.4), R(40), R(300)});
  EXPECT_EQ(f, 0);
  EXPECT_EQ(Call("font_get_name", {R(f)}).Text(), u"__newfont0");
  EXPECT_EQ(Call("font_get_fontname", {R(f)}).Text(), u"DejaVu Sans");
  EXPECT_EQ(CallReal("font_get_size", {R(f)}), 12);
  EXPECT_EQ(CallReal("font_get_bold", {R(f)}), 1);
  EXPECT_EQ(CallReal("font_get_italic", {R(f)}), 0);
  EXPECT_EQ(CallReal("font_get_first", {R(f)}), 40);
  EXPECT_EQ(CallReal("font_get_last", {R(f)}), 255);
  // A name the platform does not know still makes a font (without glyphs).
  EXPECT_EQ(CallReal("font_add", {S("No Such Font Anywhere"), R(10), R(0), R(0), R(32), R(127)}), 1);

  TBitmap32 strip = Strip(4, 8, 10);
  strip.SaveToImageFile(FilePath("glyphs.png"));
  double s = CallReal("sprite_add", {File("glyphs.png"), R(4), R(0), R(0), R(0), R(0)});
  // Four images starting at code 65 give the range 65 to 68, so the last code is first plus image
  // count minus one.
  double g = CallReal("font_add_sprite", {R(s), R(65), R(1), R(2)});
  EXPECT_EQ(g, 2);
  // A font made from a sprite has an empty font name.
  EXPECT_EQ(Call("font_get_fontname", {R(g)}).Text(), u"");
  EXPECT_EQ(CallReal("font_get_first", {R(g)}), 65);
  EXPECT_EQ(CallReal("font_get_last", {R(g)}), 68);

  // Replacing with a named font keeps the resource name "__newfont2" and takes the new style, so
  // italic reads 1.
  EXPECT_EQ(CallReal("font_replace", {R(g), S("DejaVu Serif"), R(9), R(0), R(1), R(32), R(127)}), 1);
  EXPECT_EQ(Call("font_get_fontname", {R(g)}).Text(), u"DejaVu Serif");
  EXPECT_EQ(CallReal("font_get_italic", {R(g)}), 1);
  EXPECT_EQ(Call("font_name", {R(g)}).Text(), u"__newfont2");
  EXPECT_EQ(CallReal("font_replace_sprite", {R(f), R(s), R(48), R(0), R(0)}), 1);
  EXPECT_EQ(CallReal("font_get_first", {R(f)}), 48);

  // Queries on the deleted slot give "<undefined>", an empty name and -1, with no message.
  Call("font_delete", {R(1)});
  EXPECT_EQ(CallReal("font_exists", {R(1)}), 0);
  EXPECT_EQ(Call("font_get_name", {R(1)}).Text(), u"<undefined>");
  EXPECT_EQ(Call("font_get_fontname", {R(1)}).Text(), u"");
  EXPECT_EQ(CallReal("font_get_size", {R(1)}), -1);
  // The next font gets slot 3, so the deleted slot 1 is not reused.
  EXPECT_EQ(CallReal("font_add", {S("DejaVu Sans"), R(8), R(0), R(0), R(32), R(127)}), 3);
  EXPECT_TRUE(TakeShown().empty());
}

TEST_F(FontTest, Messages) {
  CallReal("font_add", {S("DejaVu Sans"), R(12), R(0), R(0), R(32), R(127)});
  struct {
    const char* function;
    std::vector<RValue> args;
    const char16_t* message;
  } cases[] = {
      {"font_add_sprite", {R(3), R(32), R(0), R(0)}, u"Trying to create font from non-existing sprite."},
      {"font_replace", {R(4), S("x"), R(1), R(0), R(0), R(32), R(127)}, u"Trying to replace non-existing font."},
      {"font_replace_sprite", {R(4), R(0), R(32), R(0), R(0)}, u"Trying to replace non-existing font."},
      {"font_replace_sprite", {R(0), R(3), R(32), R(0), R(0)}, u"Trying to replace font from non-existing sprite."},
      {"font_delete", {R(4)}, u"Trying to delete non-existing font."},
  };
  // Each failing call must return 0 and show exactly the one expected message.
  for (const auto& c : cases) {
    int index = FunctionFindBuiltin(U16(c.function));
    ASSERT_GE(index, 0) << c.function;
    RValue slots[MAX_ARGUMENTS];
    for (size_t i = 0; i < c.args.size(); ++i) slots[i] = c.args[i];
    RValue result;
    FunctionTable()[index].f_routine(nullptr, nullptr, static_cast<int>(c.args.size()), slots, result);
    EXPECT_EQ(result.val, 0) << c.function;
    EXPECT_EQ(TakeShown(), std::vector<std::u16string>{c.message}) << c.function;
  }
  // No sprites exist here, and only the first font was ever made, so the failing calls added
  // nothing.
  EXPECT_EQ(Fonts().Count(), 1);
}

}  // namespace
