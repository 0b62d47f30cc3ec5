// Fonts: glyph sheets rendered from system fonts, sprite fonts, line breaking,
// wrapping, alignment and the text script functions.
#include "runner/Run_Libraries.h"
#include "Resource_Fixture.h"

#include <set>

#include "graphics/Font_Render.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "script/Code_Function.h"

namespace {
// A sprite font over codes 32 .. 127 whose glyphs are w x 10 white blocks at
// the left of 10 x 10 images; returns its font index, now selected.
int BlockFont(int w, bool prop, int sep) {
  int spr = Sprites().Add();
  CSprite& s = *Sprites().Get(spr);
  for (int i = 0; i < 96; ++i) {
    TBitmap32 bm(10, 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < w; ++x) bm.SetPixel(x, y, kWhite);
    s.i_bitmap.push_back(bm);
  }
  s.i_numb = 96;
  s.InitTexture();
  int font = Fonts().Add();
  Fonts().Get(font)->CreateFromSprite(spr, 32, prop, sep);
  TextSetFont(font);
  return font;
}

// Leftmost and rightmost columns with a lit pixel, -1 when none.
std::pair<int, int> LitColumns(const TBitmap32& f) {
  int lo = -1, hi = -1;
  for (int x = 0; x < f.s_w; ++x)
    for (int y = 0; y < f.s_h; ++y)
      if (f.GetPixel(x, y).r + f.GetPixel(x, y).g + f.GetPixel(x, y).b > 30) {
        if (lo < 0) lo = x;
        hi = x;
        break;
      }
  return {lo, hi};
}

RValue Call(const char* name, std::vector<RValue> args) {
  FunctionsRegisterAll();
  int i = FunctionFindBuiltin(U16(name));
  EXPECT_GE(i, 0) << name;
  RValue slots[16];
  for (size_t k = 0; k < args.size(); ++k) slots[k] = args[k];
  RValue r;
  if (i >= 0) FunctionTable()[i].f_routine(nullptr, nullptr, static_cast<int>(args.size()), slots, r);
  return r;
}
}  // namespace

TEST_F(ResourceTest, ArialRendersWithPlausibleMetricsAnd65GreyLevels) {
  EXPECT_NE(FontMatchFile(u"Arial", false, false).find("LiberationSans"), std::string::npos);
  CFont f;
  f.CreateFont(u"Arial", 12, false, false, 32, 127);
  EXPECT_GE(f.s_FontHeight, 16);
  EXPECT_LE(f.s_FontHeight, 22);
  EXPECT_GE(f.Advance('M'), 12);
  EXPECT_LE(f.Advance('M'), 14);
  EXPECT_GE(f.Advance(' '), 3);
  EXPECT_LE(f.Advance(' '), 5);
  EXPECT_LT(f.Advance('i'), f.Advance('W'));
  EXPECT_EQ(f.s_w[' '], f.s_shift[' ']);
  // Every glyph starts at the top of the ascent: a capital ends at the baseline,
  // a descender below it.
  EXPECT_LT(f.s_h['A'], f.s_h['g']);

  // A power-of-two sheet far below the largest, holding only the 65 levels.
  EXPECT_EQ(f.s_bw & (f.s_bw - 1), 0);
  EXPECT_EQ(f.s_bh & (f.s_bh - 1), 0);
  EXPECT_LE(f.s_bw * f.s_bh, 256 * 256);
  std::set<int> levels(f.s_bytes.begin(), f.s_bytes.end());
  EXPECT_LE(levels.size(), 65u);
  EXPECT_GT(levels.size(), 10u);
  for (int v : levels) EXPECT_TRUE(v == 255 || v % 4 == 0) << v;
  EXPECT_TRUE(levels.count(255));
  // The glyph of 'H' lies inside its rectangle: its top-left pixel column has ink.
  int ink = 0;
  for (int y = 0; y < f.s_h['H']; ++y)
    ink += f.s_bytes[static_cast<size_t>(f.s_y['H'] + y) * f.s_bw + f.s_x['H']] > 128;
  EXPECT_GT(ink, 5);
  EXPECT_TRUE(TextureExists(f.s_tex));

  CFont bold;
  bold.CreateFont(u"Arial", 12, true, false, 32, 127);
  EXPECT_GE(bold.Advance('M'), f.Advance('M'));
  EXPECT_GT(bold.TextWidth(u"Hello world"), f.TextWidth(u"Hello world"));

  CFont big;
  big.CreateFont(u"Arial", 48, false, false, 0, 255);
  EXPECT_GT(big.s_FontHeight, 3 * f.s_FontHeight);
  f.Clear();
  bold.Clear();
  big.Clear();
}

