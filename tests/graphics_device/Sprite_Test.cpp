// Textured rectangles: exact placement, fractions, rotation and scale.
#include "Device_Fixture.h"
#include "graphics/Graphics_Window.h"

#include <cmath>

TEST_F(DeviceTest, OneToOneSpriteLandsOnExactPixels) {
  for (bool interpolate : {false, true}) {
    SCOPED_TRACE(interpolate ? "linear" : "point");
    ClearTarget(0, 1);
    Device().SetInterpolation(interpolate);
    TBitmap32 pic = Pattern(5, 3);
    int id = TextureFromBitmap(&pic);
    ASSERT_GE(id, 0);
    DrawTexture(id, 10, 20);
    TBitmap32 f = Frame();
    for (int y = -1; y <= 3; ++y)
      for (int x = -1; x <= 5; ++x) {
        TColor32 want = pic.GetPixel(x, y);  // transparent black outside
        want.a = 255;
        ASSERT_EQ(Px(f, 10 + x, 20 + y), want) << x << "," << y;
      }
    FreeTexture(id);
  }
}

TEST_F(DeviceTest, NonPowerOfTwoImageKeepsItsFractionsAndEdgeTexels) {
  TBitmap32 pic = Pattern(33, 20);
  int id = TextureFromBitmap(&pic);
  ASSERT_GE(id, 0);
  const RTexture* t = TextureGet(id);
  EXPECT_EQ(t->wt, 64);
  EXPECT_EQ(t->ht, 32);
  EXPECT_DOUBLE_EQ(TextureWidthFraction(id), 0.515625);
  EXPECT_DOUBLE_EQ(TextureHeightFraction(id), 0.625);
  EXPECT_DOUBLE_EQ(TextureWidthFraction(id + 7), 1.0);  // no such texture

  // Column 33 repeats column 32, row 20 repeats row 19; beyond is empty.
  DrawTexturePart(id, 33, 0, 1, 20, 0, 0, 1, 1, 0, 16777215, 1);
  DrawTexturePart(id, 0, 20, 33, 1, 0, 30, 1, 1, 0, 16777215, 1);
  DrawTexturePart(id, 34, 0, 1, 1, 40, 40, 1, 1, 0, 16777215, 1);
  TBitmap32 f = Frame();
  for (int y = 0; y < 20; ++y) {
    TColor32 want = pic.GetPixel(32, y);
    EXPECT_EQ(Px(f, 0, y), want) << y;
  }
  for (int x = 0; x < 33; ++x) EXPECT_EQ(Px(f, x, 30), pic.GetPixel(x, 19)) << x;
  EXPECT_EQ(Px(f, 40, 40), (TColor32{0, 0, 0, 255}));
}

TEST_F(DeviceTest, ScaledAndRotatedSpritesMapTexelsAsExpected) {
  TBitmap32 pic = Pattern(4, 2);
  int id = TextureFromBitmap(&pic);
  // Scale 2 x 3 around origin (1, 1) at (20, 20): texel (i, j) covers
  // x 18 + 2i .. 19 + 2i and y 17 + 3j .. 19 + 3j.
  DrawTextureExt(id, 1, 1, 20, 20, 2, 3, 0, 16777215, 1);
  // A quarter turn counter-clockwise around (40, 40): texel (i, j) lands on (40 + j, 40 - i).
  DrawTextureExt(id, 0, 0, 40, 40, 1, 1, M_PI / 2, 16777215, 1);
  // Below the threshold an angle is ignored.
  DrawTextureExt(id, 0, 0, 5, 50, 1, 1, 0.0005, 16777215, 1);
  TBitmap32 f = Frame();
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i) {
      TColor32 want = pic.GetPixel(i, j);
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 2; ++dx) EXPECT_EQ(Px(f, 18 + 2 * i + dx, 17 + 3 * j + dy), want) << i << "," << j;
      EXPECT_EQ(Px(f, 40 + j, 40 - i), want) << i << "," << j;
      EXPECT_EQ(Px(f, 5 + i, 50 + j), want) << i << "," << j;
    }
  EXPECT_EQ(Px(f, 26, 20), (TColor32{0, 0, 0, 255}));
  EXPECT_EQ(Px(f, 42, 40), (TColor32{0, 0, 0, 255}));
}

