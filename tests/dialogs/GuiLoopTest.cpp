// The modal loop of the dialogs: window events reach the dialog, not the
// game, and a close request ends the dialog instead of the game.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include "dialogs/Dialog_Gui.h"
#include "graphics/Graphics_Device.h"
#include "platform/Platform_Input.h"
#include "platform/Platform_Window.h"
#include "world/Input_State.h"

namespace {

class GuiLoop : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!Device().Exists()) {
      ASSERT_TRUE(Device().CreateDevice(400, 440, false));
    }
  }
  static void Push(SDL_EventType type, SDL_Scancode code = SDL_SCANCODE_UNKNOWN) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
      e.key.keysym.scancode = code;
      e.key.keysym.sym = SDL_GetKeyFromScancode(code);
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.windowID = SDL_GetWindowID(PlatformWindow().Handle());
    }
    SDL_PushEvent(&e);
  }
};

TEST_F(GuiLoop, KeysGoToTheDialog) {
  ASSERT_TRUE(GuiCanDraw());
  ClearInput();
  // Pressed and released before the dialog draws a frame: still seen.
  Push(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  Push(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
  int frames = 0;
  bool escape = false;
  GuiRun([&] {
    ++frames;
    ImGui::Begin("probe");
    ImGui::End();
    escape = escape || GuiKeyPressed(GUI_KEY_ESCAPE);
    return !escape && frames < 40;
  });
  EXPECT_TRUE(escape);
  EXPECT_LT(frames, 40);
  EXPECT_FALSE(InputState().KeyIsDown(27));
  EXPECT_FALSE(InputState().KeyIsPressed(27));
  // After the dialog the pump feeds the game again.
  SetModalEventFilter(nullptr);
}

TEST_F(GuiLoop, CloseRequestEndsTheDialog) {
  Push(SDL_QUIT);
  int frames = 0;
  GuiRun([&] {
    ++frames;
    return !GuiCloseRequested() && frames < 40;
  });
  EXPECT_LT(frames, 40);
  EXPECT_FALSE(GuiCloseRequested());  // the request belonged to that dialog
}

TEST_F(GuiLoop, NoDialogInsideAFrame) {
  int outer = 0, inner = 0;
  bool canDraw = true;
  GuiRun([&] {
    ++outer;
    if (outer == 2) {
      canDraw = GuiCanDraw();
      GuiRun([&] { return ++inner < 3; });
    }
    return outer < 4;
  });
  EXPECT_FALSE(canDraw);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(outer, 4);
  EXPECT_TRUE(GuiCanDraw());
}

TEST_F(GuiLoop, WindowBesideTheGameDrawsAtEveryPresentAndSharesInput) {
  PlatformInputBind();
  int frames = 0;
  bool keys = false, open = true;
  GuiShowBeside([&] {
    ++frames;
    GuiBesideTakesKeys(keys);
    return open;
  });
  ASSERT_TRUE(GuiBesideOpen());
  for (int i = 0; i < 3; ++i) Device().RepeatPresent();
  EXPECT_EQ(frames, 3);

  // Without the keyboard the window leaves keys to the game ...
  ClearInput();
  Push(SDL_KEYDOWN, SDL_SCANCODE_A);
  PumpMessages();
  EXPECT_TRUE(InputState().KeyIsDown('A'));
  Push(SDL_KEYUP, SDL_SCANCODE_A);
  PumpMessages();
  // ... and with it the game sees none.
  keys = true;
  Device().RepeatPresent();
  ClearInput();
  Push(SDL_KEYDOWN, SDL_SCANCODE_B);
  PumpMessages();
  EXPECT_FALSE(InputState().KeyIsDown('B'));

  // A modal dialog meanwhile hides it; afterwards it is back.
  GuiRun([] { return false; });
  int before = frames;
  Device().RepeatPresent();
  EXPECT_EQ(frames, before + 1);

  open = false;
  Device().RepeatPresent();
  EXPECT_FALSE(GuiBesideOpen());
  Device().RepeatPresent();
  EXPECT_EQ(frames, before + 2);
  Push(SDL_KEYDOWN, SDL_SCANCODE_C);
  PumpMessages();
  EXPECT_TRUE(InputState().KeyIsDown('C'));
  ClearInput();
}

}  // namespace
