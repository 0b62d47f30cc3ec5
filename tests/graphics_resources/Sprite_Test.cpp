// Sprites and backgrounds: drawing through their textures, copies, adding
// images and the bitmap conversions.
#include "Resource_Fixture.h"

#include "runner/Run_GameData.h"
#include "graphics/Graphics_Resources.h"
#include "graphics/Graphics_Texture.h"

namespace {
const TColor32 kImageColours[4] = {kRed, kGreen, kBlue, kYellow};

// Four 4 x 3 images of different colours, origin (1, 2).
CSprite& FourColourSprite() {
  CSprite& s = *Sprites().Get(Sprites().Add());
  for (TColor32 c : kImageColours) s.i_bitmap.push_back(Solid(4, 3, c));
  s.i_numb = 4;
  s.i_xorig = 1;
  s.i_yorig = 2;
  s.InitTexture();
  s.ComputeMask(false, 0, RRect{}, 0, 0);
  return s;
}

// Bounds of the pixels of colour c in the frame: left, top, right, bottom (inclusive).
RRect Extent(const TBitmap32& f, TColor32 c) {
  RRect r{f.s_w, f.s_h, -1, -1};
  for (int y = 0; y < f.s_h; ++y)
    for (int x = 0; x < f.s_w; ++x)
      if (Near(f.GetPixel(x, y), c, 8)) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x);
        r.bottom = std::max(r.bottom, y);
      }
  return r;
}
}  // namespace

TEST_F(ResourceTest, SpriteDrawingWrapsTheImageIndexAndPlacesTheOrigin) {
  CSprite& s = FourColourSprite();
  s.DrawSimple(9, 10, 10);   // image 1
  s.DrawSimple(-3, 30, 10);  // image 1 too
  s.DrawSimple(2, 10, 30);
  TBitmap32 f = Frame();
  EXPECT_EQ(Extent(f, kGreen), (RRect{9, 8, 32, 10}));
  EXPECT_EQ(Extent(f, kBlue), (RRect{9, 28, 12, 30}));
  EXPECT_EQ(Extent(f, kRed).right, -1);

  CSprite empty;
  EXPECT_EQ(empty.GetTexture(0), -1);
  EXPECT_EQ(empty.GetWidth(), 1);
  empty.DrawSimple(0, 5, 5);  // nothing, no failure
}

