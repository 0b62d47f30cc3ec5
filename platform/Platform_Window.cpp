/*
 * Wraps SDL's video side: it brings video up once, queries display modes, tracks a global cursor
 * with a remembered position for headless drivers, owns the one game window and its OpenGL
 * context, and pumps events to handlers that are set once. Most calls do nothing or fail until
 * PlatformVideoInit has succeeded, and the headless flag is fixed at that moment from the driver
 * SDL chose. PumpMessages runs the pump hook and then routes each event, in this order, to the
 * other-window handler, the modal filter, the window notifications and finally the input handler.
 */
#include "platform/Platform_Window.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/Data_LineEnds.h"
#include "data/Data_Text.h"
#include "platform/Platform_Drivers.h"
#include "platform/Platform_Glx.h"

namespace {
// Set only after SDL_InitSubSystem succeeds and cleared by PlatformVideoQuit.
bool g_videoUp = false;
bool g_virtualCursor = false;  // headless drivers have no pointer
// Remembered position, answered when video is down, the driver is headless or the cursor is held.
int g_cursorX = 0, g_cursorY = 0;
bool g_cursorHeld = false;
void (*g_pumpHook)() = nullptr;

std::function<void(const SDL_Event&)> g_onInput;
std::function<void()> g_onResize, g_onPaint, g_onClose;
std::function<bool(const SDL_Event&)> g_modalFilter;

// Depth is bytes times eight, e.g. an ARGB8888 or RGB888 mode, both 4 bytes per pixel, gives 32.
RDisplayMode FromSdl(const SDL_DisplayMode& m) {
  RDisplayMode r;
  r.w = m.w;
  r.h = m.h;
  // Storage size, not significant bits: a 24-bit colour mode padded to 32
  // bits is what the desktop calls 32-bit colour.
  r.depth = SDL_BYTESPERPIXEL(m.format) * 8;
  r.frequency = m.refresh_rate;
  return r;
}

// Several script constants share one SDL shape; every value not listed, including 0, gives the
// arrow, and -1 never reaches here because SetCursor hides the cursor for it.
SDL_SystemCursor CursorShape(int cursor) {
  switch (cursor) {
    case -3: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case -4: return SDL_SYSTEM_CURSOR_IBEAM;
    case -6: return SDL_SYSTEM_CURSOR_SIZENESW;
    case -7: case -15: return SDL_SYSTEM_CURSOR_SIZENS;
    case -8: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case -9: case -14: return SDL_SYSTEM_CURSOR_SIZEWE;
    case -11: return SDL_SYSTEM_CURSOR_WAIT;
    case -13: case -18: return SDL_SYSTEM_CURSOR_NO;
    case -17: case -19: return SDL_SYSTEM_CURSOR_WAITARROW;
    case -21: return SDL_SYSTEM_CURSOR_HAND;
    case -22: return SDL_SYSTEM_CURSOR_SIZEALL;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}
}  // namespace

bool PlatformVideoInit() {
  if (g_videoUp) return true;
  // Override priority makes the configured driver win over a driver named in the environment; a
  // null name leaves the choice to SDL.
  if (const char* sdl = PlatformVideoDriver().d_sdlName) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, sdl, SDL_HINT_OVERRIDE);
  // On failure g_videoUp stays false, so the next call tries again.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  g_videoUp = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  // Decided from the driver SDL actually picked, so a fallback to dummy also counts as headless.
  g_virtualCursor = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  return true;
}

bool PlatformVideoUnseen() { return g_videoUp && g_virtualCursor; }

void PlatformAllowScreenSaver(bool allow) {
  if (!PlatformVideoInit()) return;
  if (allow) SDL_EnableScreenSaver();
  else SDL_DisableScreenSaver();
}

void PlatformVideoQuit() {
  if (!g_videoUp) return;
  // The game window goes before the subsystem it was created in.
  PlatformWindow().Destroy();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g_videoUp = false;
}

