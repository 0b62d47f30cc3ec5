/*
 * Shows one picture in a borderless SDL window that starts hidden and is drawn in software, apart
 * from the game's own window. Create makes the window, as a shaped window when a see-through
 * colour is given and SDL can make one, otherwise as a plain one. Show wraps the picture's pixels
 * in a temporary surface, sets the window shape from it, copies it to the window surface and then
 * shows the window with the busy cursor. Hide hides it and restores the default cursor. Destroy
 * frees the cursor and the window.
 */
#include "platform/Platform_PictureWindow.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_shape.h>

#include <algorithm>

#include "platform/Platform_Window.h"

namespace {
SDL_Window* Win(void* w) { return static_cast<SDL_Window*>(w); }

// A surface over the picture's own pixels (bytes B, G, R, A).
SDL_Surface* SurfaceOf(const TBitmap32& picture) {
  // The surface borrows the picture's pixel storage rather than owning a copy, so it must be freed
  // before that storage changes; Show frees it before returning. The row pitch is s_w * 4 bytes,
  // e.g. 2560 for a 640-pixel-wide picture.
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<TColor32*>(picture.s_data.data()), picture.s_w, picture.s_h,
                                            32, picture.s_w * 4, SDL_PIXELFORMAT_ARGB8888);
}
}  // namespace

// Brings video up if needed and reads the desktop mode; on false, w and h keep whatever they held.
bool PlatformScreenSize(int& w, int& h) {
  RDisplayMode mode;
  if (!PlatformVideoInit() || !DesktopMode(mode)) return false;
  w = mode.w;
  h = mode.h;
  return true;
}

bool CPictureWindow::Create(int x, int y, int w, int h, std::optional<TColor32> seeThrough) {
  // Clearing first lets a second Create replace the earlier window and cursor instead of leaving
  // them behind.
  Destroy();
  if (!PlatformVideoInit() || w <= 0 || h <= 0) return false;
  // A window surface backed by an accelerated renderer would make a GL
  // context of its own current, and take the game's away when it closes.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR;
  SDL_Window* win = nullptr;
  // A shaped window is tried only with a see-through colour; when SDL cannot make one, the plain
  // window below is used and p_shaped stays false, so Show sets no shape.
  if (seeThrough) win = SDL_CreateShapedWindow("", x, y, w, h, flags);
  p_shaped = win != nullptr;
  if (!win) win = SDL_CreateWindow("", x, y, w, h, flags);
  if (!win) return false;
  p_window = win;
  p_seeThrough = seeThrough;
  return true;
}

void CPictureWindow::Destroy() {
  if (p_cursor) {
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(static_cast<SDL_Cursor*>(p_cursor));
    p_cursor = nullptr;
  }
  if (p_window) SDL_DestroyWindow(Win(p_window));
  p_window = nullptr;
  p_visible = false;
  p_shaped = false;
}

void CPictureWindow::SetOpacity(double opacity) {
  // Out-of-range values are pinned, e.g. 1.5 becomes 1.0 and -0.2 becomes 0.0.
  if (p_window) SDL_SetWindowOpacity(Win(p_window), static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
}

void CPictureWindow::Show(const TBitmap32& picture) {
  if (!p_window || picture.IsEmpty()) return;
  SDL_Surface* src = SurfaceOf(picture);
  if (!src) return;
  // The shape is rebuilt from each picture shown, keyed on the see-through colour's red, green and
  // blue.
  if (p_shaped && p_seeThrough) {
    SDL_WindowShapeMode mode;
    mode.mode = ShapeModeColorKey;
    mode.parameters.colorKey = SDL_Color{p_seeThrough->r, p_seeThrough->g, p_seeThrough->b, 255};
    SDL_SetWindowShape(Win(p_window), src, &mode);
  }
  if (SDL_Surface* dst = SDL_GetWindowSurface(Win(p_window))) {
    // Without blending the pixels, alpha included, replace what the window surface held instead of
    // being mixed with it.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(src, nullptr, dst, nullptr);
    SDL_UpdateWindowSurface(Win(p_window));
  }
  SDL_FreeSurface(src);
  if (!p_visible) {
    SDL_ShowWindow(Win(p_window));
    p_visible = true;
  }
  // The wait cursor is made once and kept until Destroy; Hide only switches back to the default.
  if (!p_cursor) p_cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  if (p_cursor) SDL_SetCursor(static_cast<SDL_Cursor*>(p_cursor));
}

void CPictureWindow::Hide() {
  if (!p_window) return;
  SDL_HideWindow(Win(p_window));
  p_visible = false;
  SDL_SetCursor(SDL_GetDefaultCursor());
}
