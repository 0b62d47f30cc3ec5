#pragma once
// What the runner leaves to graphics: the loading display, preparing the
// window and the device from the game settings, presenting frames, sizing the
// region for each room, the cursor, F4, and releasing it all at shutdown.
class CGameData;

// Fills the runner's hooks (loading, initialisation, main loop, step); once,
// before the game is loaded. Without it the runner plays with no window.
void GraphicsInstallRunnerHooks();

// Graphics preparation at initialisation; shows its own failure messages.
bool GraphicsPrepare(CGameData& game);
// Frees every texture, then the device; the window is hidden.
void GraphicsRelease();

// The display mode the settings ask for (0: no change in that part).
struct RWantedMode {
  int w = 0, h = 0, frequency = 0, depth = 0;
};
struct RGameSettings;
RWantedMode WantedDisplayMode(const RGameSettings& settings);
