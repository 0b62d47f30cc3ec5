#include "platform/Platform_System.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <sys/resource.h>
#include <unistd.h>

#include "data/Data_Text.h"
#include "platform/Platform_Window.h"

namespace {
std::u16string g_title;
}  // namespace

bool ClipboardHasText() { return PlatformVideoInit() && SDL_HasClipboardText() == SDL_TRUE; }

std::u16string ClipboardGetText() {
  if (!PlatformVideoInit()) return u"";
  char* text = SDL_GetClipboardText();  // never null; empty on failure
  std::u16string result = text ? Utf8ToUtf16(text) : u"";
  SDL_free(text);
  return result;
}

bool ClipboardSetText(const std::u16string& text) {
  return PlatformVideoInit() && SDL_SetClipboardText(Utf16ToUtf8(text).c_str()) == 0;
}

void ApplicationTitleSet(const std::u16string& title) {
  g_title = title;
  // Read by SDL when it names the application to the desktop (screen saver
  // inhibition, audio streams); the window caption stays the game's own.
  SDL_SetHint(SDL_HINT_APP_NAME, Utf16ToUtf8(title).c_str());
}

const std::u16string& ApplicationTitle() { return g_title; }

double NativeWindowHandle() {
  SDL_Window* window = PlatformWindow().Handle();
  if (!window) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
    return static_cast<double>(info.info.x11.window);
  return SDL_GetWindowID(window);
}

int ProgramPrioritySet(int level) {
  // The priority class and thread level pairs of the game, as nice values of
  // the calling thread (on Linux nice applies per thread).
  static const int kNice[] = {19, 10, 5, 0, -5, -10, -20};
  int nice = (level >= -3 && level <= 3) ? kNice[level + 3] : 0;
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
  return nice;
}
