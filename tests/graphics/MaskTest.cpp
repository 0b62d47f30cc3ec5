/*
 * Checks how TMask::Create turns a bitmap, a box mode, a box, a mask kind and an alpha tolerance
 * into a grid of cells and a bounding box, and how ComputeMasks and ComputeBoundingBox combine
 * several images. Boxes are compared as (left, top, right, bottom) with inclusive edges. Cells
 * draws a mask as strings, so each expected shape reads like the picture that made it.
 */
#include "world/Sprite_Mask.h"

#include "GraphicsTestUtil.h"

namespace {

// The mask cells drawn as rows of '#' and '.'.
std::vector<std::string> Cells(const TMask& m) {
  // Every row starts as '.', so only cells that Get reports become '#'. A mask of height 0 gives
  // an empty vector.
  std::vector<std::string> rows(m.i_h, std::string(m.i_w, '.'));
  for (int y = 0; y < m.i_h; ++y)
    for (int x = 0; x < m.i_w; ++x)
      if (m.Get(x, y)) rows[y][x] = '#';
  return rows;
}

// The tolerance defaults to 0, so any pixel that is not fully transparent counts in precise masks.
TMask Make(const TBitmap32& bm, int bbmode, RRect bbox, int kind, int tolerance = 0) {
  TMask m;
  m.Create(bm, bbmode, bbox, kind, tolerance);
  return m;
}

}  // namespace

TEST(Mask, KindsAndBoxModes) {
  // The opaque pixels span x 1..3 and y 1..2, which gives the automatic box {1, 1, 3, 2} expected
  // below.
  const TBitmap32 bm = Picture({"......", ".##...", ".#.#..", "......", "......"});
  struct Case {
    const char* name;
    int bbmode;
    RRect bbox;
    int kind;
    RRect expect_box;
    std::vector<std::string> expect;
  };
  // A manual box is clipped to the 6 x 5 image: {2, 0, 9, 9} becomes {2, 0, 5, 4} and {-3, 3, 1,
  // 9} becomes {0, 3, 1, 4}. Precise cells left of x 2 are dropped.
  const std::vector<Case> cases = {
      {"precise, automatic", kBoxAutomatic, {}, kMaskPrecise, {1, 1, 3, 2},
       {"......", ".##...", ".#.#..", "......", "......"}},
      {"rectangle, automatic", kBoxAutomatic, {}, kMaskRectangle, {1, 1, 3, 2},
       {"......", ".###..", ".###..", "......", "......"}},
      {"rectangle, full image", kBoxFullImage, {}, kMaskRectangle, {0, 0, 5, 4},
       {"######", "######", "######", "######", "######"}},
      {"precise, manual box cuts cells", kBoxManual, {2, 0, 9, 9}, kMaskPrecise, {2, 0, 5, 4},
       {"......", "..#...", "...#..", "......", "......"}},
      {"any other mode is manual", 7, {-3, 3, 1, 9}, kMaskRectangle, {0, 3, 1, 4},
       {"......", "......", "......", "##....", "##...."}},
      {"diamond over the full image", kBoxFullImage, {}, kMaskDiamond, {0, 0, 5, 4},
       {"..##..", ".####.", "######", ".####.", "..##.."}},
      {"unknown kind sets nothing", kBoxFullImage, {}, 9, {0, 0, 5, 4},
       {"......", "......", "......", "......", "......"}},
  };
  for (const Case& c : cases) {
    const TMask m = Make(bm, c.bbmode, c.bbox, c.kind);
    // The mask always spans the whole image width, whatever box was chosen.
    EXPECT_EQ(m.i_w, 6) << c.name;
    EXPECT_EQ(m.i_bbox, c.expect_box) << c.name;
    EXPECT_EQ(Cells(m), c.expect) << c.name;
  }
}

TEST(Mask, EllipseUsesCentreAndHalfPixelRadii) {
  // Box (0, 0, 9, 9): centre 4.5, radii 5. (0, 4) gives 0.82 and is in; (0, 0) gives 1.62.
  const TMask m = Make(TBitmap32(10, 10), kBoxFullImage, {}, kMaskEllipse);
  // (4, 0) below gives (0.5/5)² + (4.5/5)² = 0.82 and is in. (9, 9) gives 0.81 + 0.81 = 1.62 and
  // is out.
  EXPECT_TRUE(m.Get(0, 4));
  EXPECT_FALSE(m.Get(0, 0));
  EXPECT_TRUE(m.Get(4, 0));
  EXPECT_FALSE(m.Get(9, 9));
  EXPECT_TRUE(m.Get(5, 5));
}

