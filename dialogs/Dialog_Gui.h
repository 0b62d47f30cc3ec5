#pragma once
// The runner's dialogs are drawn with Dear ImGui over the game window, on the
// graphics device. While one is open the game does not step: the dialog runs
// its own loop on the window's event pump, sleeping between events.
#include <functional>
#include <string>

#include "data/BM32_Bitmap.h"

struct ImFont;

// Whether a dialog can be drawn and answered by a person now.
bool GuiInteractive();
// Whether the device exists, so a dialog can at least be drawn (tests draw
// one frame of it for a screenshot).
bool GuiCanDraw();

// Runs frames until `frame` returns false. Each frame is one ImGui frame over
// the last game image. The window's close request ends the loop through
// GuiCloseRequested. Called from inside a frame it returns at once.
void GuiRun(const std::function<bool()>& frame);
// Draws one frame and presents it (no waiting, no input).
void GuiDrawOnce(const std::function<void()>& frame);
// True once the window's close button was pressed during the current loop.
bool GuiCloseRequested();

// A window shown beside the running game (it does not wait): `frame` runs at
// every present of the game until it returns false. One at a time; a new one
// replaces the old. The frame tells with GuiBesideTakesKeys whether the
// window has the keyboard (then the game gets no keys).
void GuiShowBeside(std::function<bool()> frame);
bool GuiBesideOpen();
void GuiBesideTakesKeys(bool keys);

// A font for dialogs: name (fontconfig match), size in points, style bits
// 1 bold 2 italic. Must be called outside a frame; the default font when
// nothing can be opened.
ImFont* GuiFont(const std::u16string& name, int size, int style);

// A texture of the device holding the bitmap, for ImGui::Image; release
// with GuiTextureFree. u1, v1: the part of the texture the bitmap covers.
struct RGuiTexture {
  int t_id = -1;
  void* t_name = nullptr;
  float t_u1 = 1, t_v1 = 1;
  int t_w = 0, t_h = 0;
};
RGuiTexture GuiTexture(const TBitmap32& bitmap);
void GuiTextureFree(RGuiTexture& tex);

// Whether the dialog code is inside a frame (for tests of nested dialogs).
bool GuiInFrame();

// Called after every frame presented by a dialog; tests take screenshots here.
std::function<void()>& GuiAfterFrame();

// ---- keys of the current frame (for dialogs with their own key rules) ----
enum EGuiKey { GUI_KEY_ESCAPE, GUI_KEY_ENTER, GUI_KEY_SPACE, GUI_KEY_BACKSPACE, GUI_KEY_UP, GUI_KEY_DOWN };
bool GuiKeyPressed(EGuiKey key);
// The letter or digit pressed with Alt in this frame (lower case), or 0.
char16_t GuiAltKey();
// Characters typed in this frame.
std::u16string GuiTypedText();
// A script colour (red in the low byte) as an ImGui colour with alpha a.
unsigned GuiColour(int col, int a = 255);
// Position of a dialog of size w x h in the game window: the given screen
// coordinate when >= 0 (made relative to the window), else centred.
void GuiPlace(int fixedLeft, int fixedTop, int w, int h, int& left, int& top);
void GuiWindowSize(int& w, int& h);
