/*
 * Connects the runner to the window and the graphics device through hook tables:
 * GraphicsInstallRunnerHooks fills them once, initialisation later calls GraphicsPrepare, the main
 * loop calls the frame, reset, cursor and window hooks, and shutdown calls GraphicsRelease.
 * Preparation turns the game settings into a display mode and window settings, creates the device
 * and begins the first frame. Release frees every texture before the device, then restores the
 * display and hides the window. The loading display follows the progress hook and closes itself at
 * 100 percent.
 */
#include "runner/Run_Graphics.h"

#include <string_view>

#include "runner/Run_GameData.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Display.h"
#include "graphics/Graphics_Resources.h"
#include "graphics/Graphics_Room.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Transition.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_MessageBox.h"
#include "platform/Platform_Window.h"
#include "runner/Run_Init.h"
#include "runner/Run_Load.h"
#include "runner/Run_LoadForm.h"
#include "runner/Run_Main.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"

namespace {

// Cursor codes passed to the window: the default cursor when visible, none when hidden.
constexpr int CR_DEFAULT = 0, CR_NONE = -1;

void EndFrame() {
  Device().EndFrame();
  // The loop asks for the reset right after this present; the request itself
  // lives with the device, where display_reset leaves it.
  RunState().display_reset = Device().DisplayResetPending();
}

void BeginFrame() { Device().BeginFrame(); }
void DisplayReset() { Device().PerformDisplayReset(); }
void ShowWindow() { GameWindow().SetVisible(true); }
void SetCursor(bool visible) { GameWindow().SetCursor(visible ? CR_DEFAULT : CR_NONE); }
void ToggleFullscreen() { GameWindow().SetFullscreen(!GameWindow().Fullscreen()); }

void LoadDisplaySetUp(const RGameSettings& settings, bool debugmode) { LoadForm().SetUp(settings, debugmode); }

void LoadDisplayProgress(int percent, std::u16string_view text) {
  LoadForm().ShowProgress(percent, text);
  // "Ready" ends the loading display.
  if (percent >= 100) LoadForm().Close();
}

// The desktop must have 16 or 32 bits per pixel; else the player may let the
// runner switch to 16.
bool ColourDepthAccepted(RWantedMode& mode) {
  // A depth the settings ask for will be set by the mode change, so the desktop's depth matters
  // only when none is asked.
  if (mode.depth != 0) return true;
  int depth = DisplayColourDepth();
  if (depth == 16 || depth == 32) return true;
  if (!PlatformQuestionBox("Quillon",
                           "This application requires 16-bit or 32-bit color mode. Should I switch to a valid color "
                           "mode?"))
    return false;
  // Accepting switches to 16 bits through the mode change in GraphicsPrepare.
  mode.depth = 16;
  return true;
}

void ApplyWindowSettings(const RGameSettings& s) {
  CGraphicsWindow& window = GameWindow();
  // The first room start sets the real region size.
  window.SetRegionSize(8, 8, true);
  // Scaling is a percentage: 150 gives a scale of 1.5.
  window.SetRegionScale(s.Scaling / 100.0, true);
  window.SetSizeable(s.Sizeable);
  window.SetStayOnTop(s.StayOnTop);
  window.SetColour(s.WindowColor);
  window.SetShowBorder(!s.NoBorder);
  window.SetShowIcons(!s.NoButtons);
  window.SetFullscreen(s.Fullscreen);
}

}  // namespace

RWantedMode WantedDisplayMode(const RGameSettings& s) {
  RWantedMode m;
  if (!s.SetResolution) return m;
  static constexpr int kDepths[] = {0, 16, 32};
  static constexpr int kSizes[][2] = {{0, 0}, {320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024},
                                      {1600, 1200}};
  static constexpr int kFrequencies[] = {0, 60, 70, 85, 100, 120};
  // Each setting is an index into its table and an out-of-range index leaves 0; for example
  // ColorDepth 2, Resolution 3 and Frequency 1 give 32 bits, 800 by 600 and 60 Hz.
  if (s.ColorDepth >= 0 && s.ColorDepth <= 2) m.depth = kDepths[s.ColorDepth];
  if (s.Resolution >= 0 && s.Resolution <= 6) {
    m.w = kSizes[s.Resolution][0];
    m.h = kSizes[s.Resolution][1];
  }
  if (s.Frequency >= 0 && s.Frequency <= 5) m.frequency = kFrequencies[s.Frequency];
  return m;
}

bool GraphicsPrepare(CGameData& game) {
  const RGameSettings& s = game.g_settings;
  RWantedMode mode = WantedDisplayMode(s);
  if (!ColourDepthAccepted(mode)) return false;
  // A resolution change is a fullscreen mode of the game window, so the
  // window comes first.
  GameWindow().AttachWindow();
  // The display is left alone when every part is 0.
  if (mode.w || mode.h || mode.frequency || mode.depth) SetDisplayMode(mode.w, mode.h, mode.frequency, mode.depth);
  ApplyWindowSettings(s);
  PlatformAllowScreenSaver(!s.NoScreenSaver);
  // The device always starts at 640 by 480.
  if (!Device().CreateDevice(640, 480, s.VSync)) return false;
  Device().SetInterpolation(s.Interpolate);
  ResourcesInitTextures();
  // Beginning a frame here pairs with the loop's first EndFrame.
  Device().BeginFrame();
  return true;
}

void GraphicsRelease() {
  // Every texture goes while the device that made it still exists.
  TransitionReset();
  SurfaceFreeAll();
  TextFreeTextures();
  ResourcesClear();
  ClearTextures();
  Device().ReleaseDevice();
  RestoreDisplayMode();
  if (PlatformWindow().Exists()) GameWindow().SetVisible(false);
  LoadForm().Close();
}

void GraphicsInstallRunnerHooks() {
  RoomDrawInstall();
  SetLoadDisplayHook(LoadDisplaySetUp);
  SetProgressHook(LoadDisplayProgress);
  InitHooks().h_prepare_graphics = GraphicsPrepare;
  InitHooks().h_release_graphics = GraphicsRelease;
  RRunHooks& run = RunHooks();
  run.h_end_frame = EndFrame;
  run.h_begin_frame = BeginFrame;
  run.h_display_reset = DisplayReset;
  run.h_room_region = AdaptRegionToRoom;
  run.h_show_window = ShowWindow;
  run.h_set_cursor = SetCursor;
  StepHooks().h_toggle_fullscreen = ToggleFullscreen;
}
