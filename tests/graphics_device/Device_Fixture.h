/*
 * Base class for device tests. The suite setup creates the shared device once. Each test's SetUp
 * restores viewport, projection, blending, culling, filtering, texture, fog and drawing state,
 * then clears. TearDown removes the textures a test made. Static helpers read the frame into a
 * bitmap, build a test picture and compare colours with a tolerance.
 */
#pragma once
// One offscreen device for the whole test program; every test starts from
// the initial drawing state on a cleared 64 x 64 draw area.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/BM32_Bitmap.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"

class DeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The last argument 0 lets a value already set in the environment win.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("QUILLON_TEST", "1", 0);
    // Created only on the first suite; later suites reuse the same 640 x 480 device.
    if (!Device().Exists()) {
      ASSERT_TRUE(Device().CreateDevice(640, 480, false));
    }
  }

  void SetUp() override {
    ASSERT_TRUE(Device().Exists());
    Device().SetDrawSize(64, 64);
    Device().SetViewport(0, 0, 64, 64);
    Device().SetProjection(0, 0, 64, 64, 0);
    Device().Set3DMode(false, false);
    Device().SetBlendMode(0);
    Device().SetCulling(false);
    Device().SetInterpolation(false);
    Device().SetTextureBlending(true);
    Device().SetTextureRepeat(false);
    Device().SetFog(false, 0, 0, 1);
    ResetDrawState();
    // The clear comes last so it runs under the restored state.
    ClearTarget(0, 1);
  }

  void TearDown() override { ClearTextures(); }

  // Captures the top-left w x h of the screen.
  static TBitmap32 Frame(int w = 64, int h = 64) {
    TBitmap32 b;
    Device().CaptureScreen(0, 0, w, h, b);
    return b;
  }

  static TColor32 Px(const TBitmap32& b, int x, int y) { return b.GetPixel(x, y); }

  // A bitmap whose every pixel has a different colour.
  static TBitmap32 Pattern(int w, int h) {
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        b.SetPixel(x, y, TColor32{static_cast<uint8_t>(40 + y * 7), static_cast<uint8_t>(30 + x * 5),
                                  static_cast<uint8_t>(200 - x - y), 255});
    return b;
  }
};

// Alpha is not compared; each colour channel may differ by up to tol.
inline bool Near(TColor32 a, TColor32 b, int tol = 2) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

inline std::string Show(TColor32 c) {
  return "(r" + std::to_string(c.r) + " g" + std::to_string(c.g) + " b" + std::to_string(c.b) + ")";
}
