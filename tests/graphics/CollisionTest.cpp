#include "world/Sprite_Collision.h"

#include "GraphicsTestUtil.h"

namespace {

TMask Precise(const TBitmap32& bm) {
  TMask m;
  m.Create(bm, kBoxAutomatic, {}, kMaskPrecise, 0);
  return m;
}

RMaskPlace At(int x, int y, int xorig = 0, int yorig = 0, double sx = 1, double sy = 1,
              double angle = 0) {
  return RMaskPlace{x, y, xorig, yorig, sx, sy, angle};
}

// A 3 x 3 mask with cells only on its right column, and one only on its left.
const TBitmap32 kRightColumn = Picture({"..#", "..#", "..#"});
const TBitmap32 kLeftColumn = Picture({"#..", "#..", "#.."});

}  // namespace

TEST(Collision, ImageIndicesWrap) {
  EXPECT_EQ(WrapImageIndex(9, 4), 1);
  EXPECT_EQ(WrapImageIndex(-3, 4), 1);
  EXPECT_EQ(WrapImageIndex(-1, 3), 2);
  EXPECT_EQ(WrapImageIndex(5, 0), 0);
  const std::vector<TMask> masks(3);
  EXPECT_EQ(MaskForImage(masks, true, 4), &masks[1]);
  EXPECT_EQ(MaskForImage(masks, false, 4), &masks[0]);
  EXPECT_EQ(MaskForImage({}, true, 0), nullptr);
}

TEST(Collision, PointMappingWithOriginScaleAndRotation) {
  const TMask m = Precise(Picture({".....", ".....", "..##.", ".....", "....."}));  // cells (2,2), (3,2)
  struct Case {
    RMaskPlace place;
    int px, py;
    bool hit;
  };
  const Case cases[] = {
      {At(100, 50, 2, 2), 100, 50, true},
      {At(100, 50, 2, 2), 101, 50, true},
      {At(100, 50, 2, 2), 102, 50, false},
      {At(100, 50, 2, 2), 99, 50, false},
      // Turned 90 degrees counter-clockwise: the cell right of the origin appears above it.
      {At(100, 50, 2, 2, 1, 1, 90), 100, 49, true},
      {At(100, 50, 2, 2, 1, 1, 90), 101, 50, false},
      {At(100, 50, 2, 2, 1, 1, 180), 99, 50, true},
      {At(100, 50, 2, 2, 1, 1, 180), 101, 50, false},
      {At(100, 50, 2, 2, 1, 1, -90), 100, 51, true},
      {At(100, 50, 2, 2, 1, 1, 450), 100, 49, true},
      // Doubled: each cell covers two room pixels each way.
      {At(100, 50, 2, 2, 2, 2), 103, 51, true},
      {At(100, 50, 2, 2, 2, 2), 104, 50, false},
      {At(100, 50, 2, 2, 2, 2), 100, 49, false},
      // Mirrored horizontally: the extra cell goes to the left.
      {At(100, 50, 2, 2, -1, 1), 99, 50, true},
      {At(100, 50, 2, 2, -1, 1), 101, 50, false},
      {At(100, 50, 2, 2, 0, 1), 100, 50, false},  // no width, no hit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CollisionPoint(m, c.place, c.px, c.py), c.hit)
        << "angle " << c.place.angle << " scale " << c.place.scalex << " at " << c.px << "," << c.py;
  }
  // Cell (xo + 1, yo) seen through an angle of 90: room pixel (x, y - 1).
  EXPECT_TRUE(MaskHitsPixel(m, At(0, 0, 2, 2, 1, 1, 90), 0, -1));
}