TEST_F(ResourceTest, HashesAndLineEndsBreakLines) {
  BlockFont(10, false, 0);
  struct Case {
    std::u16string text;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"ab#cd", {u"ab", u"cd"}},
      {u"a\\#b", {u"a#b"}},
      {u"a\\b#", {u"a\\b"}},
      {u"a##b", {u"a", u"", u"b"}},
      {u"a\r\nb\nc\rd", {u"a", u"b", u"c", u"d"}},
      {u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text, -1), c.lines) << Utf16ToUtf8(c.text);

  // Words of 60 pixels into 100: one per line, the separators kept; a lone
  // wide word stays whole.
  EXPECT_EQ(SplitLines(u"aaaaa aaaaa-aaaaa", 100), (std::vector<std::u16string>{u"aaaaa ", u"aaaaa-", u"aaaaa"}));
  EXPECT_EQ(SplitLines(u"aa aa aa aa", 100), (std::vector<std::u16string>{u"aa aa aa ", u"aa"}));
  EXPECT_EQ(TextBlockWidth(u"aaaaaaaaaaaaaaa", -1, 100), 150);

  EXPECT_EQ(TextBlockWidth(u"", -1, -1), 1);
  EXPECT_EQ(TextBlockHeight(u"", -1, -1), 1);
  EXPECT_EQ(TextBlockHeight(u"ab#cd", -1, -1), 20);
  EXPECT_EQ(TextBlockHeight(u"ab#cd", 30, -1), 40);
  EXPECT_EQ(TextBlockWidth(u"abc#a", -1, -1), 30);
}

TEST_F(ResourceTest, SpriteFontsAdvanceByTheirSolidColumns) {
  int spr = Sprites().Add();
  TBitmap32 glyph(8, 6);
  for (int y = 1; y < 5; ++y)
    for (int x = 2; x <= 5; ++x) glyph.SetPixel(x, y, kWhite);
  Sprites().Get(spr)->CreateFromBitmap(glyph, 2, false, 0, 0);
  CFont prop, fixed;
  prop.CreateFromSprite(spr, 65, true, 4);
  fixed.CreateFromSprite(spr, 65, false, 4);
  EXPECT_EQ(prop.s_first, 65);
  EXPECT_EQ(prop.s_last, 65);
  EXPECT_EQ(prop.Advance('A'), 3 + 4);
  EXPECT_EQ(prop.s_offset['A'], -2);
  EXPECT_EQ(fixed.Advance('A'), 8 + 4);
  EXPECT_EQ(prop.s_FontHeight, 6);
  // Codes outside the range advance like the first character (no space here).
  EXPECT_EQ(prop.Advance('z'), 7);

  // Drawing places the solid columns at the pen; a deleted sprite draws nothing.
  prop.Draw_String(20, 20, u"AA", 0xFFFFFF, 1);
  EXPECT_EQ(LitColumns(Frame()), std::make_pair(20, 30));
  Sprites().Delete(spr);
  ClearTarget(0, 1);
  prop.Draw_String(20, 20, u"AA", 0xFFFFFF, 1);
  EXPECT_EQ(LitColumns(Frame()).first, -1);
}

TEST_F(ResourceTest, AlignmentAndStartPointsOfTextBlocks) {
  BlockFont(10, false, 7);  // advance 17: "abc" is 51 wide
  DrawSetColour(0xFFFFFF);
  struct Case {
    int halign, valign;
    double x, y;
    std::u16string text;
    int left, right;
  } cases[] = {
      {fa_center, fa_top, 40, 10, u"abc", 15, 58},  // 25 to the left of x
      {fa_right, fa_top, 60, 10, u"abc", 9, 52},
      {fa_left, fa_top, -3, 10, u"x", 0, 5},        // -3 starts at -4
      {fa_left, fa_top, 9.9995, 10, u"x", 10, 19},  // a hair below 10 is 10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    ClearTarget(0, 1);
    TextSetHAlign(c.halign);
    TextSetVAlign(c.valign);
    DrawTextBlock(c.x, c.y, c.text, -1, -1, 0xFFFFFF, 1);
    EXPECT_EQ(LitColumns(Frame()), std::make_pair(c.left, c.right));
  }
  // Bottom alignment of two lines lifts the block by two line heights.
  ClearTarget(0, 1);
  TextSetHAlign(fa_left);
  TextSetVAlign(fa_bottom);
  DrawTextBlock(5, 40, u"a#a", -1, -1, 0xFFFFFF, 1);
  TBitmap32 f = Frame();
  EXPECT_EQ(f.GetPixel(5, 20), kWhite);
  EXPECT_EQ(f.GetPixel(5, 19), kBlack);
  EXPECT_EQ(f.GetPixel(5, 39), kWhite);
  EXPECT_EQ(f.GetPixel(5, 40), kBlack);
  TextSetVAlign(7);
  EXPECT_EQ(TextVAlign(), fa_top);

  // A quarter turn: text runs upwards and the next line lies to the right.
  BlockFont(10, false, 0);
  ClearTarget(0, 1);
  DrawTextBlockTransformed(20, 40, u"ab#c", -1, -1, 1, 1, 90, 0xFFFFFF, 1);
  f = Frame();
  EXPECT_EQ(LitColumns(f), std::make_pair(20, 39));
  EXPECT_EQ(f.GetPixel(25, 25), kWhite);  // 'b' above 'a'
  EXPECT_EQ(f.GetPixel(35, 35), kWhite);  // 'c'
  EXPECT_EQ(f.GetPixel(35, 25), kBlack);
  EXPECT_EQ(f.GetPixel(25, 41), kBlack);
}

