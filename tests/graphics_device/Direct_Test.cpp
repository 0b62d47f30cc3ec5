// A frame drawn straight into the window against the same frame drawn off
// screen and copied: the back buffer read back, what the window shows, and the
// picture kept across presents and across a change of way must not differ by
// one pixel.
#include "Device_Fixture.h"

#include <cmath>
#include <functional>

#include "graphics/Graphics_Window.h"

namespace {
constexpr int W = 96, H = 72;

// Edges on pixel centres, turned sprites, thin shapes, a turned view with its
// own clear, culling, hidden surfaces, destination alpha and a picture drawn
// into a texture first: the places where turning rows over could show.
void Scene(int sprite, int target) {
  ClearTarget(0x204060, 1);
  DrawTexture(sprite, 2.5, 3.5);
  DrawTextureExt(sprite, 3, 2, 30, 12, 2, 1.5, 30 * M_PI / 180, 0xFFFFFF, 1);
  DrawSetColour(0x00FFFF);
  DrawTriangle(50.5, 2.5, 90.5, 10.5, 60.5, 30.5, false);
  DrawLine(2, 40, 40, 47);
  DrawPoint(45, 45);
  DrawRectangle(60, 35, 80, 45, true);
  // Culling keeps only one of two triangles of opposite winding.
  Device().SetCulling(true);
  DrawTriangle(2, 50, 20, 50, 2, 68, false);
  DrawTriangle(22, 50, 22, 68, 40, 50, false);
  Device().SetCulling(false);
  // Colour times destination alpha: the screen's alpha reads as 1.
  Device().SetBlendFactors(BLEND_DESTALPHA, BLEND_ZERO);
  DrawRectangleColour(84, 2, 94, 12, 0x8040C0, 0x8040C0, 0x8040C0, 0x8040C0, false);
  Device().SetBlendMode(0);
  // Hidden surfaces: the nearer triangle wins whatever the order.
  Device().Set3DMode(true, false);
  Device().ApplyRenderSettings();
  Device().ClearDepth();
  SetCurrentDepth(-10);
  DrawTriangleColour(44, 50, 70, 50, 44, 70, 0x0000FF, 0x0000FF, 0x0000FF, false);
  SetCurrentDepth(10);
  DrawTriangleColour(50, 52, 76, 52, 50, 70, 0x00FF00, 0x00FF00, 0x00FF00, false);
  Device().Set3DMode(false, false);
  Device().ApplyRenderSettings();
  SetCurrentDepth(0);
  // A picture drawn into a texture, then onto the screen.
  Device().SetRenderTarget(TextureName(target));
  Device().SetViewport(0, 0, 16, 16);
  Device().SetProjection(0, 0, 16, 16, 0);
  ClearTarget(0xFF00FF, 1);
  DrawTexture(sprite, 4.5, 2.5);
  Device().SetRenderTarget(0);
  // A turned view in a port of its own.
  Device().SetViewport(60, 48, 30, 20);
  Device().SetProjection(0, 0, 30, 20, 25);
  ClearTarget(0x101010, 1);
  DrawTexture(target, 5, 2);
  Device().SetViewport(0, 0, W, H);
  Device().SetProjection(0, 0, W, H, 0);
}

struct RShot {
  bool direct = false;
  TBitmap32 back, shown, kept, moved;
};

class DirectTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // The window shows the draw area 1:1, so a frame may go straight in.
    GameWindow().SetRegionScale(1, false);
    GameWindow().SetRegionSize(W, H, true);
    GameWindow().SetClientRect(100, 100, W, H);
    Device().SetDrawSize(W, H);
    Device().SetViewport(0, 0, W, H);
    Device().SetProjection(0, 0, W, H, 0);
    TBitmap32 pic = Pattern(7, 5);
    pic.SetPixel(3, 2, TColor32{0, 0, 0, 0});
    d_sprite = TextureFromBitmap(&pic);
    d_target = CreateTexture(16, 16, true);
    ASSERT_GE(d_sprite, 0);
    ASSERT_GE(d_target, 0);
  }
  void TearDown() override {
    Device().AllowDirect(true);
    DeviceTest::TearDown();
  }

  RShot Shoot(bool direct) {
    RShot s;
    Device().AllowDirect(direct);
    Device().EndFrame();  // the present that settles the way of the next frame
    s.direct = Device().DrawsDirect();
    Scene(d_sprite, d_target);
    Device().CaptureScreen(0, 0, W, H, s.back);
    Device().EndFrame();
    Device().ReadWindowPixels(s.shown);
    // The back buffer keeps its picture across a present: a second scene
    // drawn without a clear lands on the first.
    DrawSetColour(0xFFFFFF);
    DrawLine(0, 0, W, H);
    Device().EndFrame();
    Device().CaptureScreen(0, 0, W, H, s.kept);
    // Turning to the other way carries the picture along.
    Device().AllowDirect(!direct);
    Device().EndFrame();
    Device().EndFrame();
    Device().CaptureScreen(0, 0, W, H, s.moved);
    return s;
  }

  int d_sprite = -1, d_target = -1;
};