TEST_F(DeviceTest, ColourAndAlphaModulateTheTexture) {
  TBitmap32 pic(2, 2);
  for (auto& p : pic.s_data) p = TColor32{200, 100, 240, 255};  // b g r a
  int id = TextureFromBitmap(&pic);
  ClearTarget(0xFF0000, 1);  // blue background (script colour: blue in the high byte)
  // Red 128 of 255 on the red channel, alpha one half.
  DrawTextureExt(id, 0, 0, 10, 10, 1, 1, 0, 0x00FF80, 0.5);
  // Four corner colours on a white texture: top-left red, top-right green,
  // bottom-right blue, bottom-left white, shaded across two triangles split
  // from top-left to bottom-right.
  TBitmap32 white(2, 2);
  for (auto& p : white.s_data) p = TColor32{255, 255, 255, 255};
  int w = TextureFromBitmap(&white);
  DrawTextureGeneral(w, 0, 0, 2, 2, 20, 20, 1, 1, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 1);
  TBitmap32 f = Frame();
  // r = 240 * 128/255 * 0.5, g = 100 * 1 * 0.5, b = 200 * 0 * 0.5 + 255 * 0.5
  EXPECT_TRUE(Near(Px(f, 10, 10), TColor32{128, 50, 60, 255}, 2)) << Show(Px(f, 10, 10));
  EXPECT_TRUE(Near(Px(f, 20, 20), TColor32{64, 0, 191, 255}, 2)) << Show(Px(f, 20, 20));
  EXPECT_TRUE(Near(Px(f, 21, 20), TColor32{64, 128, 64, 255}, 2)) << Show(Px(f, 21, 20));
  EXPECT_TRUE(Near(Px(f, 20, 21), TColor32{191, 128, 191, 255}, 2)) << Show(Px(f, 20, 21));
}

TEST_F(DeviceTest, TiledTextureCoversTheRegionFromTheWrappedStart) {
  TBitmap32 pic = Pattern(4, 4);
  int id = TextureFromBitmap(&pic);
  // Start at x = 6: 6 mod 4 = 2, moved back one tile to -2; rows likewise.
  DrawTextureTiled(id, true, true, 0, 0, 6, 7, 1, 1, 0, 0, 20, 20, 16777215, 1);
  TBitmap32 f = Frame();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      int tx = ((x - 6) % 4 + 4) % 4, ty = ((y - 7) % 4 + 4) % 4;
      ASSERT_EQ(Px(f, x, y), pic.GetPixel(tx, ty)) << x << "," << y;
    }
  // Tiles stop after the first one that starts inside the region.
  EXPECT_EQ(Px(f, 26, 5), (TColor32{0, 0, 0, 255}));
  // Not tiled: one tile only, and nothing when the scale leaves less than a pixel.
  ClearTarget(0, 1);
  DrawTextureTiled(id, false, false, 0, 0, 30, 30, 1, 1, 0, 0, 64, 64, 16777215, 1);
  DrawTextureTiled(id, true, true, 0, 0, 0, 0, 0.1, 0.1, 0, 0, 64, 64, 16777215, 1);
  f = Frame();
  EXPECT_EQ(Px(f, 30, 30), pic.GetPixel(0, 0));
  EXPECT_EQ(Px(f, 34, 30), (TColor32{0, 0, 0, 255}));
  EXPECT_EQ(Px(f, 0, 0), (TColor32{0, 0, 0, 255}));
}

