/*
 * Reads two joystick slots on demand through SDL. The subsystem is started once, on first use,
 * with joystick events ignored, so state is polled with SDL_JoystickUpdate. Each slot keeps open
 * the device whose SDL index equals the slot, reopening it after a detach, and never the device
 * held by the other slot. JoystickPosition and JoystickCaps both go through SlotDevice and convert
 * what they read into the header's ranges.
 */
#include "platform/Platform_Joystick.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "data/Data_Text.h"

namespace {
constexpr int SLOT_COUNT = 2;
SDL_Joystick* g_open[SLOT_COUNT] = {};
bool g_tried = false, g_up = false;

bool SubsystemUp() {
  // Tried only once: a failed start is remembered, and every later call returns false.
  if (!g_tried) {
    g_tried = true;
    // Games read the stick whether or not their window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    g_up = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    // Read on demand: no events to pile up in the queue.
    if (g_up) SDL_JoystickEventState(SDL_IGNORE);
  }
  return g_up;
}

bool HeldByOtherSlot(int slot, SDL_JoystickID id) {
  for (int s = 0; s < SLOT_COUNT; ++s)
    if (s != slot && g_open[s] && SDL_JoystickInstanceID(g_open[s]) == id) return true;
  return false;
}

// The device of a slot, refreshed: SDL's device index equal to the slot, kept
// open for as long as it stays attached.
SDL_Joystick* SlotDevice(int slot) {
  if (slot < 0 || slot >= SLOT_COUNT || !SubsystemUp()) return nullptr;
  SDL_JoystickUpdate();
  SDL_Joystick*& joy = g_open[slot];
  if (joy && !SDL_JoystickGetAttached(joy)) {
    SDL_JoystickClose(joy);
    joy = nullptr;
  }
  // Opens only when a device exists at index slot and the other slot does not already hold it,
  // which can happen once devices are renumbered.
  if (!joy && slot < SDL_NumJoysticks() && !HeldByOtherSlot(slot, SDL_JoystickGetDeviceInstanceID(slot))) {
    joy = SDL_JoystickOpen(slot);
    // A freshly opened device reads its state on the next update.
    if (joy) SDL_JoystickUpdate();
  }
  return joy;
}

uint32_t AxisValue(SDL_Joystick* joy, int axis) {
  if (axis >= SDL_JoystickNumAxes(joy)) return JOY_AXIS_CENTRE;
  // SDL axes run from -32768 to 32767; adding 32768 gives 0 to 65535, so SDL's 0 becomes 32768.
  return static_cast<uint32_t>(SDL_JoystickGetAxis(joy, axis) + 32768);
}

uint32_t ButtonWord(SDL_Joystick* joy) {
  uint32_t word = 0;
  // Capped at 32 so the shift stays inside the word; buttons past the 32nd are not reported.
  int count = std::min(SDL_JoystickNumButtons(joy), JOY_BUTTON_LIMIT);
  for (int b = 0; b < count; ++b)
    if (SDL_JoystickGetButton(joy, b)) word |= 1u << b;
  return word;
}

uint32_t PovValue(SDL_Joystick* joy) {
  if (SDL_JoystickNumHats(joy) < 1) return JOY_POV_CENTRED;
  switch (SDL_JoystickGetHat(joy, 0)) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return JOY_POV_CENTRED;
  }
}
}  // namespace

bool JoystickPosition(int slot, uint32_t fields, RJoyPosition& position) {
  SDL_Joystick* joy = SlotDevice(slot);
  if (!joy) return false;
  for (int a = 0; a < JOY_AXIS_COUNT; ++a)
    if (fields & (JOY_FIELD_X << a)) position.j_axis[a] = AxisValue(joy, a);
  if (fields & JOY_FIELD_BUTTONS) position.j_buttons = ButtonWord(joy);
  if (fields & JOY_FIELD_POV) position.j_pov = PovValue(joy);
  return true;
}

bool JoystickCaps(int slot, RJoyCaps& caps) {
  SDL_Joystick* joy = SlotDevice(slot);
  if (!joy) return false;
  const char* name = SDL_JoystickName(joy);
  caps.j_name = Utf8ToUtf16(name ? name : "");
  // Cut to 32 UTF-16 units, the limit RJoyCaps states.
  if (caps.j_name.size() > 32) caps.j_name.resize(32);
  caps.j_axes = std::clamp(SDL_JoystickNumAxes(joy), 0, JOY_AXIS_COUNT);
  caps.j_buttons = std::clamp(SDL_JoystickNumButtons(joy), 0, JOY_BUTTON_LIMIT);
  caps.j_hasPov = SDL_JoystickNumHats(joy) > 0;
  return true;
}

void JoystickCloseAll() {
  for (SDL_Joystick*& joy : g_open) {
    if (joy) SDL_JoystickClose(joy);
    joy = nullptr;
  }
}