// Straight pictures and shapes must match exactly. Where an edge runs at a
// slant, the rasteriser rounds mirrored coordinates and may give a pixel on
// the edge to the other side: a few such pixels are allowed inside the two
// places that hold turned pictures.
bool Turned(int x, int y) {
  return (x >= 18 && x < 46 && y < 32) || (x >= 60 && y >= 48);
}

void ExpectSame(const TBitmap32& a, const TBitmap32& b, const char* what) {
  ASSERT_EQ(a.s_w, b.s_w) << what;
  ASSERT_EQ(a.s_h, b.s_h) << what;
  int straight = 0, turned = 0;
  for (int y = 0; y < a.s_h; ++y)
    for (int x = 0; x < a.s_w; ++x) {
      if (a.GetPixel(x, y) == b.GetPixel(x, y)) continue;
      int& n = Turned(x, y) ? turned : straight;
      if (++n <= 3 && !Turned(x, y))
        ADD_FAILURE() << what << " differs at " << x << "," << y << ": " << Show(a.GetPixel(x, y))
                      << " against " << Show(b.GetPixel(x, y));
    }
  EXPECT_EQ(straight, 0) << what;
  EXPECT_LE(turned, 8) << what;
}
}  // namespace

TEST_F(DirectTest, DirectFrameEqualsCopiedFrame) {
  RShot copied = Shoot(false);
  RShot direct = Shoot(true);
  ASSERT_FALSE(copied.direct);
  ASSERT_TRUE(direct.direct) << "the offscreen window should take frames directly";
  ExpectSame(direct.back, copied.back, "back buffer");
  ExpectSame(direct.shown, copied.shown, "window");
  ExpectSame(direct.shown, direct.back, "window against back buffer");
  ExpectSame(direct.kept, copied.kept, "picture after a present");
  ExpectSame(direct.moved, direct.kept, "picture moved off screen");
  ExpectSame(copied.moved, copied.kept, "picture moved into the window");
  // The scene is not empty: the line of the second frame crossed it.
  EXPECT_FALSE(direct.kept.GetPixel(0, 0) == direct.back.GetPixel(0, 0));
}

TEST_F(DirectTest, ScaledOrLargerWindowKeepsTheCopy) {
  Device().EndFrame();
  ASSERT_TRUE(Device().DrawsDirect());
  GameWindow().SetClientRect(100, 100, W + 20, H);  // the window colour shows beside the picture
  Device().EndFrame();
  EXPECT_FALSE(Device().DrawsDirect());
  GameWindow().SetClientRect(100, 100, W * 2, H * 2);
  GameWindow().SetRegionScale(2, false);
  Device().EndFrame();
  EXPECT_FALSE(Device().DrawsDirect());
  GameWindow().SetRegionScale(1, false);
  GameWindow().SetClientRect(100, 100, W, H);
  Device().d_overlay = [](int, int) {};  // a dialog over the game
  Device().EndFrame();
  EXPECT_FALSE(Device().DrawsDirect());
  Device().d_overlay = nullptr;
  Device().EndFrame();
  EXPECT_TRUE(Device().DrawsDirect());
}

TEST_F(DirectTest, LargerDrawAreaKeepsThePicture) {
  // The off-screen buffer starts at the first draw size (640 x 480 here) and
  // grows past it with the picture, from either way of drawing.
  for (bool direct : {true, false}) {
    SCOPED_TRACE(direct ? "from the window" : "off screen");
    Device().AllowDirect(direct);
    Device().EndFrame();
    ASSERT_EQ(Device().DrawsDirect(), direct);
    Scene(d_sprite, d_target);
    TBitmap32 before, after;
    Device().CaptureScreen(0, 0, W, H, before);
    int grown = direct ? 700 : 760;
    Device().SetDrawSize(grown, 500);
    Device().CaptureScreen(0, 0, W, H, after);
    ExpectSame(after, before, "picture after the draw area grew");
    TBitmap32 whole;
    ASSERT_TRUE(Device().CaptureScreen(0, 0, grown, 500, whole));
    EXPECT_EQ(whole.s_w, grown);
    Device().SetDrawSize(W, H);
  }
}
