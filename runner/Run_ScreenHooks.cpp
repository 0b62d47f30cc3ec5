#include "runner/Run_ScreenHooks.h"

#include "graphics/Graphics_Screenshot.h"
#include "graphics/Graphics_Transition.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"

void InstallScreenHooks() {
  RTransitionHooks& t = TransitionHooks();
  // Looked up at each call: room drawing may be installed later.
  t.h_draw_room = [] {
    if (StepHooks().h_draw_room) StepHooks().h_draw_room();
  };
  t.h_get_room_request = [] { return static_cast<int>(RunState().room_request); };
  t.h_set_room_request = [](int request) { RunState().room_request = request; };
  StepHooks().h_screenshot = [] { ScreenshotSave(); };
}
