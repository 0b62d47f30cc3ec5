#pragma once
// One offscreen device for the whole test program; every test starts in 2D
// with no lights, an identity world and no models, on a cleared 96 x 64 draw
// area. Script functions are called by name, as the interpreter calls them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "data/BM32_Bitmap.h"
#include "data/Data_Text.h"
#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_3D_Model.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Function.h"

inline RValue S(const std::string& text) { return RValue(U16(text.c_str())); }

inline RValue Call(const char* name, std::initializer_list<RValue> args) {
  int index = FunctionFindBuiltin(U16(name));
  EXPECT_GE(index, 0) << name;
  if (index < 0) return RValue();
  const RFunction& f = FunctionTable()[index];
  EXPECT_TRUE(f.f_argnumb < 0 || f.f_argnumb == static_cast<int>(args.size())) << name;
  RValue slots[MAX_ARGUMENTS];
  int argc = 0;
  for (const RValue& a : args) slots[argc++] = a;
  RValue result;
  f.f_routine(nullptr, nullptr, argc, slots, result);
  return result;
}

inline double CallReal(const char* name, std::initializer_list<RValue> args) { return Call(name, args).val; }

class D3DTest : public ::testing::Test {
 public:
  static constexpr int W = 96, H = 64;

 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("QUILLON_TEST", "1", 0);
    if (!Device().Exists()) {
      ASSERT_TRUE(Device().CreateDevice(640, 480, false));
    }
    CodeInitialize();
  }

  void SetUp() override {
    ASSERT_TRUE(Device().Exists());
    D3DReset();
    ModelDestroyAll();
    Device().SetDrawSize(W, H);
    Device().SetViewport(0, 0, W, H);
    Device().SetProjection(0, 0, W, H, 0);
    Device().SetBlendMode(0);
    Device().SetCulling(false);
    Device().SetLighting(false);
    Device().SetSmoothShading(true);
    Device().SetHiddenSurface(true);
    Device().SetInterpolation(false);
    Device().SetTextureBlending(true);
    Device().SetTextureRepeat(false);
    Device().SetFog(false, 0, 0, 1);
    ResetDrawState();
    ClearTarget(0x402010, 1);
  }

  void TearDown() override {
    D3DReset();
    ModelDestroyAll();
    ClearTextures();
  }

  // 3D on, looking from (0, -60, 40) at the origin with z up.
  static void Camera() {
    Call("d3d_start", {});
    Call("d3d_set_projection_ext", {0.0, -60.0, 40.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 60.0, 1.5, 1.0, 1000.0});
  }

  static TBitmap32 Frame() {
    TBitmap32 b;
    Device().CaptureScreen(0, 0, W, H, b);
    return b;
  }

  // A texture of 8 x 8 squares of 4 x 4 pixels, white and `colour`.
  static int Checker(TColor32 colour) {
    TBitmap32 b(32, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        b.SetPixel(x, y, ((x / 4 + y / 4) % 2) ? colour : TColor32{255, 255, 255, 255});
    return TextureFromBitmap(&b);
  }
};

inline bool Near(TColor32 a, TColor32 b, int tol = 3) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

inline std::string Show(TColor32 c) {
  return "(r" + std::to_string(c.r) + " g" + std::to_string(c.g) + " b" + std::to_string(c.b) + ")";
}
