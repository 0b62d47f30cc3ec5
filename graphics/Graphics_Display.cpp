/*
 * Reports the desktop display mode and mouse position, and switches to a fullscreen mode picked by
 * FindDisplayMode. g_modeChanged records a successful switch, so RestoreDisplayMode undoes it only
 * once.
 */
#include "graphics/Graphics_Display.h"

#include "graphics/Graphics_Window.h"
#include "platform/Platform_Window.h"

namespace {
// Without any video driver the runner still answers with a plain desktop.
RDisplayMode Current() {
  RDisplayMode m;
  // When DesktopMode fails, the reported mode is 1024x768 at 32 bits and 60 Hz.
  if (!DesktopMode(m)) { m.w = 1024; m.h = 768; m.depth = 32; m.frequency = 60; }
  return m;
}

bool g_modeChanged = false;

// Folds each negative part into 0, so FindDisplayMode sees a single value for a part left as it
// is.
RDisplayMode Request(int w, int h, int frequency, int depth) {
  RDisplayMode r;
  r.w = w > 0 ? w : 0;
  r.h = h > 0 ? h : 0;
  r.frequency = frequency > 0 ? frequency : 0;
  r.depth = depth > 0 ? depth : 0;
  return r;
}
}  // namespace

int DisplayWidth() { return Current().w; }
int DisplayHeight() { return Current().h; }
int DisplayColourDepth() { return Current().depth; }

int DisplayFrequency() {
  // Drivers that cannot tell report 0; games divide by this, so give the usual rate.
  int f = Current().frequency;
  return f > 0 ? f : 60;
}

bool TestDisplayMode(int w, int h, int frequency, int depth) {
  RDisplayMode found;
  return FindDisplayMode(Request(w, h, frequency, depth), found);
}

bool SetDisplayMode(int w, int h, int frequency, int depth) {
  RDisplayMode found;
  if (!FindDisplayMode(Request(w, h, frequency, depth), found)) return false;
  if (!PlatformWindow().SetDisplayModeFullscreen(&found)) return false;
  // Set only after the fullscreen switch succeeds; a failed call leaves an earlier change still
  // recorded.
  g_modeChanged = true;
  return true;
}

void RestoreDisplayMode() {
  if (!g_modeChanged) return;
  // Cleared before undoing, so a second call returns at once; nullptr asks for the desktop mode,
  // then the window style is applied again.
  g_modeChanged = false;
  PlatformWindow().SetDisplayModeFullscreen(nullptr);
  GameWindow().ApplyWindowStyle();
}

int DisplayMouseX() { int x, y; CursorGetGlobal(x, y); return x; }
int DisplayMouseY() { int x, y; CursorGetGlobal(x, y); return y; }
void DisplayMouseSet(int x, int y) { CursorSetGlobal(x, y); }