TEST(Mask, PreciseToleranceAndEmptyImages) {
  TBitmap32 bm(3, 1);
  bm.SetPixel(0, 0, TColor32{0, 0, 0, 100});
  bm.SetPixel(2, 0, TColor32{0, 0, 0, 101});
  // With tolerance 100, alpha 100 is left out and alpha 101 is kept, so a pixel counts only when
  // its alpha is above the tolerance.
  const TMask m = Make(bm, kBoxAutomatic, {}, kMaskPrecise, 100);
  EXPECT_EQ(Cells(m), (std::vector<std::string>{"..#"}));
  EXPECT_EQ(m.i_bbox, (RRect{2, 0, 2, 0}));

  // A fully transparent image: inverted box, no cells.
  const TMask none = Make(TBitmap32(4, 3), kBoxAutomatic, {}, kMaskPrecise);
  // With no pixel found, the box keeps its starting corners (w-1, h-1, 0, 0), so left is greater
  // than right.
  EXPECT_EQ(none.i_bbox, (RRect{3, 2, 0, 0}));
  EXPECT_EQ(Cells(none), (std::vector<std::string>{"....", "....", "...."}));
  // The same automatic box gives an empty ellipse too.
  EXPECT_EQ(Cells(Make(TBitmap32(4, 3), kBoxAutomatic, {}, kMaskEllipse)),
            (std::vector<std::string>{"....", "....", "...."}));

  // An empty bitmap gives a zero-width mask and a default box.
  const TMask nothing = Make(TBitmap32(), kBoxFullImage, {}, kMaskRectangle);
  EXPECT_EQ(nothing.i_w, 0);
  EXPECT_EQ(nothing.i_bbox, RRect{});
}

TEST(Mask, SharedMasksMergeImages) {
  const std::vector<TBitmap32> images = {Picture({"#....", ".....", "....."}),
                                         Picture({".....", ".....", "...#."})};
  // Precise: the union of the cells.
  std::vector<TMask> shared = ComputeMasks(images, false, kBoxAutomatic, {}, kMaskPrecise, 0);
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(Cells(shared[0]), (std::vector<std::string>{"#....", ".....", "...#."}));
  // The shared box is the union of (0, 0) and (3, 2).
  EXPECT_EQ(shared[0].i_bbox, (RRect{0, 0, 3, 2}));
  EXPECT_EQ(ComputeBoundingBox(shared, false), (RRect{0, 0, 3, 2}));

  // Rectangle and diamond: one shape over the union of the boxes.
  shared = ComputeMasks(images, false, kBoxAutomatic, {}, kMaskRectangle, 0);
  EXPECT_EQ(Cells(shared[0]), (std::vector<std::string>{"####.", "####.", "####."}));
  shared = ComputeMasks(images, false, kBoxAutomatic, {}, kMaskDiamond, 0);
  // The diamond fills the 4 x 3 union box: the full middle row and half-width rows above and below
  // it.
  EXPECT_EQ(Cells(shared[0]), (std::vector<std::string>{".##..", "####.", ".##.."}));

  // Separate masks keep their own cells; the sprite box is the union.
  const std::vector<TMask> sep = ComputeMasks(images, true, kBoxAutomatic, {}, kMaskPrecise, 0);
  ASSERT_EQ(sep.size(), 2u);
  EXPECT_EQ(sep[0].i_bbox, (RRect{0, 0, 0, 0}));
  EXPECT_EQ(sep[1].i_bbox, (RRect{3, 2, 3, 2}));
  EXPECT_EQ(ComputeBoundingBox(sep, true), (RRect{0, 0, 3, 2}));

  // No images give no masks, and the bounding box of no masks is a default RRect.
  EXPECT_TRUE(ComputeMasks({}, true, kBoxAutomatic, {}, kMaskPrecise, 0).empty());
  EXPECT_EQ(ComputeBoundingBox({}, true), RRect{});
}

TEST(Mask, SeparateMasksOfEmptyImagesGiveTheInvertedSpriteBox) {
  const std::vector<TBitmap32> images = {TBitmap32(8, 6), TBitmap32(8, 6)};
  const std::vector<TMask> sep = ComputeMasks(images, true, kBoxAutomatic, {}, kMaskPrecise, 0);
  // Taking the smallest left and top and the largest right and bottom of two inverted {7, 5, 0, 0}
  // boxes leaves the same inverted box.
  EXPECT_EQ(ComputeBoundingBox(sep, true), (RRect{7, 5, 0, 0}));
}
