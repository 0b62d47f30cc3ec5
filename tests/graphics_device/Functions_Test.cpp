// The script side: registration, argument rules, and a device reset.
#include "runner/Run_Libraries.h"
#include "Device_Fixture.h"

#include <set>

#include "data/Data_Text.h"
#include "graphics/Graphics_Window.h"
#include "script/Code_Function.h"

namespace {
// Registers the built-ins, finds the routine by name and copies the arguments into a fixed
// MAX_ARGUMENTS slot array before calling it with null for its first two parameters; an unknown
// name fails the expectation and returns a default RValue.
RValue Call(const char* name, std::initializer_list<RValue> args) {
  FunctionsRegisterAll();
  int index = FunctionFindBuiltin(U16(name));
  EXPECT_GE(index, 0) << name;
  RValue slots[MAX_ARGUMENTS];
  int argc = 0;
  for (const RValue& a : args) slots[argc++] = a;
  RValue result;
  if (index >= 0) FunctionTable()[index].f_routine(nullptr, nullptr, argc, slots, result);
  return result;
}
}  // namespace

TEST_F(DeviceTest, ScriptFunctionsAreRegisteredOnceAndFollowTheArgumentRules) {
  FunctionsRegisterAll();
  std::set<std::u16string> names;
  // insert reports false on a repeated name, so each duplicate registration fails with its name.
  for (const RFunction& f : FunctionTable()) EXPECT_TRUE(names.insert(f.f_name).second) << Utf16ToUtf8(f.f_name);
  EXPECT_EQ(FunctionTable()[FunctionFindBuiltin(u"draw_healthbar")].f_argnumb, 11);
  // -1 lets display_reset take one argument or none, as the calls below do.
  EXPECT_EQ(FunctionTable()[FunctionFindBuiltin(u"display_reset")].f_argnumb, -1);

  // No texture 42 exists, yet its width still comes back as 1.
  EXPECT_EQ(Call("texture_get_width", {RValue(42.0)}).val, 1.0);
  EXPECT_EQ(Call("texture_exists", {RValue(-1.0)}).val, 0.0);
  Call("draw_set_color", {RValue(255.4)});  // colours are rounded
  EXPECT_EQ(Call("draw_get_color", {}).val, 255.0);
  // Alpha is clamped into 0..1, so -3 reads back as 0.
  Call("draw_set_alpha", {RValue(-3.0)});
  EXPECT_EQ(Call("draw_get_alpha", {}).val, 0.0);
  Call("draw_set_circle_precision", {RValue(30.0)});
  // Precision rounds down to a multiple of four, so 30 gives 28.
  EXPECT_EQ(CirclePrecision(), 28);
  Call("window_set_caption", {RValue(std::u16string(u"Caf\u00e9"))});
  EXPECT_EQ(Call("window_get_caption", {}).Text(), u"Caf\u00e9");
  Call("window_set_cursor", {RValue(-1.0)});
  EXPECT_FALSE(GameWindow().w_displayCursor);
  Call("window_set_cursor", {RValue(0.0)});
  EXPECT_TRUE(GameWindow().w_displayCursor);
  Call("set_automatic_draw", {RValue(0.49)});  // true only from 0.5
  EXPECT_FALSE(GameWindow().w_automaticDraw);
  Call("set_automatic_draw", {RValue(0.5)});
  EXPECT_TRUE(GameWindow().w_automaticDraw);
  EXPECT_EQ(Call("display_get_colordepth", {}).val, 32.0);
  EXPECT_EQ(Call("display_test_all", {RValue(7.0), RValue(7.0), RValue(0.0), RValue(0.0)}).val, 0.0);

  // display_reset: 3 asks for none, no argument asks for none.
  Call("display_reset", {RValue(3.0)});
  EXPECT_TRUE(Device().DisplayResetPending());
  EXPECT_EQ(Device().RequestedAntiAlias(), 0);
  // 8.9 is truncated to 8 samples.
  Call("display_reset", {RValue(8.9)});
  EXPECT_EQ(Device().RequestedAntiAlias(), 8);
  Call("display_reset", {});
  EXPECT_EQ(Device().RequestedAntiAlias(), 0);
  // Leaves no pending reset for the tests that follow.
  Device().ClearDisplayResetPending();
}

TEST_F(DeviceTest, TexturesSurviveAResetWithAntiAliasing) {
  TBitmap32 pic = Pattern(3, 3);
  int id = TextureFromBitmap(&pic);
  Device().RequestDisplayReset(4);
  ASSERT_TRUE(Device().ResetDevice());
  // Four samples are kept only if bit 4 of the supported set is on; otherwise the request falls
  // back to 0.
  EXPECT_EQ(Device().RequestedAntiAlias(), (Device().AntiAliasSupport() & 4) ? 4 : 0);
  // Runs the fixture's SetUp again so drawing after the reset starts from the fixture's state.
  SetUp();
  DrawTexture(id, 5, 5);
  TBitmap32 f = Frame();
  // Drawn at (5, 5), screen pixel (6, 6) shows texel (1, 1), which shows the texture outlived the
  // reset.
  EXPECT_EQ(Px(f, 6, 6), pic.GetPixel(1, 1));
  EXPECT_TRUE(Device().EndFrame());
  // Resets once more without anti-aliasing, so later tests run on a plain device.
  Device().RequestDisplayReset(0);
  ASSERT_TRUE(Device().ResetDevice());
  Device().ClearDisplayResetPending();
}