TEST(Collision, MasksWhoseBoxesOverlapButCellsDoNot) {
  const TMask left = Precise(kLeftColumn), right = Precise(kRightColumn);
  const RRect box{10, 10, 12, 12};
  // Same place: the first has cells at x 12, the second at x 10.
  EXPECT_FALSE(CollisionMask(right, box, At(10, 10), left, box, At(10, 10)));
  // Shift the second by 2 so its column lands on x 12.
  EXPECT_TRUE(CollisionMask(right, box, At(10, 10), left, RRect{12, 10, 14, 12}, At(12, 10)));
  // Turning the first by 180 degrees about its centre moves its column to x 10.
  EXPECT_TRUE(CollisionMask(right, box, At(11, 11, 1, 1, 1, 1, 180), left, box, At(10, 10)));
  // An empty mask collides with nothing.
  const TMask empty = Precise(TBitmap32(3, 3));
  EXPECT_FALSE(CollisionMask(empty, box, At(10, 10), left, box, At(10, 10)));
  EXPECT_FALSE(CollisionMask(TMask{}, box, At(10, 10), left, box, At(10, 10)));
}

TEST(Collision, RectangleEllipseAndLine) {
  const TMask m = Precise(Picture({"#.........", "..........", "..........", "..........",
                                   "..........", "..........", "..........", "..........",
                                   "..........", ".........#"}));
  const RRect box{0, 0, 9, 9};
  const RMaskPlace p = At(0, 0);
  EXPECT_TRUE(CollisionRectangle(m, box, p, RRect{0, 0, 0, 0}));
  EXPECT_FALSE(CollisionRectangle(m, box, p, RRect{1, 0, 8, 9}));
  EXPECT_FALSE(CollisionRectangle(m, RRect{1, 1, 9, 8}, p, RRect{0, 0, 9, 9}));  // box limits the walk
  // Corners lie outside an inscribed ellipse; the centre is inside.
  EXPECT_FALSE(CollisionEllipse(m, box, p, RRect{0, 0, 9, 9}));
  EXPECT_TRUE(CollisionEllipse(m, box, p, RRect{-1, -1, 1, 1}));
  EXPECT_TRUE(CollisionEllipse(m, box, p, RRect{9, 0, 9, 9}));  // flat: the segment

  // Lines: sampled along the longer axis at exact positions.
  EXPECT_TRUE(CollisionLine(m, box, p, 0, 0, 10, 3));
  EXPECT_TRUE(CollisionLine(m, box, p, 0, 9, 9, 9));    // horizontal through (9, 9)
  EXPECT_FALSE(CollisionLine(m, box, p, 1, 5, 9, 5));
  EXPECT_TRUE(CollisionLine(m, box, p, 9, 9, 3, 0));    // end points in either order
  EXPECT_FALSE(CollisionLine(m, box, p, 1, 0, 10, 8));  // passes beside both cells
}

TEST(Collision, LineSamplesOncePerPixelOfTheLongerAxis) {
  // A mask of one full row (y 0..9 at x 0..10) counts which samples hit.
  auto hits = [](int xl, int yl, int xr, int yr) {
    int count = 0;
    for (int cx = 0; cx <= 12; ++cx)
      for (int cy = 0; cy <= 12; ++cy) {
        TBitmap32 one(13, 13);
        one.SetPixel(cx, cy, kRed);
        TMask m;
        m.Create(one, kBoxFullImage, {}, kMaskPrecise, 0);
        count += CollisionLine(m, RRect{0, 0, 12, 12}, At(0, 0), xl, yl, xr, yr);
      }
    return count;
  };
  EXPECT_EQ(hits(0, 0, 10, 3), 11);
  EXPECT_EQ(hits(0, 0, 3, 10), 11);
}

TEST(Collision, HugeBoxesDoNotOverflow) {
  const TMask m = Precise(Picture({"#"}));
  const RRect all{INT32_MAX - 1, 0, INT32_MAX, 0};
  EXPECT_FALSE(CollisionRectangle(m, all, At(0, 0), all));
  EXPECT_FALSE(CollisionLine(m, all, At(0, 0), INT32_MAX - 2, 0, INT32_MAX, 1));
}