TEST_F(ResourceTest, DefaultFontDrawsAndShadesText) {
  TextSetFont(12345);  // no such font: the default one
  EXPECT_EQ(TextGetFont(), -1);
  const CFont& f = SelectFont();
  EXPECT_EQ(f.s_name, u"Arial");
  EXPECT_EQ(f.s_last, 127);
  // Character 200 lies outside the range: it advances like a space and draws nothing.
  EXPECT_EQ(f.TextWidth(u"\u00C8"), f.Advance(' '));
  DrawTextBlock(10, 10, u"\u00C8", -1, -1, 0xFFFFFF, 1);
  EXPECT_EQ(LitColumns(Frame()).first, -1);

  DrawTextBlock(10, 10, u"IIII", -1, -1, 0xFFFFFF, 1);
  auto [lo, hi] = LitColumns(Frame());
  EXPECT_GE(lo, 10);
  EXPECT_LE(hi, 10 + f.TextWidth(u"IIII"));
  EXPECT_GT(hi - lo, 5);

  // A gradient from red on the left to blue on the right of the line.
  ClearTarget(0, 1);
  DrawTextBlockColor(2, 20, u"MMMM", -1, -1, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 1);
  TBitmap32 g = Frame();
  auto brightest = [&](int x0, int x1) {
    TColor32 best{};
    for (int y = 20; y < 20 + f.s_FontHeight; ++y)
      for (int x = x0; x < x1; ++x)
        if (g.GetPixel(x, y).r + g.GetPixel(x, y).b > best.r + best.b) best = g.GetPixel(x, y);
    return best;
  };
  int width = f.TextWidth(u"MMMM");
  TColor32 left = brightest(2, 2 + width / 4), right = brightest(2 + 3 * width / 4, 2 + width);
  EXPECT_GT(left.r, left.b + 80) << Show(left);
  EXPECT_GT(right.b, right.r + 80) << Show(right);
}

TEST_F(ResourceTest, TextScriptFunctionsMeasureAndDraw) {
  int font = BlockFont(10, false, 0);
  Call("draw_set_font", {RValue(font)});
  EXPECT_EQ(Call("string_width", {RValue(u"ab#abc")}).val, 30);
  EXPECT_EQ(Call("string_width", {RValue(12.0)}).val, 1);  // a real measures as empty text
  EXPECT_EQ(Call("string_height", {RValue(u"a#b")}).val, 20);
  EXPECT_EQ(Call("string_height_ext", {RValue(u"a#b"), RValue(30), RValue(-1)}).val, 40);
  EXPECT_EQ(Call("string_width_ext", {RValue(u"aaaaa aaaaa"), RValue(-1), RValue(60)}).val, 60);
  Call("draw_set_halign", {RValue(1)});
  EXPECT_EQ(TextHAlign(), fa_center);
  Call("draw_set_halign", {RValue(0)});
  DrawSetColour(0xFFFFFF);
  Call("draw_text", {RValue(3), RValue(3), RValue(12.0)});  // a real is drawn as its text: two glyphs
  EXPECT_EQ(LitColumns(Frame()), std::make_pair(3, 22));
  ClearTarget(0, 1);
  Call("draw_text_ext_transformed_color", {RValue(10), RValue(10), RValue(u"ab"), RValue(-1), RValue(-1),
                                           RValue(2), RValue(1), RValue(0), RValue(0xFFFFFF), RValue(0xFFFFFF),
                                           RValue(0xFFFFFF), RValue(0xFFFFFF), RValue(1)});
  EXPECT_EQ(LitColumns(Frame()), std::make_pair(10, 49));
}

TEST_F(ResourceTest, StoredFontsAreTakenAsTheyComeWithoutHarm) {
  CFont f;
  f.s_name = u"Odd";
  f.s_first = 0;
  f.s_last = 255;
  f.s_shift.fill(2000000000);
  f.s_h['a'] = 7;
  f.s_bw = 1 << 20;  // a sheet far larger than its bytes and than any texture
  f.s_bh = 4;
  f.s_bytes.assign(16, 255);
  f.ComputeHeight();
  f.InitTexture();
  EXPECT_EQ(f.s_tex, -1);
  f.s_bw = 8;  // now it fits, but the bytes are short: padded
  f.InitTexture();
  EXPECT_TRUE(TextureExists(f.s_tex));
  EXPECT_EQ(f.TextWidth(u"aaaa"), INT32_MAX);
  f.Draw_String(0, 0, u"aa", 0xFFFFFF, 1);
  f.Clear();

  // Characters become bytes read in the character set's code page.
  CFont cyr;
  cyr.s_charset = 204;
  EXPECT_EQ(cyr.ConvertString(u"\u00C0b"), u"\u0410b");
  CFont west;
  EXPECT_EQ(west.ConvertString(u"\u0080\u01E9"), u"\u20AC\u00E9");
}
