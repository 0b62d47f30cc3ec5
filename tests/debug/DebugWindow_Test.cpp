// The debug window's own desktop window beside the game's: what a player
// sees (against a reference picture), its keys and its close button.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "../common/Reference_Image.h"
#include "Debug_Fixture.h"
#include "data/Data_Text.h"
#include "debug/Debug_Gui.h"
#include "debug/Debug_Window.h"
#include "dialogs/Dialog_Answer.h"
#include "graphics/Graphics_Device.h"
#include "platform/Platform_Window.h"
#include "runner/Run_Libraries.h"
#include "world/Room_Main.h"
#include "world/World_Variables.h"

namespace {

class DebugDesktopWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("QUILLON_TEST", "1", 0);
    CodeInitialize();
    WorldVariablesBind();
    if (!Device().Exists()) {
      ASSERT_TRUE(Device().CreateDevice(320, 240, false));
    }
  }
  void SetUp() override {
    RunState() = RRunState();
    DialogAnswersReset();
  }
  void TearDown() override {
    DebugGuiAfterFrame() = nullptr;
    DebugWindowEnd();
    DialogAnswersReset();
    RunState() = RRunState();
  }
};

TEST_F(DebugDesktopWindow, WatchesToolBarAndStatus) {
  DebugWindowStart(true);
  ASSERT_TRUE(DebugGuiExists());
  TDebugForm& form = *DebugForm();
  for (const char* e : {"1/3", "0.5", "\"text\"", "1/0"}) {
    DialogAnswersPush(Utf8ToUtf16(e));
    form.Perform(DA_WATCH_ADD);
  }
  form.WatchGrid.w_selected = 2;
  // A paused game: Run and Step enabled, Pause not.
  RunState().running = true;
  RunState().paused = true;
  form.Update();
  form.Timer();
  TBitmap32 shot;
  DebugGuiAfterFrame() = [&] { DebugGuiReadPixels(shot); };
  // A new ImGui window lays itself out in its first frame.
  DebugGuiFrame(form);
  DebugGuiFrame(form);
  ASSERT_EQ(shot.s_w, 260);
  ASSERT_EQ(shot.s_h, 344);
  CompareWithReference(shot, std::string(QUILLON_SOURCE_DIR) + "/tests/debug/reference/debug_window.png",
                       "debug_window.png");
  // Drawing goes on into the game's picture after the window took a frame.
  DebugGuiAfterFrame() = nullptr;
  Device().SetDrawSize(320, 240);
  Device().SetViewport(0, 0, 320, 240);
  Device().SetProjection(0, 0, 320, 240, 0);
  DebugGuiFrame(form);
  Device().Clear(0xFF2040C0);
  TBitmap32 game;
  Device().d_overlay = [&](int, int) { Device().ReadWindowPixels(game); };
  Device().EndFrame();
  Device().d_overlay = nullptr;
  Device().BeginFrame();
  ASSERT_GE(game.s_w, 320);
  TColor32 c = game.GetPixel(100, 100);
  EXPECT_EQ(c.r, 0x20);
  EXPECT_EQ(c.g, 0x40);
  EXPECT_EQ(c.b, 0xC0);
}

TEST_F(DebugDesktopWindow, InformationWindowsOpenAndCloseWithTheirRecords) {
  DebugWindowStart(true);
  TDebugForm& form = *DebugForm();
  form.Perform(DA_SHOW_INSTANCES);
  DialogAnswersPush(u"7");
  form.Perform(DA_SHOW_LOCAL);
  RDebugGuiInput in = DebugGuiFrame(form);
  EXPECT_TRUE(in.g_actions.empty());
  EXPECT_FALSE(in.g_close);
  form.d_instances.i_visible = false;
  DebugGuiFrame(form);
  EXPECT_EQ(form.d_locals[0].LocalInfoForm.i_text, u"NO SUCH INSTANCE EXISTS");
}

