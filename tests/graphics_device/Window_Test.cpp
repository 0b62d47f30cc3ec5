// The region's scale modes, mouse mapping through the view-port table, and
// the window geometry rules.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/Graphics_Display.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Window.h"

TEST(RegionTest, DestinationRectangleForEachScaleMode) {
  struct Case { int cw, ch, W, H; double scale; RDestRect want; };
  const Case cases[] = {
      {640, 400, 320, 240, 0, {0, 0, 640, 400}},        // stretch
      {640, 400, 320, 240, -1, {53, 0, 533, 400}},      // keep aspect: factor 5/3
      {640, 480, 320, 240, 2, {0, 0, 640, 480}},        // fixed
      {700, 500, 320, 240, 1, {190, 130, 320, 240}},    // fixed, centred
      {100, 100, 320, 240, 2, {-270, -190, 640, 480}},  // larger than the window: division toward zero
      {641, 481, 320, 240, 2, {0, 0, 640, 480}},
      {5, 5, 3, 3, 0.5, {1, 1, 2, 2}},                  // 1.5 rounds to even
  };
  for (const Case& c : cases) {
    RDestRect got = DestRectFor(c.cw, c.ch, c.W, c.H, c.scale);
    EXPECT_EQ(got, c.want) << c.cw << "x" << c.ch << " scale " << c.scale << " got " << got.left << ","
                           << got.top << " " << got.width << "x" << got.height;
  }
}

TEST(RegionTest, MousePositionsMapBetweenClientAndRegion) {
  int rx, ry;
  ClientToRegion(0, 0, 640, 400, 320, 240, 0, rx, ry);
  EXPECT_EQ(rx, 0);
  EXPECT_EQ(ry, 0);
  ClientToRegion(640, 400, 640, 400, 320, 240, 0, rx, ry);
  EXPECT_EQ(rx, 320);
  EXPECT_EQ(ry, 240);
  // At the client origin with keep-aspect: (-offx / a, -offy / a) = (-53 x 0.6, 0).
  ClientToRegion(0, 0, 640, 400, 320, 240, -1, rx, ry);
  EXPECT_EQ(rx, -32);
  EXPECT_EQ(ry, 0);
  ClientToRegion(0, 0, 0, 0, 320, 240, -1, rx, ry);  // no room at all: factor 0
  EXPECT_EQ(rx, 0);
  EXPECT_EQ(ry, 0);
  // Region points go to the client and back unchanged.
  for (double scale : {0.0, -1.0, 2.0, 1.5})
    for (auto [px, py] : {std::pair{0, 0}, {17, 33}, {319, 239}}) {
      int cx, cy;
      RegionToClient(px, py, 640, 400, 320, 240, scale, cx, cy);
      ClientToRegion(cx, cy, 640, 400, 320, 240, scale, rx, ry);
      EXPECT_NEAR(rx, px, 1) << scale;
      EXPECT_NEAR(ry, py, 1) << scale;
    }
}

TEST(RegionTest, ViewPortsMapRegionAndRoomBothWays) {
  RViewPort p;
  p.set = true;
  p.xview = 100; p.yview = 50; p.wview = 200; p.hview = 100;
  p.xport = 10; p.yport = 20; p.wport = 100; p.hport = 50;
  double x, y, rx, ry;
  ASSERT_TRUE(PortRegionToRoom(p, 60, 45, x, y));
  EXPECT_DOUBLE_EQ(x, 200);
  EXPECT_DOUBLE_EQ(y, 100);
  // Tiny angles count as none.
  p.angle = 0.005;
  PortRegionToRoom(p, 60, 45, x, y);
  EXPECT_DOUBLE_EQ(x, 200);
  // A turned view maps back onto itself.
  p.angle = 30;
  for (auto [qx, qy] : {std::pair{10.0, 20.0}, {70.0, 33.0}, {110.0, 70.0}}) {
    ASSERT_TRUE(PortRegionToRoom(p, qx, qy, x, y));
    ASSERT_TRUE(PortRoomToRegion(p, x, y, rx, ry));
    EXPECT_NEAR(rx, qx, 1e-9);
    EXPECT_NEAR(ry, qy, 1e-9);
  }
  // The port centre stays the view centre whatever the angle.
  PortRegionToRoom(p, 60, 45, x, y);
  EXPECT_NEAR(x, 200, 1e-9);
  EXPECT_NEAR(y, 100, 1e-9);
  RViewPort flat = p;
  flat.wport = 0;
  EXPECT_FALSE(PortRegionToRoom(flat, 1, 2, x, y));
  flat = p;
  flat.set = false;
  EXPECT_FALSE(PortRoomToRegion(flat, 1, 2, x, y));
}

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("QUILLON_TEST", "1", 0);
    ASSERT_TRUE(GameWindow().AttachWindow());
  }
  void SetUp() override {
    CGraphicsWindow& w = GameWindow();
    w.SetFullscreen(false);
    w.ClearViewPorts();
    w.SetRegionScale(1, false);
    w.SetRegionSize(100, 100, true);
    w.SetClientRect(200, 150, 100, 100);
  }
};

