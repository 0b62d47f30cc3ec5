#pragma once
// The game's view of keyboard and mouse. The window's event handlers fill it
// between steps; the step reads it and clears what only lasts one step.
// Keys are virtual-key codes 0 to 255 (the numbers of the vk_ constants);
// mouse buttons are 1 left, 2 right, 3 middle.
#include <string>

#include "platform/Platform_Input.h"

constexpr int INPUT_KEY_COUNT = 256;
constexpr int INPUT_BUTTON_COUNT = 3;
// Typed text keeps this many characters before a new one is added.
constexpr size_t INPUT_STRING_LIMIT = 1024;

class CInputState final : public CInputSink {
 public:
  // ---- handlers of the window's events ----
  void KeyDown(int code) override;
  void KeyUp(int code) override;
  void CharTyped(char16_t ch) override;
  void ButtonDown(int button) override;
  void ButtonUp(int button) override;
  void Wheel(bool up) override;

  // ---- clearing ----
  void ClearInput();
  void ClearPressed();
  void ClearKey(int key);
  void ClearButton(int button);

  // ---- key map ----
  void SetMap(int from, int to);
  int GetMap(int key) const;
  void UnsetMap();

  // ---- queries; out-of-range codes answer false ----
  bool KeyIsDown(int key) const { return ValidKey(key) && in_keyDown[key]; }
  bool KeyIsPressed(int key) const { return ValidKey(key) && in_keyPressed[key]; }
  bool KeyIsReleased(int key) const { return ValidKey(key) && in_keyReleased[key]; }
  // Held for the step: down now, or went down since the last step.
  bool KeyIsHeld(int key) const { return KeyIsDown(key) || KeyIsPressed(key); }
  bool ButtonIsDown(int b) const { return ValidButton(b) && in_buttonDown[b - 1]; }
  bool ButtonIsPressed(int b) const { return ValidButton(b) && in_buttonPressed[b - 1]; }
  bool ButtonIsReleased(int b) const { return ValidButton(b) && in_buttonReleased[b - 1]; }

  // ---- the mouse position the step works with (room coordinates) ----
  // Moves the current position to the previous one and stores a new one.
  void MouseAdvance(double x, double y);

  static bool ValidKey(int key) { return key >= 0 && key < INPUT_KEY_COUNT; }
  static bool ValidButton(int b) { return b >= 1 && b <= INPUT_BUTTON_COUNT; }

  bool in_keyDown[INPUT_KEY_COUNT] = {};
  bool in_keyPressed[INPUT_KEY_COUNT] = {};
  bool in_keyReleased[INPUT_KEY_COUNT] = {};
  int in_lastKey = 0;
  int in_currentKey = 0;
  char16_t in_lastChar = 0;
  std::u16string in_string;
  int in_keyMap[INPUT_KEY_COUNT] = {};

  bool in_buttonDown[INPUT_BUTTON_COUNT] = {};
  bool in_buttonPressed[INPUT_BUTTON_COUNT] = {};
  bool in_buttonReleased[INPUT_BUTTON_COUNT] = {};
  int in_lastButton = 0;
  int in_currentButton = 0;
  bool in_wheelUp = false;
  bool in_wheelDown = false;

  double in_mouseX = 0, in_mouseY = 0;
  double in_mousePrevX = 0, in_mousePrevY = 0;

  CInputState() { UnsetMap(); }
};

// The one input state of the process; it receives the platform's input
// events from the moment it exists, which is when this program loads.
CInputState& InputState();

// Shorthands for the places that clear input (room entry, dialogs, errors,
// the end of the step).
void ClearInput();
void ClearPressed();

// While the game information is shown inside the game window or a splash
// screen shows, the handlers leave the state alone. Key releases go to the
// overlay instead: Esc closes the game information, a splash screen takes any
// key. The dialogs that own those windows fill these in; absent ones count as
// "not showing".
struct RInputOverlayHooks {
  bool (*h_gameInfoShown)() = nullptr;
  void (*h_gameInfoClose)() = nullptr;
  bool (*h_splashShowing)() = nullptr;
  void (*h_splashKey)(int key) = nullptr;
};
RInputOverlayHooks& InputOverlayHooks();
