/*
 * Checks the joystick value conversions with fixed numbers, the answers each script function gives
 * when no device is present, and reading a virtual SDL device through those functions, including
 * after it is detached. Raw axes run 0 to 65535 with 32767 as centre, and the hat is in hundredths
 * of a degree.
 */
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include "platform/Platform_Joystick.h"
#include "tests/input/Input_Fixture.h"
#include "world/Input_Joystick.h"

TEST(JoystickValues, DirectionAxesAndPov) {
  struct Case { uint32_t x, y; int code; };
  // Codes are 96 plus the keypad digit pointing that way, so 101 (digit 5) is centred. From 20000
  // to 44000 inclusive is centre; 19999 gives up (104) or left (100), and 44001 gives down (98) or
  // right (102). The corners give 103 and 99.
  const Case cases[] = {
      {32767, 32767, 101}, {32767, 19999, 104}, {32767, 20000, 101}, {32767, 44000, 101},
      {32767, 44001, 98},  {19999, 32767, 100}, {20000, 32767, 101}, {44000, 32767, 101},
      {44001, 32767, 102}, {0, 0, 103},         {65535, 65535, 99},
  };
  for (const Case& c : cases) EXPECT_EQ(JoystickDirectionCode(c.x, c.y), c.code) << c.x << "," << c.y;
  // 65534 / 32767 - 1 = 1, and 0 / 32767 - 1 = -1.
  EXPECT_DOUBLE_EQ(JoystickAxisReal(0), -1);
  EXPECT_DOUBLE_EQ(JoystickAxisReal(32767), 0);
  EXPECT_DOUBLE_EQ(JoystickAxisReal(65534), 1);
  // Hat values are hundredths of a degree, so 9000 is 90; the centred value reads -1.
  EXPECT_DOUBLE_EQ(JoystickPovDegrees(9000), 90);
  EXPECT_DOUBLE_EQ(JoystickPovDegrees(36000), 360);
  EXPECT_DOUBLE_EQ(JoystickPovDegrees(JOY_POV_CENTRED), -1);
  EXPECT_EQ(JoystickSlotFor(2), 1);
  for (int id : {0, 1, 3, -2}) EXPECT_EQ(JoystickSlotFor(id), 0) << id;
}

// Before any joystick is attached (the test machines have none), every
// function gives its answer for a missing joystick.
TEST(Joystick, MissingJoystickAnswers) {
  if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a joystick is attached to this machine";
  for (double id : {1.0, 2.0}) {
    EXPECT_EQ(CallInput("joystick_exists", {id}).val, 0);
    EXPECT_EQ(CallInput("joystick_direction", {id}).val, 101);
    EXPECT_EQ(CallInput("joystick_name", {id}).Text(), u"");
    EXPECT_TRUE(CallInput("joystick_name", {id}).IsString());
    EXPECT_EQ(CallInput("joystick_axes", {id}).val, 0);
    EXPECT_EQ(CallInput("joystick_buttons", {id}).val, 0);
    EXPECT_EQ(CallInput("joystick_has_pov", {id}).val, 0);
    EXPECT_EQ(CallInput("joystick_check_button", {id, 1}).val, 0);
    for (const char* axis : {"joystick_xpos", "joystick_ypos", "joystick_zpos", "joystick_rpos",
                             "joystick_upos", "joystick_vpos"})
      EXPECT_EQ(CallInput(axis, {id}).val, 0) << axis;
    EXPECT_EQ(CallInput("joystick_pov", {id}).val, -1);
  }
}

TEST(Joystick, VirtualJoystickReadsThroughTheFunctions) {
  // The joystick subsystem must be running before a virtual device can be attached.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
  if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a joystick is attached to this machine";
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = 3;
  // Forty buttons and a name longer than 32 characters show how the functions cap both: 32 buttons
  // and the first 32 characters of the name.
  desc.nbuttons = 40;
  desc.nhats = 1;
  desc.name = "Test pad with a rather long product name";
  int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(device);
  ASSERT_NE(pad, nullptr);

  // Raw x becomes 0 (-1.0) and raw y 65535 (65535 / 32767 - 1). Together they read as down-left,
  // code 97.
  SDL_JoystickSetVirtualAxis(pad, 0, -32768);  // full left
  SDL_JoystickSetVirtualAxis(pad, 1, 32767);   // full down
  // SDL button 2 is script button 3, since script buttons count from 1. Button 35 lies past bit
  // 31, so script button 36 reads 0, as does button 0.
  SDL_JoystickSetVirtualButton(pad, 2, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(pad, 35, SDL_PRESSED);  // beyond the 32-bit word
  SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHTDOWN);

  EXPECT_EQ(CallInput("joystick_exists", {1}).val, 1);
  EXPECT_EQ(CallInput("joystick_exists", {2}).val, 0);
  EXPECT_EQ(CallInput("joystick_name", {1}).Text(), u"Test pad with a rather long prod");
  EXPECT_EQ(CallInput("joystick_axes", {1}).val, 3);
  EXPECT_EQ(CallInput("joystick_buttons", {1}).val, 32);
  EXPECT_EQ(CallInput("joystick_has_pov", {1}).val, 1);
  EXPECT_EQ(CallInput("joystick_direction", {1}).val, 97);  // keypad 1: down-left
  EXPECT_EQ(CallInput("joystick_direction", {2}).val, 101);
  EXPECT_DOUBLE_EQ(CallInput("joystick_xpos", {1}).val, -1);
  EXPECT_DOUBLE_EQ(CallInput("joystick_ypos", {1}).val, 65535 / 32767.0 - 1);
  // An untouched axis sits at 0, which becomes raw 32768 and reads about 3e-5, hence the
  // tolerance.
  EXPECT_NEAR(CallInput("joystick_zpos", {1}).val, 0, 1e-4);
  EXPECT_EQ(CallInput("joystick_rpos", {1}).val, 0);  // an axis the pad lacks reads centred
  EXPECT_EQ(CallInput("joystick_check_button", {1, 3}).val, 1);
  EXPECT_EQ(CallInput("joystick_check_button", {1, 1}).val, 0);
  EXPECT_EQ(CallInput("joystick_check_button", {1, 36}).val, 0);
  EXPECT_EQ(CallInput("joystick_check_button", {1, 0}).val, 0);
  EXPECT_EQ(CallInput("joystick_pov", {1}).val, 135);

  // Raw read: x at 0, only bit 2 in the button mask (button 35 is not in it), and the hat at 13500
  // hundredths, which is 135 degrees.
  RJoyPosition all;
  ASSERT_TRUE(JoystickReadAll(1, all));
  EXPECT_EQ(all.j_axis[0], 0u);
  EXPECT_EQ(all.j_buttons, 1u << 2);
  EXPECT_EQ(all.j_pov, 13500u);

  SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
  EXPECT_EQ(CallInput("joystick_pov", {1}).val, -1);

  // Unplugged: the answers fall back to those of a missing joystick.
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(device);
  EXPECT_EQ(CallInput("joystick_exists", {1}).val, 0);
  EXPECT_EQ(CallInput("joystick_direction", {1}).val, 101);
  JoystickCloseAll();
}
