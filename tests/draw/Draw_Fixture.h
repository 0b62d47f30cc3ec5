/*
 * Gives draw tests one offscreen device, made once per test program, and a way to call script
 * built-ins by name. ScriptChannelTest resets the script state before each test and sends every
 * error dialog to the Shown list, which TakeShown drains. DrawTest adds a 64 x 48 screen with
 * reset draw state, cleared to black before each test, and calls SurfaceFreeAll, TransitionReset
 * and ClearTextures after it. Frame captures that screen, and Rgb and Near compare the captured
 * pixels with script colours.
 */
#pragma once
// One offscreen device for the whole test program, the script functions
// called by name, and every shown error collected instead of displayed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/Data_Text.h"
#include "data/BM32_Bitmap.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Transition.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Settings.h"
#include "script/Code_Variable.h"

// A function-local static, so the list exists before any test touches it and lives for the whole
// program.
inline std::vector<std::u16string>& Shown() {
  static std::vector<std::u16string> shown;
  return shown;
}

inline RValue S(const char* ascii) { return RValue(U16(ascii)); }

// Calls a built-in by name the way the interpreter does.
inline RValue Call(const char* name, std::initializer_list<RValue> args) {
  // A negative index means no built-in has that name; the call is then skipped and an empty value
  // returned.
  int index = FunctionFindBuiltin(U16(name));
  EXPECT_GE(index, 0) << name;
  if (index < 0) return RValue();
  const RFunction& f = FunctionTable()[index];
  // A negative f_argnumb accepts any count; otherwise the given count must match exactly.
  EXPECT_TRUE(f.f_argnumb < 0 || f.f_argnumb == static_cast<int>(args.size())) << name;
  RValue slots[MAX_ARGUMENTS];
  int argc = 0;
  for (const RValue& a : args) slots[argc++] = a;
  RValue result;
  f.f_routine(nullptr, nullptr, argc, slots, result);
  return result;
}

inline double CallReal(const char* name, std::initializer_list<RValue> args) { return Call(name, args).val; }

// The shown messages since the last look, oldest first.
inline std::vector<std::u16string> TakeShown() {
  // Moving out leaves the static valid but unspecified, so the clear makes it certainly empty for
  // the next look.
  std::vector<std::u16string> out = std::move(Shown());
  Shown().clear();
  return out;
}

class ScriptChannelTest : public ::testing::Test {
 protected:
  static bool Collect(const std::u16string& message, bool) {
    Shown().push_back(message);
    return false;
  }
  void SetUp() override {
    CodeInitialize();
    ErrorChannelReset();
    // Fresh hooks first, then the collector, so no hook set by an earlier test survives.
    ErrorHooks() = RErrorHooks();
    ErrorHooks().h_dialog = Collect;
    CodeSettings() = RCodeSettings();
    Shown().clear();
  }
};

class DrawTest : public ScriptChannelTest {
 protected:
  static constexpr int W = 64, H = 48;

  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("QUILLON_TEST", "1", 0);
    if (!Device().Exists()) {
      ASSERT_TRUE(Device().CreateDevice(640, 480, false));
    }
    // The room the tiled drawing covers.
    CodeInitialize();
    BuiltinVarBind(u"room_width", [](CInstance*, int32_t, RValue& v) { v.SetReal(96); return true; }, nullptr);
    // 96 x 72 matches REF_W x REF_H, the area CheckScene draws into.
    BuiltinVarBind(u"room_height", [](CInstance*, int32_t, RValue& v) { v.SetReal(72); return true; }, nullptr);
  }

  void SetUp() override {
    ScriptChannelTest::SetUp();
    ASSERT_TRUE(Device().Exists());
    Device().SetDrawSize(W, H);
    Device().SetViewport(0, 0, W, H);
    Device().SetProjection(0, 0, W, H, 0);
    Device().SetBlendMode(0);
    Device().SetInterpolation(false);
    ResetDrawState();
    ClearTarget(0, 1);
  }

  void TearDown() override {
    SurfaceFreeAll();
    TransitionReset();
    ClearTextures();
  }

  static TBitmap32 Frame() {
    TBitmap32 b;
    Device().CaptureScreen(0, 0, W, H, b);
    return b;
  }

  // A surface filled with one colour (script colour) and alpha.
  static int FilledSurface(int w, int h, int colour, double alpha = 1) {
    int id = SurfaceCreate(w, h);
    EXPECT_GE(id, 0);
    SurfaceSetTarget(id);
    ClearTarget(colour, alpha);
    SurfaceResetTarget();
    return id;
  }
};

inline int Rgb(TColor32 c) { return c.r | c.g << 8 | c.b << 16; }

inline bool Near(TColor32 a, int colour, int tol = 2) {
  TColor32 b = ColorFromScript(colour);
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