TEST_F(ResourceTest, SpriteTransformsScaleRotateAndTint) {
  CSprite& s = FourColourSprite();
  struct Case {
    const char* what;
    std::function<void()> draw;
    TColor32 colour;
    RRect where;
  } cases[] = {
      // Scale 2 around origin (1, 2): x from 20 - 2 to 20 + 6, y from 20 - 4 to 20 + 2.
      {"scaled", [&] { s.Draw(0, 20, 20, 2, 2, 0, 0xFFFFFF, 1); }, kRed, {18, 16, 25, 21}},
      // A quarter turn counter-clockwise: the 4 x 3 image stands 3 wide and 4 high.
      {"rotated", [&] { s.Draw(1, 40, 40, 1, 1, 90, 0xFFFFFF, 1); }, kGreen, {38, 38, 40, 41}},
      // Blend colour red keeps only the red channel of yellow.
      {"tinted", [&] { s.Draw(3, 10, 50, 1, 1, 0, 0x0000FF, 1); }, kRed, {9, 48, 12, 50}},
      {"stretched", [&] { s.DrawStretched(2, 40, 5, 8, 6, 0xFFFFFF, 1); }, kBlue, {40, 5, 47, 10}},
      {"part", [&] { s.DrawPart(1, 1, 1, 2, 2, 50, 50, 1, 1, 0xFFFFFF, 1); }, kGreen, {50, 50, 51, 51}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTarget(0, 1);
    c.draw();
    EXPECT_EQ(Extent(Frame(), c.colour), c.where);
  }

  // Half alpha over black halves the colour.
  ClearTarget(0, 1);
  s.Draw(0, 10, 10, 1, 1, 0, 0xFFFFFF, 0.5);
  EXPECT_TRUE(Near(Frame().GetPixel(10, 9), TColor32{0, 0, 128, 255}, 3)) << Show(Frame().GetPixel(10, 9));

  // Tiled across a 20 x 10 region: whole copies every 4 pixels.
  ClearTarget(0, 1);
  s.DrawTiled(2, 1, 2, 1, 1, true, false, 0, 0, 20, 10, 0xFFFFFF, 1);
  TBitmap32 f = Frame();
  for (int x = 0; x < 20; ++x) EXPECT_EQ(f.GetPixel(x, 0), kBlue) << x;
  EXPECT_EQ(f.GetPixel(5, 3), kBlack);
}

TEST_F(ResourceTest, AssignCopiesDeeplyAndClearFreesTextures) {
  CSprite& s = FourColourSprite();
  CSprite copy;
  copy.Assign(s);
  EXPECT_EQ(copy.i_numb, 4);
  EXPECT_EQ(copy.i_xorig, 1);
  EXPECT_EQ(copy.i_mask.size(), 1u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(TextureExists(copy.i_tex[i]));
    EXPECT_NE(copy.i_tex[i], s.i_tex[i]);
  }
  std::vector<int> old = s.i_tex;
  s.Clear();
  for (int t : old) EXPECT_FALSE(TextureExists(t));
  EXPECT_TRUE(TextureExists(copy.i_tex[0]));
  copy.Clear();
  EXPECT_EQ(copy.i_numb, 0);
  EXPECT_EQ(copy.i_bbox, RRect{});
}

TEST_F(ResourceTest, AddingImagesStretchesToTheSpriteSizeAndResetsMasks) {
  CSprite s;
  TBitmap32 first(32, 32);  // transparent but for one pixel
  first.SetPixel(3, 4, kRed);
  s.CreateFromBitmap(first, 2, false, 0, 0);
  s.ComputeMask(true, 1, RRect{}, 2, 0);  // separate ellipse masks: replaced below

  TBitmap32 big(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) big.SetPixel(x, y, (x / 2 + y / 2) % 2 ? kGreen : kBlue);
  s.AddFromBitmap(big, false, false);
  ASSERT_EQ(s.i_numb, 2);
  EXPECT_EQ(s.i_bitmap[1].s_w, 32);
  // Nearest sampling of 2 x 2 blocks keeps the checkerboard of single pixels.
  EXPECT_EQ(s.i_bitmap[1].GetPixel(0, 0), kBlue);
  EXPECT_EQ(s.i_bitmap[1].GetPixel(1, 0), kGreen);
  EXPECT_TRUE(s.i_sepmasks);
  ASSERT_EQ(s.i_mask.size(), 2u);
  EXPECT_EQ(s.i_mask[0].i_bbox, (RRect{3, 4, 3, 4}));  // precise again
  EXPECT_EQ(s.i_bbox, (RRect{0, 0, 31, 31}));
  EXPECT_EQ(s.i_tex.size(), 2u);

  CSprite other;
  other.AddFromSprite(s);  // an empty sprite takes the first image's size
  EXPECT_EQ(other.i_numb, 2);
  EXPECT_EQ(other.GetWidth(), 32);

  // Alpha from the brightness of the other sprite's images, wrapping around them.
  CSprite mask;
  mask.CreateFromBitmap(Solid(32, 32, TColor32{30, 60, 90, 255}), 0, false, 0, 0);
  other.SetAlphaFromSprite(mask);
  EXPECT_EQ(other.i_bitmap[1].GetPixel(5, 5).a, 60);
}

TEST_F(ResourceTest, CreateFromBitmapChoosesWhatHappensToTheAlpha) {
  TBitmap32 pic = Solid(4, 4, kRed);
  pic.SetPixel(0, 3, kGreen);  // bottom-left: the background colour
  pic.SetPixel(1, 1, kGreen);
  TBitmap32 noAlpha = pic;
  for (TColor32& c : noAlpha.s_data) c.a = 0;
  struct Case {
    int removeback;
    const TBitmap32& source;
    uint8_t alphaAt11, alphaAt22;
  } cases[] = {
      {1, pic, 0, 255},      // background colour becomes transparent
      {0, pic, 255, 255},    // kept
      {2, noAlpha, 0, 0},    // alpha bytes kept exactly, even all 0
      {0, noAlpha, 255, 255},  // without the test a picture with no alpha is opaque
      {-1, pic, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removeback);
    CSprite s;
    s.CreateFromBitmap(c.source, c.removeback, false, 2, 3);
    EXPECT_EQ(s.i_xorig, 2);
    EXPECT_EQ(s.i_bitmap[0].GetPixel(1, 1).a, c.alphaAt11);
    EXPECT_EQ(s.i_bitmap[0].GetPixel(2, 2).a, c.alphaAt22);
    EXPECT_TRUE(TextureExists(s.i_tex[0]));
    s.Clear();
  }
}

TEST_F(ResourceTest, BackgroundsDrawTiledAndFromColour) {
  CBackground& b = *Backgrounds().Get(Backgrounds().Add());
  b.CreateColor(5, 4, 0xFF0000);  // script blue
  EXPECT_EQ(b.GetWidth(), 5);
  EXPECT_EQ(b.i_bitmap.GetPixel(2, 2), kBlue);
  b.DrawTiled(-2, 3, 1, 1, true, true, 0, 0, 20, 20, 0xFFFFFF, 1);
  TBitmap32 f = Frame();
  EXPECT_EQ(Extent(f, kBlue), (RRect{0, 0, 22, 22}));
  b.DrawStretched(0, 0, 0, 5, 0xFFFFFF, 1);  // no width: nothing

  CBackground huge;
  huge.CreateColor(1 << 20, 1 << 20, 0);  // beyond any picture: stays empty
  EXPECT_EQ(huge.GetWidth(), 0);
}

TEST_F(ResourceTest, TablesNameSlotsAndTakeOverTheLoadedGame) {
  CGameData game;
  game.g_sprites.Add(u"spr_a").i_bitmap.push_back(Solid(2, 2, kRed));
  game.g_sprites.AddEmpty();
  game.g_sprites.Add(u"spr_c");
  game.g_backgrounds.Add(u"bck").i_bitmap = Solid(3, 3, kRed);
  game.g_fonts.Add(u"fnt").s_name = u"Arial";
  ResourcesTakeFrom(game);
  ResourcesInitTextures();
  EXPECT_EQ(game.g_sprites.Count(), 0);
  EXPECT_TRUE(TextureExists(Backgrounds().Get(0)->GetTexture()));
  EXPECT_EQ(Fonts().Name(0), u"fnt");
  EXPECT_EQ(Sprites().Count(), 3);
  EXPECT_EQ(Sprites().Name(0), u"spr_a");
  EXPECT_EQ(Sprites().Name(1), u"<undefined>");
  EXPECT_EQ(Sprites().Name(7), u"<undefined>");
  EXPECT_EQ(Sprites().Find(u"spr_c"), 2);
  EXPECT_EQ(Sprites().Find(u"spr_C"), -1);
  EXPECT_EQ(Sprites().Add(), 3);
  EXPECT_EQ(Sprites().Name(3), u"__newsprite3");
  int tex = Sprites().Get(0)->i_tex[0];
  Sprites().Delete(0);
  EXPECT_FALSE(Sprites().Exists(0));
  EXPECT_FALSE(TextureExists(tex));
  EXPECT_EQ(Sprites().Add(), 4);  // deleted slots are not reused
  EXPECT_EQ(Backgrounds().Name(Backgrounds().Add()), u"__newbackground1");
  EXPECT_EQ(Fonts().Name(Fonts().Add()), u"__newfont1");
}
