// Whole scenes compared with reference pictures. Set QUILLON_UPDATE_REFERENCES=1
// to write the references anew (then look at them before committing).
#include "Device_Fixture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "tests/common/Reference_Image.h"

namespace {
// Size of every scene and of its reference picture, in pixels.
constexpr int W = 128, H = 96;

std::string ReferencePath(const std::string& name) {
  return std::string(QUILLON_SOURCE_DIR) + "/tests/graphics_device/reference/" + name;
}

// Sets the draw size, view-port and an unrotated projection to W by H, clears to a fixed
// background, runs the drawing and captures the whole area to compare with the named reference
// file.
void CheckScene(const std::string& name, const std::function<void()>& draw) {
  Device().SetDrawSize(W, H);
  Device().SetViewport(0, 0, W, H);
  Device().SetProjection(0, 0, W, H, 0);
  ClearTarget(0x402010, 1);
  draw();
  TBitmap32 frame;
  // A failed capture returns from this helper only; gtest still marks the test as failed.
  ASSERT_TRUE(Device().CaptureScreen(0, 0, W, H, frame));
  CompareWithReference(frame, ReferencePath(name), name);
}
}  // namespace

TEST_F(DeviceTest, SpriteSceneMatchesItsReference) {
  // An odd 13 by 9 image: a one-pixel border, a two-tone checker in blue, red rising by 20 per
  // column, and a fully transparent 3 by 3 hole at x 5..7, y 3..5.
  TBitmap32 pic(13, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x) {
      bool border = x == 0 || y == 0 || x == 12 || y == 8;
      bool check = (x + y) % 2 == 0;
      uint8_t a = x >= 5 && x <= 7 && y >= 3 && y <= 5 ? 0 : 255;  // a hole in the middle
      pic.SetPixel(x, y, border ? TColor32{0, 255, 255, 255}
                                : TColor32{static_cast<uint8_t>(check ? 255 : 90), 60, static_cast<uint8_t>(20 * x), a});
    }
  int id = TextureFromBitmap(&pic);
  CheckScene("sprites.png", [&] {
    DrawTexture(id, 2, 2);
    DrawTextureExt(id, 0, 0, 20, 2, 2, 2, 0, 16777215, 1);
    // Origin (6.5, 4.5) is the image centre, so the sprite turns about its middle; angles are
    // given in radians.
    DrawTextureExt(id, 6.5, 4.5, 70, 20, 3, 2, 30 * M_PI / 180, 16777215, 1);
    Device().SetInterpolation(true);
    // Only this sprite is filtered; interpolation is turned off again so the later draws stay
    // point-sampled.
    DrawTextureExt(id, 6.5, 4.5, 105, 20, 2, 2, -45 * M_PI / 180, 0x80FFFF, 0.7);
    Device().SetInterpolation(false);
    DrawTexturePart(id, 3, 2, 6, 5, 2, 30, 3, 3, 0, 16777215, 1);
    DrawTextureGeneral(id, 0, 0, 13, 9, 25, 30, 2, 2, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 1);
    // Tiles only horizontally across the whole scene, starting left of it at x = -5.
    DrawTextureTiled(id, true, false, 0, 0, -5, 60, 1, 1, 0, 0, W, H, 16777215, 0.8);
    // Tiles both ways inside the 60 by 20 region at (60, 75), from a start point inside that
    // region.
    DrawTextureTiled(id, true, true, 4, 4, 100, 80, 1, 1, 60, 75, 60, 20, 0x00FFFF, 1);
  });
}

TEST_F(DeviceTest, ShapeSceneMatchesItsReference) {
  CheckScene("shapes.png", [&] {
    DrawSetColour(0x00FFFF);
    DrawRectangle(2, 2, 20, 12, false);
    DrawRectangle(24, 2, 42, 12, true);
    DrawRectangleColour(46, 2, 64, 12, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, false);
    DrawRoundRect(68, 2, 96, 16, false);
    DrawRoundRectColour(100, 2, 124, 16, 0xFFFFFF, 0x0000FF, true);
    DrawSetColour(0xFF8080);
    DrawCircle(12, 28, 9, false);
    DrawCircleColour(34, 28, 9, 0xFFFFFF, 0xFF0000, false);
    DrawEllipse(48, 20, 72, 36, true);
    DrawTriangle(76, 36, 86, 20, 96, 36, false);
    DrawTriangleColour(100, 36, 110, 20, 120, 36, 0x0000FF, 0x00FF00, 0xFF0000, true);
    DrawSetColour(0xFFFFFF);
    DrawLine(2, 42, 40, 50);
    DrawLineWidthColour(44, 42, 80, 54, 5, 0x0000FF, 0xFFFF00);
    DrawArrow(84, 50, 124, 42, 8);
    DrawSetColour(0xC0C0C0);
    DrawButton(2, 58, 30, 74, true);
    DrawButton(34, 58, 62, 74, false);
    DrawHealthbar(66, 58, 124, 66, 75, 0x404040, 0x0000FF, 0x00FF00, 0, true, true);
    DrawHealthbar(66, 68, 124, 76, 20, 0x404040, 0x0000FF, 0x00FF00, 1, true, false);
    // Blend modes over a bright and a dark strip.
    DrawRectangleColour(0, 80, 127, 95, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF, false);
    const int modes[] = {0, 1, 2, 3};
    // Each mode draws one circle at alpha 0.6, with centres 32 pixels apart, and alpha goes back
    // to 1 before the next circle.
    for (int i = 0; i < 4; ++i) {
      Device().SetBlendMode(modes[i]);
      DrawSetAlpha(0.6);
      DrawCircleColour(16 + 32 * i, 88, 7, 0x20C0FF, 0x2020FF, false);
      DrawSetAlpha(1);
    }
    // Mode 0 is restored so the fan below blends normally.
    Device().SetBlendMode(0);
    PrimitiveBegin(PRIM_TRIANGLEFAN, -1);
    // Vertex colours carry alpha in the top byte, the layout DeviceColour produces: an opaque red
    // centre and two half-transparent corners.
    PrimitiveVertex(8, 78, 0xFFFF0000, 0, 0);
    PrimitiveVertex(2, 78, 0x8000FF00, 0, 0);
    PrimitiveVertex(8, 72, 0x800000FF, 0, 0);
    PrimitiveEnd();
  });
}
