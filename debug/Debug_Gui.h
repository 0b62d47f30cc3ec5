#pragma once
// The debug window's desktop window: an SDL window of its own beside the game
// window, sharing the game's OpenGL context, with a Dear ImGui context of its
// own (the dialogs keep theirs).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/BM32_Bitmap.h"

class TDebugForm;

// Opens the window (placed at (10, 10), client 260 x 344, on top); false
// when there is no game window and device to share.
bool DebugGuiOpen();
void DebugGuiClose();
bool DebugGuiExists();
// The desktop window of the form (null when not open).
struct SDL_Window;
SDL_Window* DebugGuiWindow();
// What the player did in a frame, carried out once the frame is over (an
// action may run the game loop, which draws the window again).
struct RDebugGuiInput {
  std::vector<int> g_actions;  // EDebugAction values
  bool g_close = false;
  bool g_doubleClick = false;  // on a watch row
};
// Draws one frame of the form and shows it; returns what was clicked.
RDebugGuiInput DebugGuiFrame(TDebugForm& form);
// Frames of the text query until it is confirmed or cancelled.
std::optional<std::u16string> DebugGuiQuery(const std::u16string& caption, const std::u16string& prompt,
                                            const std::u16string& text);
// Called after each event of the window has been taken in, outside any frame
// of the window and outside its text query: the event may be drawn at once,
// also while the game waits for its next frame.
std::function<void()>& DebugGuiOnEvent();
// Whether events for the window arrived since the last frame.
bool DebugGuiEventsPending();
// Called after every frame, while the frame is still readable (tests).
std::function<void()>& DebugGuiAfterFrame();
// The window's pixels as last drawn; only inside DebugGuiAfterFrame.
bool DebugGuiReadPixels(TBitmap32& out);
