#include "data/BM32_Bitmap.h"

#include "GraphicsTestUtil.h"

TEST(Bitmap, ResizeKeepsSizeForNonPositiveOrSameSides) {
  TBitmap32 bm = Picture({"rg", "b#"});
  const TBitmap32 before = bm;
  bm.Resize(0, 5);
  bm.Resize(3, -1);
  bm.Resize(2, 2);
  EXPECT_EQ(bm.s_data, before.s_data);
  bm.Resize(3, 1, kGreen);
  ASSERT_EQ(bm.s_w, 3);
  ASSERT_EQ(bm.s_h, 1);
  for (TColor32 c : bm.s_data) EXPECT_EQ(c, kGreen);
  bm.Resize(3, 1, kBlue);  // same size still fills
  EXPECT_EQ(bm.GetPixel(2, 0), kBlue);
}

TEST(Bitmap, StretchNearestTurnsTransparentPixelsBlack) {
  TBitmap32 bm(2, 1);
  bm.SetPixel(0, 0, kRed);
  bm.SetPixel(1, 0, TColor32{9, 9, 9, 0});
  bm.Stretch(4, 1, 1);
  ASSERT_EQ(bm.s_w, 4);
  EXPECT_EQ(bm.GetPixel(0, 0), kRed);
  EXPECT_EQ(bm.GetPixel(1, 0), kRed);
  EXPECT_EQ(bm.GetPixel(2, 0), kClear);
  EXPECT_EQ(bm.GetPixel(3, 0), kClear);
}

TEST(Bitmap, StretchHalvesAndAveragesWithQuality) {
  // 4 x 4 of 2 x 2 blocks; halving with quality 1 picks each block's top-left.
  TBitmap32 bm = Picture({"rrgg", "rrgg", "bb..", "bb.."});
  TBitmap32 nearest = bm;
  nearest.Stretch(2, 2, 1);
  EXPECT_EQ(nearest.GetPixel(0, 0), kRed);
  EXPECT_EQ(nearest.GetPixel(1, 0), kGreen);
  EXPECT_EQ(nearest.GetPixel(0, 1), kBlue);
  EXPECT_EQ(nearest.GetPixel(1, 1), kClear);

  // Quality 2 averages a 2 x 2 sample grid; transparent samples count as zero.
  TBitmap32 mixed = Picture({"r.", "rr"});
  mixed.Stretch(1, 1, 2);
  EXPECT_EQ(mixed.GetPixel(0, 0), (TColor32{0, 0, 191, 191}));  // round(3 * 255 / 4)

  TBitmap32 quality0 = bm;
  quality0.Stretch(2, 2, 0);  // counts as 1
  EXPECT_EQ(quality0.s_data, nearest.s_data);
}

TEST(Bitmap, AssignCopiesAndEmptySourceClears) {
  TBitmap32 a = Picture({"rg"});
  TBitmap32 b;
  b.Assign(a);
  EXPECT_EQ(b.s_w, 2);
  EXPECT_EQ(b.s_data, a.s_data);
  b.Assign(TBitmap32{});
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_TRUE(b.s_data.empty());
}

TEST(Bitmap, DrawAndDrawPartClipToBothBitmaps) {
  const TBitmap32 src = Picture({"rg", "b#"});
  struct Case {
    int x, y, xo, yo, wo, ho;
    std::vector<std::string> expect;  // 3 x 3 destination after the copy
  };
  const Case cases[] = {
      {0, 0, 0, 0, 2, 2, {"rg.", "b#.", "..."}},
      {2, 2, 0, 0, 2, 2, {"...", "...", "..r"}},    // clipped at the far edges
      {-1, -1, 0, 0, 2, 2, {"#..", "...", "..."}},  // clipped at the near edges
      {1, 1, 1, 0, 1, 2, {"...", ".g.", ".#."}},    // one column of the source
      {1, 1, -1, -1, 3, 3, {"...", "...", "..r"}},  // negative corner moves the target too
      {0, 0, 1, 1, 5, 5, {"#..", "...", "..."}},    // part larger than the source
      {0, 0, 0, 0, 0, 2, {"...", "...", "..."}},    // empty part
  };
  for (const Case& c : cases) {
    TBitmap32 dst(3, 3);
    dst.DrawPart(c.x, c.y, src, c.xo, c.yo, c.wo, c.ho);
    const TBitmap32 want = Picture({c.expect[0], c.expect[1], c.expect[2]});
    EXPECT_EQ(dst.s_data, want.s_data) << "case at " << c.x << "," << c.y << " from " << c.xo
                                       << "," << c.yo;
  }
  TBitmap32 self = Picture({"rgb"});
  self.DrawPart(1, 0, self, 0, 0, 2, 1);  // overlapping copy within one bitmap
  EXPECT_EQ(self.s_data, Picture({"rrg"}).s_data);

  TBitmap32 dst(3, 3);
  dst.Draw(1, 0, src);
  EXPECT_EQ(dst.s_data, Picture({".rg", ".b#", "..."}).s_data);
  dst.Fill(kBlue);
  EXPECT_EQ(dst.GetPixel(2, 2), kBlue);
}

TEST(Bitmap, PixelAccessOutsideReadsZeroAndIgnoresWrites) {
  TBitmap32 bm = Picture({"#"});
  bm.SetPixel(1, 0, kRed);
  bm.SetPixel(-1, 0, kRed);
  EXPECT_EQ(bm.GetPixel(1, 0), kClear);
  EXPECT_EQ(bm.GetPixel(0, -1), kClear);
  EXPECT_EQ(bm.s_data.size(), 1u);
}

TEST(Bitmap, BoundingBoxOfAlphaAboveTolerance) {
  EXPECT_EQ(TBitmap32(16, 16).BoundingBox(0), (RRect{15, 15, 0, 0}));
  TBitmap32 bm(6, 5);
  bm.SetPixel(1, 3, TColor32{0, 0, 0, 10});
  bm.SetPixel(4, 1, TColor32{0, 0, 0, 200});
  EXPECT_EQ(bm.BoundingBox(0), (RRect{1, 1, 4, 3}));
  EXPECT_EQ(bm.BoundingBox(10), (RRect{4, 1, 4, 1}));  // alpha must be above the tolerance
  EXPECT_EQ(bm.BoundingBox(255), (RRect{5, 4, 0, 0}));
}
