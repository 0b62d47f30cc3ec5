// Linear and potential-field stepping and the routes built from them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/Motion_Potential.h"
#include "tests/script_functions/Call.h"
#include "world/Path_Class.h"

namespace {

struct RBox {
  double l, t, r, b;
};

// A point-sized mover among rectangular obstacles.
class CFakeAgent : public CMotionAgent {
 public:
  double x = 0, y = 0, dir = 0;
  std::vector<RBox> walls;
  double X() const override { return x; }
  double Y() const override { return y; }
  double Direction() const override { return dir; }
  void SetDirection(double d) override { dir = d - std::floor(d / 360) * 360; }
  void MoveTo(double nx, double ny) override {
    x = nx;
    y = ny;
  }
  bool Free(double px, double py) override {
    for (const RBox& w : walls)
      if (px >= w.l && px <= w.r && py >= w.t && py <= w.b) return false;
    return true;
  }
};

// Free only within half a pixel of the origin.
std::vector<RBox> Boxed() {
  return {{-100, -100, 100, -0.5}, {-100, 0.5, 100, 100}, {-100, -100, -0.5, 100}, {0.5, -100, 100, 100}};
}

class Stepping : public ::testing::Test {
 protected:
  void SetUp() override { PotentialSettings() = RPotentialSettings(); }
};

TEST_F(Stepping, LinearStep) {
  CFakeAgent a;
  EXPECT_FALSE(MotionLinearStep(a, 0, 10, 4));
  EXPECT_DOUBLE_EQ(a.y, 4);
  EXPECT_EQ(a.dir, 270);
  EXPECT_TRUE(MotionLinearStep(a, 0, 7, 4));
  EXPECT_DOUBLE_EQ(a.y, 7);
  EXPECT_TRUE(MotionLinearStep(a, 0, 7, 4));  // at the goal

  // The goal within the step but blocked: reached, without moving.
  CFakeAgent b;
  b.walls = {{2, -1, 4, 1}};
  EXPECT_TRUE(MotionLinearStep(b, 3, 0, 4));
  EXPECT_EQ(b.x, 0);
  EXPECT_EQ(b.dir, 0);
}

TEST_F(Stepping, PotentialStepTurnsAsLittleAsItMust) {
  CFakeAgent a;
  a.walls = {{10, -5, 20, 5}};
  EXPECT_FALSE(MotionPotentialStep(a, 100, 0, 4));
  // 0, 10 and 20 degrees off are blocked 12 pixels ahead; -30 is tried before +30.
  EXPECT_DOUBLE_EQ(a.dir, 330);
  EXPECT_NEAR(a.x, 4 * std::cos(M_PI / 6), 1e-9);
  EXPECT_NEAR(a.y, 2, 1e-9);

  // Nothing within the maximum rotation: turn on the spot, or stay.
  CFakeAgent b;
  b.walls = Boxed();
  EXPECT_FALSE(MotionPotentialStep(b, 100, 0, 4));
  EXPECT_EQ(b.dir, 30);
  EXPECT_EQ(b.x, 0);
  PotentialSetSettings(30, 10, 3, false);
  EXPECT_FALSE(MotionPotentialStep(b, 100, 0, 4));
  EXPECT_EQ(b.dir, 30);

  CFakeAgent c;
  c.x = 98;
  EXPECT_TRUE(MotionPotentialStep(c, 100, 0, 4));
  EXPECT_EQ(c.x, 100);
}

TEST_F(Stepping, SettingsBelowOneBecomeOne) {
  Call("mp_potential_settings", {0, 0, 0, 0});
  const RPotentialSettings& s = PotentialSettings();
  EXPECT_EQ(s.p_maxrot, 1);
  EXPECT_EQ(s.p_rotstep, 1);
  EXPECT_EQ(s.p_ahead, 1);
  EXPECT_FALSE(s.p_onspot);
  Call("mp_potential_settings", {45, 5, 2, 0.5});
  EXPECT_EQ(s.p_maxrot, 45);
  EXPECT_TRUE(s.p_onspot);
}

TEST_F(Stepping, LinearPath) {
  CFakeAgent a;
  a.dir = 45;
  CPath path;
  path.i_kind = 1;
  ASSERT_TRUE(MotionLinearPath(a, path, 10, 0, 4));
  std::vector<RWayPoint> expected{{0, 0, 100}, {4, 0, 100}, {8, 0, 100}, {10, 0, 100}};
  EXPECT_EQ(path.i_points, expected);
  EXPECT_EQ(path.i_kind, 0);
  EXPECT_FALSE(path.i_closed);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.dir, 45);

  // Through a wall: the steps stop, the route fails, the agent is back.
  a.walls = {{5, -10, 9, 10}};
  EXPECT_FALSE(MotionLinearPath(a, path, 10, 0, 4));
  expected = {{0, 0, 100}, {4, 0, 100}};
  EXPECT_EQ(path.i_points, expected);
  EXPECT_EQ(a.x, 0);
  EXPECT_FALSE(MotionLinearPath(a, path, 10, 0, 0));
  // Absurdly small steps give up instead of running for hours.
  a.walls.clear();
  EXPECT_FALSE(MotionLinearPath(a, path, 1e9, 0, 1e-3));
}

TEST_F(Stepping, PotentialPath) {
  CFakeAgent a;
  CPath path;
  ASSERT_TRUE(MotionPotentialPath(a, path, 10, 0, 4, 2));
  std::vector<RWayPoint> expected{{0, 0, 100}, {4, 0, 100}, {8, 0, 100}, {10, 0, 100}};
  EXPECT_EQ(path.i_points, expected);

  // Around an obstacle, within the allowed length.
  a.walls = {{20, -5, 24, 5}};
  ASSERT_TRUE(MotionPotentialPath(a, path, 60, 0, 2, 2));
  EXPECT_EQ(path.i_points.back(), (RWayPoint{60, 0, 100}));
  EXPECT_LE(path.i_length, 120);
  EXPECT_EQ(a.x, 0);

  // Not allowed to get that far round.
  EXPECT_FALSE(MotionPotentialPath(a, path, 60, 0, 2, 1));
  EXPECT_FALSE(MotionPotentialPath(a, path, 60, 0, 2, 0.5));

  // Boxed in: the route search ends although the length never grows.
  CFakeAgent boxed;
  boxed.walls = Boxed();
  EXPECT_FALSE(MotionPotentialPath(boxed, path, 60, 0, 2, 2));
  EXPECT_EQ(boxed.x, 0);
  EXPECT_EQ(boxed.dir, 0);
}

}  // namespace