TEST_F(DeviceTest, TextureSlotsAreReusedLowestFirst) {
  TBitmap32 pic = Pattern(3, 3);
  int a = TextureFromBitmap(&pic), b = TextureFromBitmap(&pic), c = TextureFromBitmap(&pic);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, a + 2);
  FreeTexture(b);
  FreeTexture(a);
  EXPECT_FALSE(TextureExists(a));
  EXPECT_EQ(TextureFromBitmap(&pic), a);
  EXPECT_EQ(TextureFromBitmap(&pic), b);
  EXPECT_EQ(TextureFromBitmap(nullptr), -1);
  TBitmap32 empty;
  EXPECT_EQ(TextureFromBitmap(&empty), -1);
  EXPECT_EQ(CreateTexture(1 << 20, 4, false), -1);  // larger than the device takes
  DrawTexture(99, 0, 0);                            // nothing happens
  uint8_t alpha[4] = {0, 85, 170, 255};
  int g = TextureFromAlpha(2, 2, alpha);
  ASSERT_GE(g, 0);
  ClearTarget(0, 1);
  DrawTexture(g, 0, 0);
  TBitmap32 f = Frame();
  EXPECT_TRUE(Near(Px(f, 1, 0), TColor32{85, 85, 85, 255}, 1)) << Show(Px(f, 1, 0));
  EXPECT_EQ(Px(f, 1, 1), (TColor32{255, 255, 255, 255}));
}

TEST_F(DeviceTest, RenderTargetTexturesKeepRowsFromTheTopAndTheirAlpha) {
  int id = CreateTexture(30, 20, true);
  ASSERT_GE(id, 0);
  unsigned name = TextureName(id);
  ASSERT_TRUE(Device().SetRenderTarget(name));
  Device().SetViewport(0, 0, 32, 32);
  Device().SetProjection(0, 0, 32, 32, 0);
  ClearTarget(0, 0);
  DrawSetColour(0x0000FF);
  DrawRectangle(2, 3, 4, 5, false);
  DrawSetAlpha(0.5);
  DrawRectangle(10, 10, 12, 12, false);
  TBitmap32 px;
  ASSERT_TRUE(Device().ReadTexturePixels(name, 0, 0, 32, 32, px));
  EXPECT_EQ(px.GetPixel(3, 4), (TColor32{0, 0, 255, 255}));
  // Alpha blends like colour: 0.5 x 0.5 + 0 x 0.5 = one quarter.
  EXPECT_NEAR(px.GetPixel(11, 11).a, 64, 1);
  EXPECT_FALSE(Device().ReadTexturePixels(name, 30, 30, 4, 4, px));
  ASSERT_TRUE(Device().SetRenderTarget(0));
  SetUp();
  DrawTexture(id, 20, 20);
  TBitmap32 f = Frame();
  EXPECT_EQ(Px(f, 23, 24), (TColor32{0, 0, 255, 255}));
  EXPECT_EQ(Px(f, 21, 24), (TColor32{0, 0, 0, 255}));
  FreeTexture(id);
  EXPECT_EQ(Device().RenderTarget(), 0u);
}

TEST_F(DeviceTest, PresentScalesTheDrawAreaIntoTheWindowTheRightWayUp) {
  CGraphicsWindow& w = GameWindow();
  w.SetRegionSize(32, 32, false);
  w.SetRegionScale(-1, false);
  w.SetClientRect(50, 50, 100, 80);
  w.SetColour(0x00FF00);
  Device().SetDrawSize(32, 32);
  ClearTarget(0, 1);
  DrawSetColour(0x0000FF);
  DrawRectangle(0, 0, 15, 15, false);
  ASSERT_TRUE(Device().EndFrame());
  Device().BeginFrame();
  TBitmap32 win;
  ASSERT_TRUE(Device().ReadWindowPixels(win));
  ASSERT_EQ(win.s_w, 100);
  // Keep aspect: factor 2.5, an 80 x 80 image 10 pixels from the left.
  const TColor32 green{0, 255, 0, 255}, red{0, 0, 255, 255}, black{0, 0, 0, 255};
  EXPECT_EQ(Px(win, 5, 40), green);
  EXPECT_EQ(Px(win, 95, 40), green);
  EXPECT_EQ(Px(win, 12, 2), red);
  EXPECT_EQ(Px(win, 45, 35), red);
  EXPECT_EQ(Px(win, 52, 42), black);
  EXPECT_EQ(Px(win, 85, 75), black);
  w.SetColour(0);
}
