#pragma once
// The game window and the event pump, on SDL2. Only this layer and the
// graphics device talk to SDL's video side; everything else goes through here.
#include <functional>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

struct RDisplayMode {
  int w = 0;
  int h = 0;
  int depth = 0;      // bits per pixel
  int frequency = 0;  // Hz, 0 when the driver does not tell
};

// Brings up SDL's video subsystem once; false when no video driver works.
bool PlatformVideoInit();
void PlatformVideoQuit();

// True when the video driver shows nothing to anyone (offscreen, dummy);
// false before the video subsystem is up.
bool PlatformVideoUnseen();

// Tells the person that the runner cannot go on. Headless runs (tests, the
// offscreen and dummy drivers) only write it to stderr, so nothing waits.
void ShowFailureMessage(const std::u16string& text);

// Whether the screen saver and monitor power saving may start while the game
// runs (they are held off unless allowed).
void PlatformAllowScreenSaver(bool allow);

// The mode the desktop is in now (changed by a fullscreen mode change).
bool DesktopMode(RDisplayMode& mode);
// Every mode the first display offers, largest first.
std::vector<RDisplayMode> DisplayModes();
// The first offered mode matching every field above 0 of the request.
bool FindDisplayMode(const RDisplayMode& request, RDisplayMode& found);

// The mouse cursor on the desktop. Under headless drivers, which have no
// pointer, a remembered position stands in so that warps read back.
void CursorGetGlobal(int& x, int& y);
void CursorSetGlobal(int x, int y);
// While held, reads answer the given position instead of the desktop
// pointer's: a recorder holds what it logged, a replay what was logged.
// Moves by the game still move the pointer and the held position.
void CursorHold(bool held, int x = 0, int y = 0);

class CPlatformWindow {
 public:
  // A hidden window able to carry an OpenGL 3.3 core context.
  bool Create(const std::u16string& caption, int x, int y, int w, int h);
  void Destroy();
  bool Exists() const { return w_window != nullptr; }
  SDL_Window* Handle() const { return w_window; }

  void SetVisible(bool visible);
  bool Visible() const;
  void SetBordered(bool bordered);
  void SetResizable(bool resizable);
  void SetStayOnTop(bool on);
  bool StayOnTop() const { return w_stayOnTop; }
  void SetCaption(const std::u16string& caption);
  const std::u16string& Caption() const { return w_caption; }
  // One of the script cursor constants; unknown ones show the arrow.
  void SetCursor(int cursor);
  int Cursor() const { return w_cursor; }
  // Smallest client size the user may drag the window to (0, 0: none).
  void SetMinimumClientSize(int w, int h);

  // Client area on the desktop, in pixels.
  void SetClientRect(int x, int y, int w, int h);
  void GetClientRect(int& x, int& y, int& w, int& h) const;
  // Window size minus client size (the frame the window manager adds).
  void GetFrameSize(int& w, int& h) const;

  // Exclusive fullscreen in the given mode (a resolution change), or back to
  // a normal window with nullptr.
  bool SetDisplayModeFullscreen(const RDisplayMode* mode);

  // OpenGL context of this window.
  bool CreateGLContext();
  void DestroyGLContext();
  void SwapBuffers();
  bool SetSwapInterval(int interval);
  // Whether the window can show its back buffer and keep it as it was, so
  // that a game may draw straight into it and still find its picture there
  // after the present. Never with vsync: the way that keeps it does not wait.
  bool CanPresentKeeping(bool vsync) const;
  // Shows the back buffer of a w x h client area and keeps the back buffer.
  void PresentKeeping(int w, int h);
  bool HasGLContext() const { return w_gl != nullptr; }

 private:
  SDL_Window* w_window = nullptr;
  void* w_gl = nullptr;
  std::u16string w_caption;
  int w_cursor = 0;
  bool w_stayOnTop = false;
  void* w_sdlCursor = nullptr;
};

// The one game window of the process.
CPlatformWindow& PlatformWindow();

// Handlers called from PumpMessages. Input gets every event; the others are
// the window's own notifications.
void SetInputHandler(std::function<void(const SDL_Event&)> handler);
void SetResizeHandler(std::function<void()> handler);
void SetPaintHandler(std::function<void()> handler);
void SetCloseHandler(std::function<void()> handler);
// Drains every pending event and hands each to the handlers.
void PumpMessages();
// While one of the runner's own dialogs is open it sees every event first;
// an event it takes (returns true) reaches no other handler. Empty: none.
void SetModalEventFilter(std::function<bool(const SDL_Event&)> filter);
// Events of the runner's other desktop windows (those that are not the game
// window, such as the debug window) go to this handler before anything else
// sees them, and to no other handler. Empty: none.
void SetOtherWindowHandler(std::function<void(const SDL_Event&)> handler);
// Sleeps until an event is pending or ms milliseconds have passed, so a
// waiting dialog does not spin.
void WaitForEvents(int ms);
// Called at the start of every PumpMessages, before an event is fetched, so a
// recorder can number the points where input arrives. Null removes it.
void SetPumpHook(void (*hook)());
