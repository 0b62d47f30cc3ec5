#include "data/BM32_Ops.h"

#include "GraphicsTestUtil.h"

TEST(ImageOps, RemoveBackgroundClearsExactlyTheBottomLeftColour) {
  const TColor32 back{30, 20, 10, 255};
  TBitmap32 bm(3, 2);
  bm.Fill(back);
  bm.SetPixel(1, 0, TColor32{30, 20, 11, 255});  // one step off in red
  bm.SetPixel(2, 0, TColor32{30, 20, 10, 128});  // same colour, other alpha
  RemoveBackground(bm, 0);
  EXPECT_EQ(bm.GetPixel(0, 1), (TColor32{30, 20, 10, 0}));
  EXPECT_EQ(bm.GetPixel(0, 0), (TColor32{30, 20, 10, 0}));
  EXPECT_EQ(bm.GetPixel(2, 0), (TColor32{30, 20, 10, 0}));
  EXPECT_EQ(bm.GetPixel(1, 0), (TColor32{30, 20, 11, 255}));
  RemoveBackground(bm, 1);
  EXPECT_EQ(bm.GetPixel(1, 0).a, 0);
  TBitmap32 empty;
  RemoveBackground(empty, 0);  // nothing to read, nothing to do
}

TEST(ImageOps, ReplaceColorTable) {
  const TColor32 from{100, 100, 100, 50}, to{1, 2, 3, 4};
  struct Case {
    TColor32 pixel;
    bool replace_alpha, compare_alpha;
    int tolerance;
    TColor32 expect;
  };
  const Case cases[] = {
      {{100, 100, 100, 255}, false, false, 0, {1, 2, 3, 255}},
      {{100, 100, 100, 255}, true, false, 0, {1, 2, 3, 4}},
      {{100, 100, 100, 255}, true, true, 0, {100, 100, 100, 255}},  // alpha differs
      {{103, 97, 100, 53}, true, true, 3, {1, 2, 3, 4}},
      {{104, 100, 100, 50}, true, true, 3, {104, 100, 100, 50}},
  };
  for (const Case& c : cases) {
    TBitmap32 bm(1, 1);
    bm.SetPixel(0, 0, c.pixel);
    ReplaceColor(bm, from, to, c.replace_alpha, c.compare_alpha, c.tolerance);
    EXPECT_EQ(bm.GetPixel(0, 0), c.expect) << int(c.pixel.b) << " tol " << c.tolerance;
  }
}

TEST(ImageOps, SmoothEdgesFadesPerTransparentNeighbour) {
  // The centre pixel has three transparent neighbours: 255 - 3 * 32 = 159.
  TBitmap32 bm = Picture({"...", "###", "###"});
  SmoothEdges(bm);
  EXPECT_EQ(bm.GetPixel(1, 1).a, 159);
  EXPECT_EQ(bm.GetPixel(0, 1).a, 255 - 64);
  EXPECT_EQ(bm.GetPixel(1, 2).a, 255);

  // A pixel that drops to 0 before its turn counts as transparent itself.
  TBitmap32 chain(3, 1);
  chain.SetPixel(1, 0, TColor32{0, 0, 0, 32});
  chain.SetPixel(2, 0, TColor32{0, 0, 0, 40});
  SmoothEdges(chain);
  EXPECT_EQ(chain.GetPixel(1, 0).a, 0);
  EXPECT_EQ(chain.GetPixel(2, 0).a, 8);
  // Below 32 nothing is taken.
  TBitmap32 faint = Picture({".#"});
  faint.SetPixel(1, 0, TColor32{0, 0, 0, 31});
  SmoothEdges(faint);
  EXPECT_EQ(faint.GetPixel(1, 0).a, 31);
}

TEST(ImageOps, FillTransparentColorsTakesFirstOpaqueNeighbour) {
  TBitmap32 bm = Picture({"r.g", ".b.", "..."});
  FillTransparentColors(bm);
  // (1,0): left is red. (0,1): left outside, right blue. (2,1): left blue.
  EXPECT_EQ(bm.GetPixel(1, 0), (TColor32{0, 0, 255, 0}));
  EXPECT_EQ(bm.GetPixel(0, 1), (TColor32{255, 0, 0, 0}));
  EXPECT_EQ(bm.GetPixel(2, 1), (TColor32{255, 0, 0, 0}));
  // (1,2): above is blue; (0,2): left outside, right (1,2) already transparent, above transparent.
  EXPECT_EQ(bm.GetPixel(1, 2), (TColor32{255, 0, 0, 0}));
  EXPECT_EQ(bm.GetPixel(0, 2), kClear);
  EXPECT_EQ(bm.GetPixel(0, 0), kRed);
}

TEST(ImageOps, SetAlphaFromBitmapOverCommonArea) {
  TBitmap32 bm = Picture({"###", "###"});
  TBitmap32 src(2, 3);
  src.Fill(TColor32{10, 20, 31, 0});  // (31 + 20 + 10) div 3 = 20
  SetAlphaFromBitmap(bm, src);
  EXPECT_EQ(bm.GetPixel(0, 0).a, 20);
  EXPECT_EQ(bm.GetPixel(1, 1).a, 20);
  EXPECT_EQ(bm.GetPixel(2, 0).a, 255);
  MakeOpaque(bm);
  EXPECT_EQ(bm.GetPixel(0, 0), (TColor32{255, 255, 255, 255}));
}

TEST(ImageOps, ScriptColourSwapsRedAndBlue) {
  EXPECT_EQ(ColorFromScript(0x0000FF), kRed);
  EXPECT_EQ(ColorFromScript(0xFF0000, 7), (TColor32{255, 0, 0, 7}));
}

TEST(ImageOps, StripsCutEqualWidthsAndDropTheRest) {
  TBitmap32 strip(100, 2);
  for (int x = 0; x < 100; ++x) strip.SetPixel(x, 1, TColor32{static_cast<uint8_t>(x), 0, 0, 255});
  const std::vector<TBitmap32> images = SplitStrip(strip, 3);
  ASSERT_EQ(images.size(), 3u);
  for (const TBitmap32& im : images) {
    EXPECT_EQ(im.s_w, 33);
    EXPECT_EQ(im.s_h, 2);
  }
  EXPECT_EQ(images[1].GetPixel(0, 1).b, 33);
  EXPECT_EQ(images[2].GetPixel(32, 1).b, 98);  // column 99 is not used
  EXPECT_EQ(SplitStrip(strip, 0).size(), 1u);
  EXPECT_EQ(SplitStrip(strip, -4)[0].s_w, 100);
}

TEST(ImageOps, CleanUpRemovesThenSmoothsThenRecolours) {
  // Background green at the bottom left; the red pixel sits beside it.
  TBitmap32 bm = Picture({"gr", "gg"});
  CleanUpImage(bm, true, true);
  // Red lost 32 for each of its three transparent neighbours.
  EXPECT_EQ(bm.GetPixel(1, 0), (TColor32{0, 0, 255, 159}));
  // Transparent pixels took the colour of their first visible neighbour.
  EXPECT_EQ(bm.GetPixel(0, 0), (TColor32{0, 0, 255, 0}));
  EXPECT_EQ(bm.GetPixel(1, 1), (TColor32{0, 0, 255, 0}));
  TBitmap32 kept = Picture({"gr", "gg"});
  CleanUpImage(kept, false, false);
  EXPECT_EQ(kept.s_data, Picture({"gr", "gg"}).s_data);
}
