// Routes of paths, positions along them, editing and drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "world/Path_Class.h"

namespace {

// Kind, closed and precision are set before the points are added, so the route rebuilt on each
// AddPoint already uses them.
CPath Make(int kind, bool closed, std::initializer_list<RWayPoint> points, int precision = 4) {
  CPath p;
  p.i_kind = kind;
  p.i_closed = closed;
  p.i_precision = precision;
  for (const RWayPoint& w : points) p.AddPoint(w.x, w.y, w.speed);
  return p;
}

// Compares the count first, so a wrong count stops the test before it indexes past the end.
void ExpectRoute(const CPath& p, std::initializer_list<std::pair<double, double>> expected) {
  ASSERT_EQ(p.IntCount(), static_cast<int>(expected.size()));
  int i = 0;
  for (auto [x, y] : expected) {
    EXPECT_DOUBLE_EQ(p.i_intpoints[i].x, x) << "point " << i;
    EXPECT_DOUBLE_EQ(p.i_intpoints[i].y, y) << "point " << i;
    ++i;
  }
}

const double kDiag = 100 * std::sqrt(2.0);

TEST(PathRoute, StraightOpenAndClosed) {
  CPath closed = Make(0, true, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}});
  // A closed straight route repeats the first point, so its length is 100 + 100 + kDiag, and the
  // last point's l, the length up to it, equals that total.
  ExpectRoute(closed, {{0, 0}, {100, 0}, {100, 100}, {0, 0}});
  EXPECT_NEAR(closed.i_length, 200 + kDiag, 1e-9);
  EXPECT_DOUBLE_EQ(closed.i_intpoints[3].l, closed.i_length);

  CPath open = Make(0, false, {{0, 0, 100}, {100, 0, 50}, {100, 100, 200}});
  ExpectRoute(open, {{0, 0}, {100, 0}, {100, 100}});
  EXPECT_DOUBLE_EQ(open.i_length, 200);
}

TEST(PathRoute, PositionsAndSpeedsAtFractions) {
  CPath closed = Make(0, true, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}});
  CPath open = Make(0, false, {{0, 0, 100}, {100, 0, 50}, {100, 100, 200}});
  // Closed at 0.5 is 100 + kDiag/2 along: past the 100-pixel first leg and kDiag/2 down the
  // second. Open at 0.75 is 150 of 200, halfway up the second leg, where speed is midway between
  // 50 and 200, which is 125. Fractions of -3 and 7 land on the start and the end.
  struct Case {
    const CPath* path;
    double f, x, y, speed;
  } cases[] = {
      {&closed, 0.5, 100, kDiag / 2, 100},
      {&closed, 0.25, (200 + kDiag) / 4, 0, 100},
      {&closed, 0, 0, 0, 100},
      {&closed, 1, 0, 0, 100},
      {&closed, -3, 0, 0, 100},
      {&open, 0.25, 50, 0, 75},
      {&open, 0.5, 100, 0, 50},
      {&open, 0.75, 100, 50, 125},
      {&open, 7, 100, 100, 200},
  };
  for (const Case& c : cases) {
    RPathPosition p = c.path->GetPosition(c.f);
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.f;
    EXPECT_NEAR(p.y, c.y, 1e-9) << c.f;
    EXPECT_NEAR(p.speed, c.speed, 1e-9) << c.f;
  }
}

TEST(PathRoute, DegenerateRoutes) {
  CPath empty;
  RPathPosition p = empty.GetPosition(0.5);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.speed, 100);

  CPath one = Make(1, false, {{7, 8, 30}});
  // On an open smooth path, a single point gives that point twice and a length of 0, yet it keeps
  // its speed.
  ExpectRoute(one, {{7, 8}, {7, 8}});
  EXPECT_EQ(one.i_length, 0);
  EXPECT_EQ(one.GetPosition(0.7).speed, 30);

  CPath two = Make(1, false, {{0, 0, 100}, {100, 0, 100}});
  ExpectRoute(two, {{0, 0}, {100, 0}});
  EXPECT_DOUBLE_EQ(two.i_length, 100);

  // No round adds a point, so there is no first point to close with.
  CPath flat = Make(1, true, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, 0);
  EXPECT_EQ(flat.IntCount(), 0);
  EXPECT_EQ(flat.i_length, 0);
}