void ShowFailureMessage(const std::u16string& text) {
  std::string utf8 = TextWithPlatformLineEnds(text);
  std::fprintf(stderr, "%s\n", utf8.c_str());
  const char* driver = g_videoUp ? SDL_GetCurrentVideoDriver() : nullptr;
  // The text always goes to stderr; the box is shown only with video up, a real driver and no
  // QUILLON_TEST in the environment.
  bool headless = std::getenv("QUILLON_TEST") || !driver || g_virtualCursor;
  if (!headless) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", utf8.c_str(), nullptr);
}

bool DesktopMode(RDisplayMode& mode) {
  if (!PlatformVideoInit()) return false;
  SDL_DisplayMode m;
  // Only display 0 is asked.
  if (SDL_GetCurrentDisplayMode(0, &m) != 0) return false;
  mode = FromSdl(m);
  return true;
}

std::vector<RDisplayMode> DisplayModes() {
  std::vector<RDisplayMode> modes;
  if (!PlatformVideoInit()) return modes;
  int n = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) == 0) modes.push_back(FromSdl(m));
  }
  return modes;
}

bool FindDisplayMode(const RDisplayMode& request, RDisplayMode& found) {
  // Fields of 0 match anything and the first match in DisplayModes' order wins, e.g. a request of
  // 800x600 with depth and frequency 0 takes the first 800x600 mode listed. Each call lists the
  // modes again.
  for (const RDisplayMode& m : DisplayModes()) {
    if (request.w > 0 && m.w != request.w) continue;
    if (request.h > 0 && m.h != request.h) continue;
    if (request.depth > 0 && m.depth != request.depth) continue;
    if (request.frequency > 0 && m.frequency != request.frequency) continue;
    found = m;
    return true;
  }
  return false;
}

void CursorGetGlobal(int& x, int& y) {
  // Precedence: video down, headless or held all answer the remembered position; only otherwise is
  // the desktop pointer read.
  if (!g_videoUp || g_virtualCursor || g_cursorHeld) { x = g_cursorX; y = g_cursorY; return; }
  SDL_GetGlobalMouseState(&x, &y);
}

void CursorSetGlobal(int x, int y) {
  g_cursorX = x;
  g_cursorY = y;
  // The position is remembered even when the pointer is warped, so a later read under a hold or
  // headless driver returns it.
  if (g_videoUp && !g_virtualCursor) SDL_WarpMouseGlobal(x, y);
}

void CursorHold(bool held, int x, int y) {
  g_cursorHeld = held;
  // Releasing keeps the last held position for headless reads.
  if (!held) return;
  g_cursorX = x;
  g_cursorY = y;
}

CPlatformWindow& PlatformWindow() {
  static CPlatformWindow window;
  return window;
}

bool CPlatformWindow::Create(const std::u16string& caption, int x, int y, int w, int h) {
  // A second Create keeps the existing window and neither changes its caption nor reports failure.
  if (w_window) return true;
  if (!PlatformVideoInit()) return false;
  // GL attributes must be set before SDL_CreateWindow, which picks the window's pixel format from
  // them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  w_caption = caption;
  // The game image may be drawn straight into the window, 3D with hidden
  // surfaces too; where no window has depth and stencil it is drawn off
  // screen. Every window shares the one context, so all get what the first got.
  static int depth = 24;
  for (;;) {
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, depth ? 8 : 0);
    // Sizes are at least 1 pixel, e.g. a width of 0 becomes 1.
    w_window = SDL_CreateWindow(Utf16ToUtf8(caption).c_str(), x, y, w > 0 ? w : 1, h > 0 ? h : 1,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (w_window || depth == 0) break;
    depth = 0;
  }
  return w_window != nullptr;
}

void CPlatformWindow::Destroy() {
  // The context goes before the window it was made for.
  DestroyGLContext();
  if (w_sdlCursor) { SDL_FreeCursor(static_cast<SDL_Cursor*>(w_sdlCursor)); w_sdlCursor = nullptr; }
  if (w_window) { SDL_DestroyWindow(w_window); w_window = nullptr; }
}

void CPlatformWindow::SetVisible(bool visible) {
  if (!w_window) return;
  if (visible) SDL_ShowWindow(w_window); else SDL_HideWindow(w_window);
}

