/*
 * Holds the process-wide keyboard and mouse state that the platform's event sink writes and the
 * script functions read. The state is a function-local static that registers itself as the
 * platform sink on first use, and a namespace-scope reference forces that first use when the
 * program loads. Each event handler first asks the overlay hooks whether the game information or a
 * splash screen is showing, and then drops or redirects the event. Pressed, released and wheel
 * flags last one step and are cleared by ClearPressed, while down flags persist until the matching
 * release or a clear.
 */
#include "world/Input_State.h"

#include <algorithm>

namespace {
bool GameInfoShown() {
  auto f = InputOverlayHooks().h_gameInfoShown;
  return f && f();
}
bool SplashShowing() {
  auto f = InputOverlayHooks().h_splashShowing;
  return f && f();
}
bool OverlayShowing() { return GameInfoShown() || SplashShowing(); }

constexpr int KEY_ESCAPE = 27;
constexpr char16_t CHAR_BACKSPACE = 8;
}  // namespace

RInputOverlayHooks& InputOverlayHooks() {
  static RInputOverlayHooks hooks;
  return hooks;
}

CInputState& InputState() {
  // The lambda runs only on the first call, so the sink is registered once.
  static CInputState& state = *[] {
    static CInputState s;
    PlatformInputSetSink(&s);
    return &s;
  }();
  return state;
}
namespace {
// Exists at load time, so no event reaches the platform before its receiver.
[[maybe_unused]] CInputState& g_inputAtLoad = InputState();
}  // namespace

void ClearInput() { InputState().ClearInput(); }
void ClearPressed() { InputState().ClearPressed(); }

void CInputState::KeyDown(int code) {
  if (OverlayShowing()) return;
  // The map is applied before validation, so mapping a key to a code outside 0 to 255 makes that
  // key's events vanish.
  int k = GetMap(code);
  if (!ValidKey(k)) return;
  in_lastKey = in_currentKey = k;
  // Auto-repeat sends more downs: only the first one counts as a press.
  if (!in_keyDown[k]) in_keyPressed[k] = true;
  in_keyDown[k] = true;
}

void CInputState::KeyUp(int code) {
  if (GameInfoShown()) {
    // Only the release of Esc closes the game information; every other release is swallowed while
    // it shows.
    if (code == KEY_ESCAPE && InputOverlayHooks().h_gameInfoClose) InputOverlayHooks().h_gameInfoClose();
    return;
  }
  if (SplashShowing()) {
    if (InputOverlayHooks().h_splashKey) InputOverlayHooks().h_splashKey(code);
    return;
  }
  int k = GetMap(code);
  if (!ValidKey(k)) return;
  // The current key returns to 0 only when the released key is the current one; releasing an older
  // key keeps it.
  if (k == in_currentKey) in_currentKey = 0;
  in_keyDown[k] = false;
  in_keyReleased[k] = true;
}

void CInputState::CharTyped(char16_t ch) {
  if (OverlayShowing()) return;
  in_lastChar = ch;
  // Trimmed before the new character, so the text may briefly hold one more
  // than the limit.
  if (in_string.size() > INPUT_STRING_LIMIT) in_string.erase(0, in_string.size() - INPUT_STRING_LIMIT);
  // Backspace removes the last character, control codes below 32 are dropped, and everything else
  // is appended.
  if (ch == CHAR_BACKSPACE) {
    if (!in_string.empty()) in_string.pop_back();
  } else if (ch > 31) {
    in_string.push_back(ch);
  }
}

void CInputState::ButtonDown(int button) {
  // Unlike KeyDown, a repeated down while the button is already held still sets the pressed flag.
  if (OverlayShowing() || !ValidButton(button)) return;
  in_lastButton = in_currentButton = button;
  in_buttonDown[button - 1] = true;
  in_buttonPressed[button - 1] = true;
}

void CInputState::ButtonUp(int button) {
  if (OverlayShowing() || !ValidButton(button)) return;
  // Any release ends the current button, even while another is still held.
  in_currentButton = 0;
  in_buttonDown[button - 1] = false;
  in_buttonReleased[button - 1] = true;
}

void CInputState::Wheel(bool up) {
  if (OverlayShowing()) return;
  (up ? in_wheelUp : in_wheelDown) = true;
}

// Resets everything except the key map and the mouse positions.
void CInputState::ClearInput() {
  in_string.clear();
  in_lastKey = in_currentKey = 0;
  in_lastChar = 0;
  std::fill(std::begin(in_keyDown), std::end(in_keyDown), false);
  std::fill(std::begin(in_keyPressed), std::end(in_keyPressed), false);
  std::fill(std::begin(in_keyReleased), std::end(in_keyReleased), false);
  in_lastButton = in_currentButton = 0;
  std::fill(std::begin(in_buttonDown), std::end(in_buttonDown), false);
  std::fill(std::begin(in_buttonPressed), std::end(in_buttonPressed), false);
  std::fill(std::begin(in_buttonReleased), std::end(in_buttonReleased), false);
  in_wheelUp = in_wheelDown = false;
}

// Keeps the down flags, the current and last codes and the typed text; only the one-step flags are
// reset.
void CInputState::ClearPressed() {
  std::fill(std::begin(in_keyPressed), std::end(in_keyPressed), false);
  std::fill(std::begin(in_keyReleased), std::end(in_keyReleased), false);
  std::fill(std::begin(in_buttonPressed), std::end(in_buttonPressed), false);
  std::fill(std::begin(in_buttonReleased), std::end(in_buttonReleased), false);
  in_wheelUp = in_wheelDown = false;
}

void CInputState::ClearKey(int key) {
  if (!ValidKey(key)) return;
  in_keyDown[key] = in_keyPressed[key] = in_keyReleased[key] = false;
}

void CInputState::ClearButton(int button) {
  if (!ValidButton(button)) return;
  in_buttonDown[button - 1] = in_buttonPressed[button - 1] = in_buttonReleased[button - 1] = false;
}

void CInputState::SetMap(int from, int to) {
  if (ValidKey(from)) in_keyMap[from] = to;
}

// Codes outside 0 to 255 pass through unchanged.
int CInputState::GetMap(int key) const { return ValidKey(key) ? in_keyMap[key] : key; }

// Restores the identity map, the same one the constructor sets up.
void CInputState::UnsetMap() {
  for (int i = 0; i < INPUT_KEY_COUNT; ++i) in_keyMap[i] = i;
}

void CInputState::MouseAdvance(double x, double y) {
  in_mousePrevX = in_mouseX;
  in_mousePrevY = in_mouseY;
  in_mouseX = x;
  in_mouseY = y;
}