TEST(PathRoute, SmoothSubdivision) {
  CPath p1 = Make(1, false, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, 1);
  // Each corner becomes points of a curve from the middle of the leg before it to the middle of
  // the leg after it, pulled by the corner. Halfway along, that is a quarter of (50, 0), half of
  // (100, 0) and a quarter of (100, 50), which is (87.5, 12.5).
  ExpectRoute(p1, {{0, 0}, {87.5, 12.5}, {100, 100}});
  CPath p2 = Make(1, false, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, 2);
  // Precision 2 adds the quarter points; at a quarter the weights are 9/16, 6/16 and 1/16, which
  // gives (71.875, 3.125).
  ExpectRoute(p2, {{0, 0}, {71.875, 3.125}, {87.5, 12.5}, {96.875, 28.125}, {100, 100}});
  EXPECT_NEAR(p2.i_intpoints[1].l, std::hypot(71.875, 3.125), 1e-9);

  // Legs of 4 pixels or less give only the middle point, whatever the precision.
  CPath tight = Make(1, false, {{0, 0, 100}, {4, 0, 50}, {8, 0, 100}}, 8);
  ExpectRoute(tight, {{0, 0}, {4, 0}, {8, 0}});
  // Speeds mix the same way: a quarter of 75, half of 50 and a quarter of 75, where 75 is the
  // speed at each leg's middle.
  EXPECT_DOUBLE_EQ(tight.i_intpoints[1].speed, 62.5);

  // Closed: 15 points per round at precision 4, and the first point again.
  CPath loop = Make(1, true, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, 4);
  ASSERT_EQ(loop.IntCount(), 46);
  EXPECT_DOUBLE_EQ(loop.i_intpoints[45].x, loop.i_intpoints[0].x);
  EXPECT_DOUBLE_EQ(loop.i_intpoints[45].y, loop.i_intpoints[0].y);
}

TEST(PathRoute, StoredPrecisionOutsideRangeStaysBounded) {
  CPath p = Make(1, false, {{0, 0, 100}, {1e300, 0, 100}, {1e300, 1e300, 100}}, 1000000);
  // The precision used is held to 8, so the one corner gives 255 points; a negative precision
  // leaves just the two ends.
  EXPECT_EQ(p.IntCount(), 2 + 255);
  p.i_precision = -5;
  p.PathRebuild();
  EXPECT_EQ(p.IntCount(), 2);
}

TEST(PathEdit, SettersClamp) {
  CPath p;
  // Precision is clamped to the range 0 to 8, and any kind other than 1 becomes 0.
  p.PathSetPrecision(9);
  EXPECT_EQ(p.i_precision, 8);
  p.PathSetPrecision(-1);
  EXPECT_EQ(p.i_precision, 0);
  p.PathSetKind(2);
  EXPECT_EQ(p.i_kind, 0);
  p.PathSetKind(1);
  EXPECT_EQ(p.i_kind, 1);
}

TEST(PathEdit, PointsAndRebuild) {
  CPath p = Make(0, false, {{0, 0, 100}, {10, 0, 100}});
  EXPECT_EQ(p.AddPoint(10, 10, 100), 2);
  p.InsertPoint(1, 5, 5, 40);
  p.InsertPoint(9, 1, 1, 1);   // outside: ignored
  p.ChangePoint(-1, 1, 1, 1);  // outside: ignored
  ASSERT_EQ(p.Count(), 4);
  EXPECT_EQ(p.i_points[1], (RWayPoint{5, 5, 40}));
  EXPECT_EQ(p.IntCount(), 4);
  p.DeletePoint(0);
  EXPECT_EQ(p.i_points[0], (RWayPoint{5, 5, 40}));
  EXPECT_EQ(p.PathGetPoint(3), (RWayPoint{0, 0, 1}));
  // With (5, 5), (10, 0) and (10, 10) left, the length is the diagonal leg plus 10.
  EXPECT_DOUBLE_EQ(p.i_length, std::hypot(5, 5) + 10);
  p.Clear();
  EXPECT_EQ(p.Count(), 0);
  EXPECT_EQ(p.IntCount(), 0);
  EXPECT_EQ(p.i_length, 0);
  EXPECT_FALSE(p.i_closed);  // settings stay
}

