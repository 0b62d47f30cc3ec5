// Following a path: starts, speeds, scale and orientation, end actions.
#include <gtest/gtest.h>

#include "world/Path_Follow.h"

namespace {

// The path state and setters of an instance, as following uses them.
struct RMover {
  // Each field mirrors the instance state of the same name that PathFollowAssign and
  // PathFollowAdvance read and write; an i_pathindex of -1 means no path is being followed.
  double i_x = 0, i_y = 0, i_hspeed = 0, i_vspeed = 0, i_speed = 0;
  int i_pathindex = -1;
  double i_pathposition = 0, i_pathpositionprevious = 0, i_pathspeed = 0, i_pathscale = 1, i_pathorientation = 0;
  int i_pathend = 0;
  double i_pathxstart = 0, i_pathystart = 0;
  void SetPosition(double x, double y) {
    i_x = x;
    i_y = y;
  }
  void Sethspeed(double h) { i_hspeed = h; }
  void Setvspeed(double v) { i_vspeed = v; }
  void Setspeed(double s) { i_speed = s; }
};

class Follow : public ::testing::Test {
 protected:
  int line = 0;  // (50, 60) to (150, 60), open
  void SetUp() override {
    PathClearAll();
    line = PathAdd();
    CPath* p = PathGet(line);
    p->PathSetClosed(false);
    p->AddPoint(50, 60, 100);
    p->AddPoint(150, 60, 100);
  }
  // Gives a fresh mover at (x, y), so relative starts can be read off its coordinates.
  RMover At(double x, double y) {
    RMover m;
    m.SetPosition(x, y);
    return m;
  }
};

TEST_F(Follow, EndActions) {
  struct Case {
    int action;
    double speed;
    int steps;
    double x, position;
    int index;  // afterwards
  } cases[] = {
      {PATH_END_STOP, 25, 4, 110, 1, -1},
      {7, 25, 4, 110, 1, -1},                  // unknown: stop
      {PATH_END_STOP, -25, 4, -90, 0, -1},     // stays at the start it reached
      {PATH_END_RESTART, 25, 4, 10, 0, 0},     // open: back to the start
      {PATH_END_CONTINUE, 25, 5, 135, 0.25, 0},
      {PATH_END_CONTINUE, -25, 5, -115, 0.75, 0},
      {PATH_END_REVERSE, 30, 4, 90, 0.8, 0},
  };
  // Continue moves the route on by its length, so the fifth step lands at 0.25, x 135; reverse at
  // 30 overshoots to 1.2 and is reflected to 0.8, x 90.
  for (const Case& c : cases) {
    RMover m = At(10, 10);
    // A relative start puts the path's starting point on the mover, so going forwards x = 10 + 100
    // × position and the fourth step of 25 reaches the end; going backwards the mover starts at
    // position 1.
    PathFollowAssign(m, line, true, c.speed, 1, 0, c.action);
    bool ended = false;
    for (int k = 0; k < c.steps; ++k) {
      bool end = PathFollowAdvance(m);
      // Only the step that reaches the end reports it.
      EXPECT_EQ(end, k == 3) << c.action << " step " << k;
      ended |= end;
    }
    EXPECT_TRUE(ended);
    EXPECT_NEAR(m.i_x, c.x, 1e-9) << c.action;
    EXPECT_EQ(m.i_y, 10);
    EXPECT_NEAR(m.i_pathposition, c.position, 1e-9) << c.action;
    EXPECT_EQ(m.i_pathindex, c.index < 0 ? -1 : line) << c.action;
  }
}

TEST_F(Follow, ReverseTurnsTheSpeedRound) {
  RMover m = At(0, 0);
  PathFollowAssign(m, line, true, 51, 1, 0, PATH_END_REVERSE);
  // Each step is 51 / 100 = 0.51 of the line: 0.51, then 1.02, reflected to 2 − 1.02 = 0.98 with
  // the speed negated; then 0.47 and −0.04, reflected to 0.04.
  PathFollowAdvance(m);
  PathFollowAdvance(m);  // 1.02: overshot by 0.02
  EXPECT_NEAR(m.i_pathposition, 0.98, 1e-9);
  EXPECT_EQ(m.i_pathspeed, -51);
  PathFollowAdvance(m);
  PathFollowAdvance(m);  // -0.04
  EXPECT_NEAR(m.i_pathposition, 0.04, 1e-9);
  EXPECT_EQ(m.i_pathspeed, 51);
}

TEST_F(Follow, MotionFollowsTheRouteWithSpeedZero) {
  RMover m = At(10, 10);
  PathFollowAssign(m, line, true, 25, 1, 0, 0);
  PathFollowAdvance(m);
  EXPECT_EQ(m.i_x, 35);
  EXPECT_EQ(m.i_hspeed, 25);  // the direction of travel, at speed 0
  EXPECT_EQ(m.i_vspeed, 0);
  EXPECT_EQ(m.i_speed, 0);
  EXPECT_EQ(m.i_pathpositionprevious, 0);  // the step keeps that one
}

TEST_F(Follow, AbsoluteStarts) {
  RMover m = At(500, 500);
  // An absolute start moves the mover onto the path's first point, here (50, 60), whatever its own
  // position.
  PathFollowAssign(m, line, false, 25, 1, 0, 0);
  EXPECT_EQ(m.i_x, 50);
  EXPECT_EQ(m.i_y, 60);
  PathFollowAdvance(m);
  EXPECT_EQ(m.i_x, 75);

  // Backwards from the far end: the route stays where it lies.
  RMover b = At(500, 500);
  PathFollowAssign(b, line, false, -25, 1, 0, 0);
  EXPECT_EQ(b.i_x, 150);
  EXPECT_EQ(b.i_pathposition, 1);
  PathFollowAdvance(b);
  EXPECT_EQ(b.i_x, 125);
  EXPECT_EQ(b.i_y, 60);
}

TEST_F(Follow, ScaleAndOrientationKeepThePixelSpeed) {
  RMover m = At(0, 0);
  PathFollowAssign(m, line, true, 25, 2, 90, 0);
  PathFollowAdvance(m);
  // At scale 2 the line is 200 pixels, so 25 pixels a step is 25 / 200 = 0.125 of it; orientation
  // 90 turns the rightward motion upwards.
  EXPECT_NEAR(m.i_pathposition, 0.125, 1e-12);
  EXPECT_NEAR(m.i_x, 0, 1e-9);
  EXPECT_NEAR(m.i_y, -25, 1e-9);  // counter-clockwise: up the screen
}

TEST_F(Follow, PathsThatCannotBeFollowed) {
  RMover m = At(0, 0);
  // A missing id, a one-point path, a negative scale and -1 all leave the mover without a path.
  PathFollowAssign(m, 99, true, 25, 1, 0, 0);
  EXPECT_EQ(m.i_pathindex, -1);
  int flat = PathAdd();
  PathGet(flat)->AddPoint(5, 5, 100);
  PathFollowAssign(m, flat, true, 25, 1, 0, 0);
  EXPECT_EQ(m.i_pathindex, -1);
  PathFollowAssign(m, line, true, 25, -1, 0, 0);
  EXPECT_EQ(m.i_pathindex, -1);
  PathFollowAssign(m, -1, true, 25, 1, 0, 0);
  EXPECT_EQ(m.i_pathindex, -1);

  // Scale 0: no division by zero, no motion.
  PathFollowAssign(m, line, true, 25, 0, 0, 0);
  EXPECT_FALSE(PathFollowAdvance(m));
  EXPECT_EQ(m.i_pathposition, 0);
  // The path deleted underneath.
  PathFollowAssign(m, line, true, 25, 1, 0, 0);
  PathDelete(line);
  EXPECT_FALSE(PathFollowAdvance(m));
}

TEST_F(Follow, SlowsTowardsAPointOfSpeedZero) {
  CPath* p = PathGet(line);
  // The end point's speed 0 slows the mover as it nears it, so 1000 steps at speed 10 pass 0.9 but
  // never reach the end.
  p->ChangePoint(1, 150, 60, 0);
  RMover m = At(0, 0);
  PathFollowAssign(m, line, true, 10, 1, 0, 0);
  for (int k = 0; k < 1000; ++k) EXPECT_FALSE(PathFollowAdvance(m));
  EXPECT_LT(m.i_pathposition, 1);
  EXPECT_GT(m.i_pathposition, 0.9);
}

TEST_F(Follow, RestartOnAClosedPathIsSeamless) {
  CPath* p = PathGet(line);
  p->PathSetClosed(true);  // there and back: 200 pixels
  RMover m = At(0, 0);
  PathFollowAssign(m, line, true, 30, 1, 0, PATH_END_RESTART);
  for (int k = 0; k < 20; ++k) {
    PathFollowAdvance(m);
    // The mover has gone 30 × (k + 1) pixels round the 200-pixel loop; past 100 it is on the way
    // back, so k = 3 gives 120 and x = 200 − 120 = 80.
    double expected = std::fmod(30.0 * (k + 1), 200);
    expected = expected > 100 ? 200 - expected : expected;
    EXPECT_NEAR(m.i_x, expected, 1e-9) << k;
  }
  EXPECT_EQ(m.i_pathindex, line);
}

}  // namespace