// Keys typed into the debug window reach it and never the game.
TEST_F(DebugDesktopWindow, KeysOfTheWindowAreItsOwn) {
  DebugWindowStart(true);
  ASSERT_NE(DebugGuiWindow(), nullptr);
  TDebugForm& form = *DebugForm();
  for (const char* e : {"a", "b"}) {
    DialogAnswersPush(Utf8ToUtf16(e));
    form.Perform(DA_WATCH_ADD);
  }
  std::vector<uint32_t> gameSaw;
  SetInputHandler([&](const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) gameSaw.push_back(e.type);
  });
  auto key = [](SDL_EventType type, SDL_Scancode code, SDL_Window* window) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
  };
  form.UpdateActions();
  form.WatchGrid.w_selected = 1;
  DebugGuiFrame(form);
  // Delete removes the selected watch; the key goes up in the next frame, as
  // it would when typed.
  key(SDL_KEYDOWN, SDL_SCANCODE_DELETE, DebugGuiWindow());
  PumpMessages();
  DebugUpdate();  // draws at once when the window has events, then acts
  key(SDL_KEYUP, SDL_SCANCODE_DELETE, DebugGuiWindow());
  PumpMessages();
  DebugUpdate();
  ASSERT_EQ(form.WatchGrid.Count(), 1);
  EXPECT_EQ(form.WatchGrid.Watch(0).w_expression, u"b");
  EXPECT_TRUE(gameSaw.empty());
  // The game window's keys still go to the game.
  key(SDL_KEYDOWN, SDL_SCANCODE_DELETE, PlatformWindow().Handle());
  PumpMessages();
  EXPECT_EQ(gameSaw.size(), 1u);
  EXPECT_EQ(form.WatchGrid.Count(), 1);
  SetInputHandler(nullptr);

  // Its close button while the game is paused ends the game.
  static bool stopped = false;
  DebugLoopHooks().h_stop = [] { stopped = true; };
  RunState().running = RunState().paused = true;
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(DebugGuiWindow());
  SDL_PushEvent(&close);
  PumpMessages();
  DialogAnswersPush(u"debug wait 0");  // a line for this turn: nobody is missing
  DebugIdle();
  EXPECT_TRUE(stopped);
  DebugLoopHooks() = RDebugLoopHooks();
}

// A click that arrives while a single step runs acts after that step, never
// inside it.
class DebugGameOnScreen : public DebugGame {
 protected:
  static void SetUpTestSuite() {
    DebugGame::SetUpTestSuite();
    if (!Device().Exists()) {
      ASSERT_TRUE(Device().CreateDevice(320, 240, false));
    }
  }
};

TEST_F(DebugGameOnScreen, AStepAskedForDuringAStepWaitsForIt) {
  Build();
  std::vector<double> framesEnded;
  static std::vector<double>* seen = nullptr;
  seen = &framesEnded;
  RunHooks().h_end_frame = [] { seen->push_back(Global(u"n")); };
  Start({"debug pause"});
  ASSERT_TRUE(RunState().paused);
  ASSERT_TRUE(DebugGuiExists());
  framesEnded.clear();
  // Ctrl+Alt+S typed into the window just before a step is taken: the step
  // takes in the key and the window sees it at its end.
  SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LALT));
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_S;
  e.key.keysym.sym = SDLK_s;
  e.key.keysym.mod = KMOD_LCTRL | KMOD_LALT;
  e.key.state = SDL_PRESSED;
  e.key.windowID = SDL_GetWindowID(DebugGuiWindow());
  SDL_PushEvent(&e);
  Answers({"debug step", "debug wait 0"});
  DebugIdle();  // the scripted step
  SDL_SetModState(KMOD_NONE);
  // Each frame ended before the next began.
  EXPECT_EQ(framesEnded, (std::vector<double>{2, 3}));
  DebugIdle();
  Turn({"debug stop"});
}

}  // namespace