TEST(PathEdit, TransformationsAboutTheCentre) {
  CPath p = Make(0, false, {{0, 0, 100}, {100, 0, 100}, {100, 40, 100}});
  auto [cx, cy] = p.Center();
  EXPECT_EQ(cx, 50);
  EXPECT_EQ(cy, 20);

  CPath r = p;
  r.Rotate(90);  // counter-clockwise on a screen whose y points down
  // (0, 0) lies at (-50, -20) from the centre (50, 20); turned 90 degrees it is at (-20, 50),
  // which gives (30, 70).
  EXPECT_NEAR(r.i_points[0].x, 30, 1e-9);
  EXPECT_NEAR(r.i_points[0].y, 70, 1e-9);
  EXPECT_NEAR(r.i_points[1].x, 30, 1e-9);
  EXPECT_NEAR(r.i_points[1].y, -30, 1e-9);
  EXPECT_NEAR(r.GetPosition(1).x, r.i_points[2].x, 1e-9);  // the route follows

  CPath m = p;
  m.Mirror();
  EXPECT_EQ(m.i_points[0].x, 100);
  EXPECT_EQ(m.i_points[2].y, 40);
  CPath f = p;
  f.Flip();
  EXPECT_EQ(f.i_points[0].y, 40);
  EXPECT_EQ(f.i_points[2].y, 0);
  CPath s = p;
  s.Scale(2, 0.5);
  // Scaling works about the centre: x becomes 50 + 2 * (-50) = -50 and y becomes 20 + 0.5 * (-20)
  // = 10.
  EXPECT_EQ(s.i_points[0].x, -50);
  EXPECT_EQ(s.i_points[0].y, 10);
  s.Shift(50, -10);
  EXPECT_EQ(s.i_points[0].x, 0);
  EXPECT_EQ(s.i_points[0].y, 0);

  CPath v = p;
  v.Reverse();
  EXPECT_EQ(v.i_points[0], (RWayPoint{100, 40, 100}));
  // Appending the path to itself doubles it from 3 to 6 points, and a null path changes nothing.
  v.Append(&v);
  EXPECT_EQ(v.Count(), 6);
  v.Append(nullptr);
  EXPECT_EQ(v.Count(), 6);
}

TEST(PathDraw, StripsOfFiveHundredSegments) {
  CPath p = Make(0, false, {{0, 0, 100}, {1000, 0, 100}});
  auto strips = p.DrawStrips(0, 0, true);
  ASSERT_EQ(strips.size(), 1u);
  // 1000 pixels in 250 segments give 251 points in one strip.
  EXPECT_EQ(strips[0].size(), 251u);

  p.ChangePoint(1, 3000, 0, 100);
  strips = p.DrawStrips(0, 0, true);
  ASSERT_EQ(strips.size(), 2u);
  // 750 segments split into a strip of 500 and one of 250, and the second starts on the last point
  // of the first.
  EXPECT_EQ(strips[0].size(), 501u);
  EXPECT_EQ(strips[1].size(), 251u);
  EXPECT_EQ(strips[1].front(), strips[0].back());
  EXPECT_EQ(strips[1].back(), std::make_pair(3000.0, 0.0));

  // Relative: the start lies at the given place.
  CPath q = Make(0, false, {{10, 10, 100}, {50, 10, 100}});
  strips = q.DrawStrips(100, 200, false);
  ASSERT_EQ(strips.size(), 1u);
  EXPECT_EQ(strips[0].front(), std::make_pair(100.0, 200.0));
  // Points are shifted so that the first lands at (100, 200); (50, 10) goes to (140, 200).
  EXPECT_EQ(strips[0].back(), std::make_pair(140.0, 200.0));

  CPath shortp = Make(0, false, {{0, 0, 100}, {1, 0, 100}});
  EXPECT_TRUE(shortp.DrawStrips(0, 0, true).empty());
}

}  // namespace
