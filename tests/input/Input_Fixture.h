/*
 * Builds SDL key, mouse-button and text events, and calls registered built-in functions by name.
 * Its gtest fixture starts video once per suite and binds the platform input; SDL_VIDEODRIVER is
 * set to the offscreen driver only if it is not already set. Before each test it drains queued SDL
 * events and resets the input state, the key map and the overlay hooks, so nothing carries over
 * between tests. Tests either Feed events straight to the handler, or Push them onto the SDL queue
 * for built-ins that fetch pending events themselves.
 */
#pragma once
// Shared set-up of the input tests: a headless window whose event pump feeds
// the input state, a clean state per test, and calls of registered functions.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include <cstdlib>
#include <initializer_list>

#include "runner/Run_Libraries.h"
#include "data/Data_Text.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Input.h"
#include "platform/Platform_Window.h"
#include "script/Code_Function.h"
#include "world/Input_State.h"

// Registers the built-ins on every call, finds the routine by name and runs it with both leading
// pointer arguments null. An unknown name records a failure and yields a default RValue. The
// argument list must not be longer than MAX_ARGUMENTS, the size of the slot array.
inline RValue CallInput(const char* name, std::initializer_list<RValue> args = {}) {
  FunctionsRegisterAll();
  int index = FunctionFindBuiltin(U16(name));
  EXPECT_GE(index, 0) << name;
  if (index < 0) return RValue();
  RValue slots[MAX_ARGUMENTS];
  int argc = 0;
  for (const RValue& v : args) slots[argc++] = v;
  RValue result;
  FunctionTable()[index].f_routine(nullptr, nullptr, argc, slots, result);
  return result;
}

// SDL_zero leaves every field the helper does not set at 0, such as the window id and the repeat
// flag; `down` drives both the event type and the pressed state.
inline SDL_Event KeyEvent(bool down, SDL_Scancode scancode, SDL_Keycode keycode, uint16_t mod = 0) {
  SDL_Event e;
  SDL_zero(e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = keycode;
  e.key.keysym.mod = mod;
  return e;
}

inline SDL_Event ButtonEvent(bool down, uint8_t button) {
  SDL_Event e;
  SDL_zero(e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

// SDL_strlcpy cuts the text to the event's fixed buffer and keeps it terminated.
inline SDL_Event TextEvent(const char* utf8) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  return e;
}

// SDL_PushEvent returns 1 once the event is queued. A failing ASSERT here returns only from Push,
// so the calling test goes on.
inline void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

class InputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // An overwrite flag of 0 keeps any value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("QUILLON_TEST", "1", 0);
    ASSERT_TRUE(PlatformVideoInit());
    PlatformInputBind();
  }
  void SetUp() override {
    PumpMessages();  // leftovers of earlier tests
    InputState().ClearInput();
    InputState().UnsetMap();
    // Overlay callbacks installed by one test are replaced by default-constructed hooks, so they
    // cannot swallow the next test's input.
    InputOverlayHooks() = RInputOverlayHooks();
  }
  // Hands events to the handler the way the pump does.
  static void Feed(std::initializer_list<SDL_Event> events) {
    // The SDL queue is bypassed, so each event takes effect at once and in the listed order.
    for (const SDL_Event& e : events) PlatformInputHandleEvent(e);
  }
  static CInputState& S() { return InputState(); }
};