bool CPlatformWindow::Visible() const {
  return w_window && (SDL_GetWindowFlags(w_window) & SDL_WINDOW_SHOWN) != 0;
}

void CPlatformWindow::SetBordered(bool bordered) {
  if (w_window) SDL_SetWindowBordered(w_window, bordered ? SDL_TRUE : SDL_FALSE);
}

void CPlatformWindow::SetResizable(bool resizable) {
  if (w_window) SDL_SetWindowResizable(w_window, resizable ? SDL_TRUE : SDL_FALSE);
}

void CPlatformWindow::SetStayOnTop(bool on) {
  w_stayOnTop = on;
  if (w_window) SDL_SetWindowAlwaysOnTop(w_window, on ? SDL_TRUE : SDL_FALSE);
}

void CPlatformWindow::SetCaption(const std::u16string& caption) {
  w_caption = caption;
  if (w_window) SDL_SetWindowTitle(w_window, Utf16ToUtf8(caption).c_str());
}

void CPlatformWindow::SetCursor(int cursor) {
  w_cursor = cursor;
  if (!g_videoUp) return;
  // -1 hides the cursor and keeps the current shape; Cursor() still reports -1.
  if (cursor == -1) { SDL_ShowCursor(SDL_DISABLE); return; }
  SDL_Cursor* shape = SDL_CreateSystemCursor(CursorShape(cursor));
  // The new shape is set before the old one is freed, so SDL is never left pointing at a freed
  // cursor; if creation fails the previous shape stays.
  if (shape) {
    SDL_SetCursor(shape);
    if (w_sdlCursor) SDL_FreeCursor(static_cast<SDL_Cursor*>(w_sdlCursor));
    w_sdlCursor = shape;
  }
  // Shows the cursor again after an earlier -1.
  SDL_ShowCursor(SDL_ENABLE);
}

void CPlatformWindow::SetMinimumClientSize(int w, int h) {
  if (w_window) SDL_SetWindowMinimumSize(w_window, w > 0 ? w : 1, h > 0 ? h : 1);
}

void CPlatformWindow::SetClientRect(int x, int y, int w, int h) {
  if (!w_window) return;
  SDL_SetWindowSize(w_window, w > 0 ? w : 1, h > 0 ? h : 1);
  SDL_SetWindowPosition(w_window, x, y);
}

void CPlatformWindow::GetClientRect(int& x, int& y, int& w, int& h) const {
  x = y = w = h = 0;
  if (!w_window) return;
  SDL_GetWindowPosition(w_window, &x, &y);
  SDL_GetWindowSize(w_window, &w, &h);
}

void CPlatformWindow::GetFrameSize(int& w, int& h) const {
  w = h = 0;
  if (!w_window) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  // When SDL cannot report the borders, both stay 0.
  if (SDL_GetWindowBordersSize(w_window, &top, &left, &bottom, &right) == 0) {
    w = left + right;
    h = top + bottom;
  }
}

bool CPlatformWindow::SetDisplayModeFullscreen(const RDisplayMode* mode) {
  if (!w_window) return false;
  if (!mode) return SDL_SetWindowFullscreen(w_window, 0) == 0;
  SDL_DisplayMode want{};
  want.w = mode->w;
  want.h = mode->h;
  want.refresh_rate = mode->frequency;
  SDL_DisplayMode closest;
  // Only width, height and refresh rate go into the search; the request's depth is not used, and
  // the mode is looked up on display 0.
  if (!SDL_GetClosestDisplayMode(0, &want, &closest)) return false;
  if (SDL_SetWindowDisplayMode(w_window, &closest) != 0) return false;
  // The mode is applied first because it takes effect when the window enters fullscreen.
  return SDL_SetWindowFullscreen(w_window, SDL_WINDOW_FULLSCREEN) == 0;
}

bool CPlatformWindow::CreateGLContext() {
  if (w_gl) return true;
  if (!w_window) return false;
  w_gl = SDL_GL_CreateContext(w_window);
  // The new context is made current at once, so GL calls that follow go to it.
  if (w_gl) SDL_GL_MakeCurrent(w_window, static_cast<SDL_GLContext>(w_gl));
  return w_gl != nullptr;
}

