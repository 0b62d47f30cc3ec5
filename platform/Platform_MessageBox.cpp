/*
 * Shows messages, yes/no questions and error choices in SDL boxes, only when PlatformCanShowBox
 * finds someone who could see them. Messages and questions always go to stderr first; error boxes
 * do not. Each box is shown while a CSignalWatch is alive. Title and text are copied into strings
 * to get the NUL-terminated form SDL takes.
 */
#include "platform/Platform_MessageBox.h"

#include <SDL.h>

#include "platform/Platform_Signal.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

bool PlatformCanShowBox() {
  // A non-empty QUILLON_TEST wins over everything, then the offscreen and dummy drivers; after
  // that a non-empty X or Wayland display is required.
  if (EnvSet("QUILLON_TEST")) return false;
  if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
    std::string d = driver;
    if (d == "offscreen" || d == "dummy") return false;
  }
  return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

void PlatformMessageBox(std::string_view title, std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  if (!PlatformCanShowBox()) return;
  std::string t(title), m(text);
  CSignalWatch watch;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, t.c_str(), m.c_str(), nullptr);
}

bool PlatformQuestionBox(std::string_view title, std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  // Nobody can answer here, so the question counts as answered Yes.
  if (!PlatformCanShowBox()) return true;
  std::string t(title), m(text);
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
  };
  SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION, nullptr, t.c_str(), m.c_str(), 2, buttons, nullptr};
  int answer = 0;
  CSignalWatch watch;
  // A box that fails to appear also answers Yes.
  if (SDL_ShowMessageBox(&data, &answer) != 0) return true;
  return answer == 1;
}

int PlatformErrorBox(std::string_view title, std::string_view text, std::initializer_list<const char*> buttons) {
  if (!PlatformCanShowBox()) return -1;
  std::vector<SDL_MessageBoxButtonData> data_buttons;
  for (const char* label : buttons) {
    Uint32 flags = data_buttons.empty() ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
    // Button ids are their indexes, so SDL reports the pressed button's position in the list; only
    // the first answers Return.
    data_buttons.push_back({flags, static_cast<int>(data_buttons.size()), label});
  }
  std::string t(title), m(text);
  SDL_MessageBoxData data{SDL_MESSAGEBOX_ERROR, nullptr, t.c_str(), m.c_str(),
                          static_cast<int>(data_buttons.size()), data_buttons.data(), nullptr};
  int pressed = -1;
  CSignalWatch watch;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return -1;
  return pressed;
}
