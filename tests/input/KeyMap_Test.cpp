#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include "platform/Platform_Input.h"

namespace {
struct RKeyCase {
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  bool numlock;
  int vk;
};

// The codes games test for, by the key SDL reports.
const RKeyCase kCases[] = {
    // Letters follow the layout; without a Latin letter, their position.
    {SDL_SCANCODE_A, SDLK_a, true, 65},
    {SDL_SCANCODE_Z, SDLK_z, true, 90},
    {SDL_SCANCODE_Q, SDLK_a, true, 65},        // AZERTY: the Q position types "a"
    {SDL_SCANCODE_A, 0x0444, true, 65},        // Cyrillic layout: position A
    {SDL_SCANCODE_SEMICOLON, SDLK_m, true, 77},  // AZERTY: "m" right of L...
    {SDL_SCANCODE_M, SDLK_COMMA, true, 188},     // ...and "," where US has M
    // Digits by position, whatever the layout types there.
    {SDL_SCANCODE_0, SDLK_0, true, 48},
    {SDL_SCANCODE_1, SDLK_AMPERSAND, true, 49},
    {SDL_SCANCODE_9, SDLK_9, true, 57},
    // Function keys.
    {SDL_SCANCODE_F1, SDLK_F1, true, 112},
    {SDL_SCANCODE_F12, SDLK_F12, true, 123},
    {SDL_SCANCODE_F13, SDLK_F13, true, 124},
    {SDL_SCANCODE_F24, SDLK_F24, true, 135},
    // Arrows and editing keys.
    {SDL_SCANCODE_LEFT, SDLK_LEFT, true, 37},
    {SDL_SCANCODE_UP, SDLK_UP, true, 38},
    {SDL_SCANCODE_RIGHT, SDLK_RIGHT, true, 39},
    {SDL_SCANCODE_DOWN, SDLK_DOWN, true, 40},
    {SDL_SCANCODE_HOME, SDLK_HOME, true, 36},
    {SDL_SCANCODE_END, SDLK_END, true, 35},
    {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, true, 33},
    {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, true, 34},
    {SDL_SCANCODE_INSERT, SDLK_INSERT, true, 45},
    {SDL_SCANCODE_DELETE, SDLK_DELETE, true, 46},
    {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true, 8},
    {SDL_SCANCODE_TAB, SDLK_TAB, true, 9},
    {SDL_SCANCODE_RETURN, SDLK_RETURN, true, 13},
    {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true, 27},
    {SDL_SCANCODE_SPACE, SDLK_SPACE, true, 32},
    {SDL_SCANCODE_PAUSE, SDLK_PAUSE, true, 19},
    {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, true, 44},
    // Both keys of a modifier give the generic code.
    {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true, 16},
    {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true, 16},
    {SDL_SCANCODE_LCTRL, SDLK_LCTRL, true, 17},
    {SDL_SCANCODE_RCTRL, SDLK_RCTRL, true, 17},
    {SDL_SCANCODE_LALT, SDLK_LALT, true, 18},
    {SDL_SCANCODE_RALT, SDLK_RALT, true, 18},
    {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, true, 20},
    {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, true, 144},
    {SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, true, 145},
    // The keypad: digits with Num Lock, the printed navigation keys without.
    {SDL_SCANCODE_KP_0, SDLK_KP_0, true, 96},
    {SDL_SCANCODE_KP_5, SDLK_KP_5, true, 101},
    {SDL_SCANCODE_KP_9, SDLK_KP_9, true, 105},
    {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, true, 110},
    {SDL_SCANCODE_KP_0, SDLK_KP_0, false, 45},
    {SDL_SCANCODE_KP_1, SDLK_KP_1, false, 35},
    {SDL_SCANCODE_KP_5, SDLK_KP_5, false, 12},
    {SDL_SCANCODE_KP_8, SDLK_KP_8, false, 38},
    {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, 46},
    {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, false, 111},
    {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, true, 106},
    {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, true, 109},
    {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, false, 107},
    {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true, 13},
    // Punctuation at its US-layout place.
    {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, true, 186},
    {SDL_SCANCODE_EQUALS, SDLK_EQUALS, true, 187},
    {SDL_SCANCODE_COMMA, SDLK_COMMA, true, 188},
    {SDL_SCANCODE_MINUS, SDLK_MINUS, true, 189},
    {SDL_SCANCODE_PERIOD, SDLK_PERIOD, true, 190},
    {SDL_SCANCODE_SLASH, SDLK_SLASH, true, 191},
    {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, true, 192},
    {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, true, 219},
    {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, true, 220},
    {SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, true, 221},
    {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, true, 222},
    {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, true, 226},
    {SDL_SCANCODE_LGUI, SDLK_LGUI, true, 91},
    {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, true, 93},
    // Keys without a code are left out.
    {SDL_SCANCODE_KP_EQUALS, SDLK_KP_EQUALS, true, -1},
    {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, true, -1},
};
}  // namespace

TEST(KeyMap, SdlKeysBecomeVirtualKeyCodes) {
  for (const RKeyCase& c : kCases)
    EXPECT_EQ(VirtualKeyFor(c.scancode, c.keycode, c.numlock), c.vk)
        << SDL_GetScancodeName(c.scancode) << " numlock " << c.numlock;
}

// Every code the mapping gives indexes the 256-entry key tables.
TEST(KeyMap, EveryCodeFitsTheKeyTables) {
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    for (bool numlock : {false, true}) {
      int vk = VirtualKeyFor(s, 0, numlock);
      EXPECT_TRUE(vk == -1 || (vk > 0 && vk < 256)) << s;
    }
  }
}