void CPlatformWindow::DestroyGLContext() {
  if (!w_gl) return;
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(w_gl));
  w_gl = nullptr;
}

void CPlatformWindow::SwapBuffers() {
  if (w_window && w_gl) SDL_GL_SwapWindow(w_window);
}

bool CPlatformWindow::SetSwapInterval(int interval) {
  // The interval applies to the current context; without one, false.
  return w_gl && SDL_GL_SetSwapInterval(interval) == 0;
}

namespace {
bool OnDriver(const char* name) {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, name) == 0;
}
}  // namespace

bool CPlatformWindow::CanPresentKeeping(bool vsync) const {
  if (!w_window || !w_gl) return false;
  // Off screen the window is a pixel buffer, which a swap leaves alone.
  if (OnDriver("offscreen")) return true;
  // Only the GLX copy of a sub-buffer keeps the back buffer on X11, and that copy does not wait
  // for vsync.
  return !vsync && OnDriver("x11") && GlxCanCopySubBuffer();
}

void CPlatformWindow::PresentKeeping(int w, int h) {
  if (!w_window || !w_gl) return;
  // The check repeats CanPresentKeeping; otherwise an ordinary swap is done.
  if (OnDriver("x11") && GlxCanCopySubBuffer())
    GlxCopySubBuffer(w, h);
  else
    SDL_GL_SwapWindow(w_window);
}

void SetInputHandler(std::function<void(const SDL_Event&)> handler) { g_onInput = std::move(handler); }
void SetResizeHandler(std::function<void()> handler) { g_onResize = std::move(handler); }
void SetPaintHandler(std::function<void()> handler) { g_onPaint = std::move(handler); }
void SetCloseHandler(std::function<void()> handler) { g_onClose = std::move(handler); }

void SetModalEventFilter(std::function<bool(const SDL_Event&)> filter) { g_modalFilter = std::move(filter); }

void WaitForEvents(int ms) {
  if (!g_videoUp) return;
  // A null event makes SDL wait without taking the event off the queue, so PumpMessages still
  // finds it.
  SDL_WaitEventTimeout(nullptr, ms);
}
void SetPumpHook(void (*hook)()) { g_pumpHook = hook; }

namespace {

std::function<void(const SDL_Event&)> g_otherWindow;

// The window an event belongs to; 0 for events of no window.
uint32_t EventWindow(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN: case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    default: return 0;
  }
}

bool ForOtherWindow(const SDL_Event& e) {
  // Without an other-window handler nothing is diverted.
  if (!g_otherWindow) return false;
  uint32_t id = EventWindow(e);
  if (id == 0) return false;
  SDL_Window* game = PlatformWindow().Handle();
  // With no game window, every event that carries a window id goes to the other-window handler.
  return !game || SDL_GetWindowID(game) != id;
}

}  // namespace

void SetOtherWindowHandler(std::function<void(const SDL_Event&)> handler) { g_otherWindow = std::move(handler); }

void PumpMessages() {
  // The hook runs even while video is down, so each call counts as an input point.
  if (g_pumpHook) g_pumpHook();
  if (!g_videoUp) return;
  SDL_Event e;
  // Drains the queue completely before returning.
  while (SDL_PollEvent(&e)) {
    if (ForOtherWindow(e)) {
      g_otherWindow(e);
      continue;
    }
    // The filter only sees events already known not to belong to another window.
    if (g_modalFilter && g_modalFilter(e)) continue;
    if (e.type == SDL_WINDOWEVENT) {
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (g_onResize) g_onResize();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          if (g_onPaint) g_onPaint();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          if (g_onClose) g_onClose();
          break;
        default: break;
      }
    } else if (e.type == SDL_QUIT) {
      if (g_onClose) g_onClose();
    }
    // The input handler also receives the window and quit events after their notifications have
    // run.
    if (g_onInput) g_onInput(e);
  }
}