TEST_F(WindowTest, ViewsMouseFollowsTheHighestViewContainingIt) {
  CGraphicsWindow& w = GameWindow();
  RViewPort low;
  low.wview = 100; low.hview = 100; low.wport = 100; low.hport = 100;
  RViewPort high = low;
  high.xview = 500; high.yview = 500; high.wview = 50; high.hview = 50;
  high.xport = 50; high.yport = 50; high.wport = 50; high.hport = 50;
  w.RegisterViewPort(0, low);
  w.RegisterViewPort(3, high);
  w.RegisterViewPort(32, high);  // ignored
  EXPECT_EQ(w.ViewPortCount(), 2);
  struct Case { int cx, cy; double x, y; };
  const Case cases[] = {
      {60, 60, 510, 510},   // both ports cover it: the higher view wins
      {10, 10, 10, 10},     // only the low one
      {150, 150, 150, 150}, // none: the mapping through the lowest set view
  };
  for (const Case& c : cases) {
    CursorSetGlobal(200 + c.cx, 150 + c.cy);
    double x, y;
    w.ViewsMouse(x, y);
    EXPECT_EQ(x, c.x) << c.cx;
    EXPECT_EQ(y, c.y) << c.cy;
  }
  // Setting the mouse through a view puts the cursor where that view shows the point.
  w.ViewMouseSet(3, 520, 530);
  int sx, sy;
  CursorGetGlobal(sx, sy);
  EXPECT_EQ(sx, 200 + 70);
  EXPECT_EQ(sy, 150 + 80);
  w.ViewsMouseSet(40, 30);  // through the lowest set view
  CursorGetGlobal(sx, sy);
  EXPECT_EQ(sx, 240);
  EXPECT_EQ(sy, 180);
  w.ClearViewPort(0);
  w.ClearViewPort(0);
  EXPECT_EQ(w.ViewPortCount(), 1);
}

TEST_F(WindowTest, FixedScaleKeepsTheWindowLargeEnough) {
  CGraphicsWindow& w = GameWindow();
  w.SetRegionSize(320, 240, true);
  w.SetRegionScale(2, true);
  w.SetClientSize(100, 100);
  int x, y, cw, ch;
  w.CurrentClient(x, y, cw, ch);
  EXPECT_EQ(cw, 640);
  EXPECT_EQ(ch, 480);
  // Without adapting, a larger window is left as it is.
  w.SetClientSize(800, 600);
  w.SetRegionScale(1, false);
  w.CurrentClient(x, y, cw, ch);
  EXPECT_EQ(cw, 800);
  EXPECT_EQ(ch, 600);
}

TEST_F(WindowTest, StyleChangesKeepTheClientAreaInPlace) {
  CGraphicsWindow& w = GameWindow();
  w.SetClientRect(123, 77, 300, 200);
  w.SetShowBorder(false);
  int x, y, cw, ch;
  w.CurrentClient(x, y, cw, ch);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 77);
  EXPECT_EQ(cw, 300);
  w.SetShowBorder(true);
  w.SetFullscreen(true);
  w.CurrentClient(x, y, cw, ch);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(cw, DisplayWidth());
  EXPECT_EQ(ch, DisplayHeight());
  w.SetFullscreen(false);
  w.CurrentClient(x, y, cw, ch);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 77);
  EXPECT_EQ(ch, 200);
  w.Centre();
  w.CurrentClient(x, y, cw, ch);
  EXPECT_EQ(x, (DisplayWidth() - 300) / 2);
}
