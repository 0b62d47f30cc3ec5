/*
 * Registers the script language's keyboard, mouse and joystick functions and binds the input
 * variables; all of them read or change the single state returned by InputState(). Key and button
 * checks go through KeyboardCheck and MouseCheckButton, which turn the special "any" and "none"
 * codes into scans over every key or button. The waits and the clear functions pump window
 * messages first, so events already queued reach the state before it is read or cleared. Message
 * pumping and the mouse position go through WorldHooks when those hooks are set.
 * RegisterInputFunctions performs every registration and also hands ClearInput to the error hooks.
 */
#include "world/Input_Functions.h"

#include "platform/Platform_Clock.h"
#include "platform/Platform_Input.h"
#include "platform/Platform_Signal.h"
#include "platform/Platform_Window.h"
#include "script/Code_Error.h"
#include "script/Code_Operator.h"
#include "script/Code_Variable.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"
#include "world/Input_Joystick.h"
#include "world/Input_State.h"
#include "world/World_Hooks.h"

namespace {
// Pause between polls in WaitFor, so that a wait does not spin the processor while nothing
// arrives.
constexpr int WAIT_SLEEP_MS = 50;

// Script arguments are reals, so key, button and joystick numbers are rounded to 32-bit integers
// first; e.g. 65.4 reads as 65.
int Int(const RValue* a, int i) { return RoundInt32(a[i].val); }
// Scripts see booleans as reals: 1 for true, 0 for false.
void SetBool(RValue& r, bool b) { r.SetReal(b ? 1 : 0); }

// Uses the world's own message handler when one is installed and falls back to the platform pump
// otherwise.
void ProcessWindowMessages() {
  if (auto process = WorldHooks().h_process_messages) process();
  else PumpMessages();
}

// Both coordinates are zeroed before the hook call, so without a views hook the mouse reads as
// 0,0.
void ViewsMouse(double& x, double& y) {
  x = y = 0;
  if (auto mouse = WorldHooks().h_views_mouse) mouse(x, y);
}

// Maps a phase to the matching query of the input state; any phase other than Down or Pressed is
// treated as Released.
bool StateOf(EInputPhase phase, int key) {
  const CInputState& s = InputState();
  switch (phase) {
    case EInputPhase::Down: return s.KeyIsDown(key);
    case EInputPhase::Pressed: return s.KeyIsPressed(key);
    default: return s.KeyIsReleased(key);
  }
}

bool ButtonStateOf(EInputPhase phase, int b) {
  const CInputState& s = InputState();
  switch (phase) {
    case EInputPhase::Down: return s.ButtonIsDown(b);
    case EInputPhase::Pressed: return s.ButtonIsPressed(b);
    default: return s.ButtonIsReleased(b);
  }
}

// Scans every code from 0 to 255, including codes 0 and 1, which KeyboardCheck otherwise reads as
// "no key" and "any key".
bool AnyKey(EInputPhase phase) {
  for (int k = 0; k < INPUT_KEY_COUNT; ++k)
    if (StateOf(phase, k)) return true;
  return false;
}

// Buttons are numbered from 1, so the scan runs from 1 to INPUT_BUTTON_COUNT (3) and not from 0.
bool AnyButton(EInputPhase phase) {
  for (int b = 1; b <= INPUT_BUTTON_COUNT; ++b)
    if (ButtonStateOf(phase, b)) return true;
  return false;
}

// Waits until `arrived` holds, pumping the window's events in between.
template <typename Arrived>
void WaitFor(Arrived arrived) {
  // The close-request count is taken before the loop, so a close asked for at any time during the
  // wait is seen as a change and ends it.
  uint64_t closes = PlatformCloseRequests();
  for (;;) {
    ProcessWindowMessages();
    if (arrived()) return;
    // Besides the awaited input, a new close request, the absence of any event source or a pending
    // signal ends the wait, so it cannot block with nothing able to wake it.
    if (PlatformCloseRequests() != closes || !PlatformEventsAvailable() || SignalPending()) return;
    ClockSleepMillis(WAIT_SLEEP_MS);
  }
}

// Each registration gives the script name, a handler that reads its arguments from a and writes
// its result into r, and the number of arguments.
void RegisterKeyboard() {
  FunctionRegisterAscii("keyboard_check", QL_HANDLER { SetBool(r, KeyboardCheck(EInputPhase::Down, Int(a, 0))); }, 1);
  FunctionRegisterAscii("keyboard_check_pressed", QL_HANDLER {
    SetBool(r, KeyboardCheck(EInputPhase::Pressed, Int(a, 0)));
  }, 1);
  FunctionRegisterAscii("keyboard_check_released", QL_HANDLER {
    SetBool(r, KeyboardCheck(EInputPhase::Released, Int(a, 0)));
  }, 1);
  FunctionRegisterAscii("keyboard_check_direct", QL_HANDLER { SetBool(r, PlatformKeyDirect(Int(a, 0))); }, 1);
  FunctionRegisterAscii("keyboard_get_numlock", QL_HANDLER { SetBool(r, PlatformNumLock()); }, 0);
  // Does nothing when the lock already matches; otherwise it sets the lock and sends the platform
  // a press followed by a release of one key code.
  FunctionRegisterAscii("keyboard_set_numlock", QL_HANDLER {
    bool on = IsTrue(a[0].val);
    if (PlatformNumLock() == on) return;
    PlatformSetNumLock(on);
    PlatformSendKey(144, true);
    PlatformSendKey(144, false);
  }, 1);
  FunctionRegisterAscii("keyboard_key_press", QL_HANDLER { PlatformSendKey(Int(a, 0), true); }, 1);
  FunctionRegisterAscii("keyboard_key_release", QL_HANDLER { PlatformSendKey(Int(a, 0), false); }, 1);
  // The map is applied by the key handlers, so later events of the first code are recorded under
  // the second.
  FunctionRegisterAscii("keyboard_set_map", QL_HANDLER { InputState().SetMap(Int(a, 0), Int(a, 1)); }, 2);
  FunctionRegisterAscii("keyboard_get_map", QL_HANDLER { r.SetReal(InputState().GetMap(Int(a, 0))); }, 1);
  FunctionRegisterAscii("keyboard_unset_map", QL_HANDLER { InputState().UnsetMap(); }, 0);
  // Pending window messages are handled first, so a key event already queued cannot set the key
  // again right after it was cleared.
  FunctionRegisterAscii("keyboard_clear", QL_HANDLER {
    int key = Int(a, 0);
    ProcessWindowMessages();
    InputState().ClearKey(key);
  }, 1);
  FunctionRegisterAscii("keyboard_wait", QL_HANDLER { KeyboardWait(); }, 0);
}

void RegisterMouse() {
  FunctionRegisterAscii("mouse_check_button", QL_HANDLER {
    SetBool(r, MouseCheckButton(EInputPhase::Down, Int(a, 0)));
  }, 1);
  FunctionRegisterAscii("mouse_check_button_pressed", QL_HANDLER {
    SetBool(r, MouseCheckButton(EInputPhase::Pressed, Int(a, 0)));
  }, 1);
  FunctionRegisterAscii("mouse_check_button_released", QL_HANDLER {
    SetBool(r, MouseCheckButton(EInputPhase::Released, Int(a, 0)));
  }, 1);
  FunctionRegisterAscii("mouse_clear", QL_HANDLER {
    int button = Int(a, 0);
    ProcessWindowMessages();
    InputState().ClearButton(button);
  }, 1);
  // The wheel flags stay set until ClearPressed resets them, so they hold for one step.
  FunctionRegisterAscii("mouse_wheel_up", QL_HANDLER { SetBool(r, InputState().in_wheelUp); }, 0);
  FunctionRegisterAscii("mouse_wheel_down", QL_HANDLER { SetBool(r, InputState().in_wheelDown); }, 0);
  FunctionRegisterAscii("mouse_wait", QL_HANDLER { MouseWait(); }, 0);
  // Pumps messages before clearing for the same reason as keyboard_clear: queued events would
  // otherwise refill the state afterwards.
  FunctionRegisterAscii("io_clear", QL_HANDLER {
    ProcessWindowMessages();
    ClearInput();
  }, 0);
  FunctionRegisterAscii("io_handle", QL_HANDLER { ProcessWindowMessages(); }, 0);
}

// Every joystick function takes the joystick id as its first argument; the axis functions pass
// axis numbers 0 to 5 in X, Y, Z, R, U, V order.
void RegisterJoystick() {
  FunctionRegisterAscii("joystick_exists", QL_HANDLER { SetBool(r, JoystickExists(Int(a, 0))); }, 1);
  FunctionRegisterAscii("joystick_direction", QL_HANDLER { r.SetReal(JoystickDirection(Int(a, 0))); }, 1);
  FunctionRegisterAscii("joystick_name", QL_HANDLER { r.SetString(JoystickName(Int(a, 0))); }, 1);
  FunctionRegisterAscii("joystick_axes", QL_HANDLER { r.SetReal(JoystickAxes(Int(a, 0))); }, 1);
  FunctionRegisterAscii("joystick_buttons", QL_HANDLER { r.SetReal(JoystickButtons(Int(a, 0))); }, 1);
  FunctionRegisterAscii("joystick_has_pov", QL_HANDLER { SetBool(r, JoystickHasPov(Int(a, 0))); }, 1);
  FunctionRegisterAscii("joystick_check_button", QL_HANDLER {
    SetBool(r, JoystickCheckButton(Int(a, 0), Int(a, 1)));
  }, 2);
  FunctionRegisterAscii("joystick_xpos", QL_HANDLER { r.SetReal(JoystickAxisPos(Int(a, 0), 0)); }, 1);
  FunctionRegisterAscii("joystick_ypos", QL_HANDLER { r.SetReal(JoystickAxisPos(Int(a, 0), 1)); }, 1);
  FunctionRegisterAscii("joystick_zpos", QL_HANDLER { r.SetReal(JoystickAxisPos(Int(a, 0), 2)); }, 1);
  FunctionRegisterAscii("joystick_rpos", QL_HANDLER { r.SetReal(JoystickAxisPos(Int(a, 0), 3)); }, 1);
  FunctionRegisterAscii("joystick_upos", QL_HANDLER { r.SetReal(JoystickAxisPos(Int(a, 0), 4)); }, 1);
  FunctionRegisterAscii("joystick_vpos", QL_HANDLER { r.SetReal(JoystickAxisPos(Int(a, 0), 5)); }, 1);
  FunctionRegisterAscii("joystick_pov", QL_HANDLER { r.SetReal(JoystickPov(Int(a, 0))); }, 1);
}

// The built-in variables are registered first so that the names exist before their handlers are
// attached; mouse_x and mouse_y get no setter.
void BindVariables() {
  BuiltinVarsRegisterAll();
  BuiltinVarBind(u"mouse_x", MouseXGet, nullptr);
  BuiltinVarBind(u"mouse_y", MouseYGet, nullptr);
  BuiltinVarBind(u"mouse_button", MouseButtonGet, MouseButtonSet);
  BuiltinVarBind(u"mouse_lastbutton", MouseLastButtonGet, MouseLastButtonSet);
  BuiltinVarBind(u"keyboard_key", KeyboardKeyGet, KeyboardKeySet);
  BuiltinVarBind(u"keyboard_lastkey", KeyboardLastKeyGet, KeyboardLastKeySet);
  BuiltinVarBind(u"keyboard_lastchar", KeyboardLastCharGet, KeyboardLastCharSet);
  BuiltinVarBind(u"keyboard_string", KeyboardStringGet, KeyboardStringSet);
}

// Shared getter tail: stores x as a real and reports success.
bool GetReal(RValue& v, double x) {
  v.SetReal(x);
  return true;
}

// Stores a rounded value when it lies in [low, high]; others are ignored.
bool SetInRange(int& field, const RValue& v, int low, int high) {
  int n = RoundInt32(v.val);
  if (v.IsReal() && n >= low && n <= high) field = n;
  return true;
}
}  // namespace

// For example, key 0 in the Down phase is true only when no code 0 to 255 is held; codes below 0
// or from 256 up answer false without looking at the state.
bool KeyboardCheck(EInputPhase phase, int key) {
  if (key == 0) return !AnyKey(phase);
  if (key == 1) return AnyKey(phase);
  return key >= 2 && key < INPUT_KEY_COUNT && StateOf(phase, key);
}

// -1 and 0 scan all three buttons; any other value goes straight to ButtonStateOf, whose range
// check answers false outside 1 to 3.
bool MouseCheckButton(EInputPhase phase, int button) {
  if (button == -1) return AnyButton(phase);
  if (button == 0) return !AnyButton(phase);
  return ButtonStateOf(phase, button);
}

// in_lastKey is zeroed first so that a key pressed before the call does not end the wait; KeyDown
// sets it again on the next accepted press.
void KeyboardWait() {
  InputState().in_lastKey = 0;
  WaitFor([] { return InputState().in_lastKey != 0; });
}

// Same scheme as KeyboardWait, using the last mouse button that ButtonDown records.
void MouseWait() {
  InputState().in_lastButton = 0;
  WaitFor([] { return InputState().in_lastButton != 0; });
}

// Binding comes before clearing, so nothing recorded before the window was bound survives.
void InputBindWindow() {
  PlatformInputBind();
  ClearInput();
}

// While the application is not active the whole state is cleared on each step, so keys held when
// focus was lost do not stay down.
void InputStepFocus() {
  if (!PlatformAppActive()) ClearInput();
}

// Reads the mouse through the views and shifts it into the state, which keeps the previous
// position for the step.
void InputStepMouse() {
  double x, y;
  ViewsMouse(x, y);
  InputState().MouseAdvance(x, y);
}

// Reads through the views on each access rather than from the stored state, so the value can
// differ from what InputStepMouse stored earlier in the step.
bool MouseXGet(CInstance*, int32_t, RValue& v) {
  double x, y;
  ViewsMouse(x, y);
  return GetReal(v, x);
}
bool MouseYGet(CInstance*, int32_t, RValue& v) {
  double x, y;
  ViewsMouse(x, y);
  return GetReal(v, y);
}
bool MouseButtonGet(CInstance*, int32_t, RValue& v) { return GetReal(v, InputState().in_currentButton); }
// Accepts only 1 to 3, so a script cannot set the current button back to 0 (no button).
bool MouseButtonSet(CInstance*, int32_t, const RValue& v) {
  return SetInRange(InputState().in_currentButton, v, 1, INPUT_BUTTON_COUNT);
}
bool MouseLastButtonGet(CInstance*, int32_t, RValue& v) { return GetReal(v, InputState().in_lastButton); }
bool MouseLastButtonSet(CInstance*, int32_t, const RValue& v) {
  return SetInRange(InputState().in_lastButton, v, 1, INPUT_BUTTON_COUNT);
}
bool KeyboardKeyGet(CInstance*, int32_t, RValue& v) { return GetReal(v, InputState().in_currentKey); }
// Accepts any code from 0 to 255; other values are ignored.
bool KeyboardKeySet(CInstance*, int32_t, const RValue& v) {
  return SetInRange(InputState().in_currentKey, v, 0, INPUT_KEY_COUNT - 1);
}
bool KeyboardLastKeyGet(CInstance*, int32_t, RValue& v) { return GetReal(v, InputState().in_lastKey); }
bool KeyboardLastKeySet(CInstance*, int32_t, const RValue& v) {
  return SetInRange(InputState().in_lastKey, v, 0, INPUT_KEY_COUNT - 1);
}
// The last typed character as a one-character string; before any typing it holds the character 0
// rather than being empty.
bool KeyboardLastCharGet(CInstance*, int32_t, RValue& v) {
  v.SetString(std::u16string(1, InputState().in_lastChar));
  return true;
}
// Only the first character of a non-empty string is kept; numbers and empty strings leave the
// character unchanged.
bool KeyboardLastCharSet(CInstance*, int32_t, const RValue& v) {
  if (v.IsString() && !v.Text().empty()) InputState().in_lastChar = v.Text()[0];
  return true;
}
bool KeyboardStringGet(CInstance*, int32_t, RValue& v) {
  v.SetString(InputState().in_string);
  return true;
}
// Non-strings are stored as their text form; when NumberToText yields no text, the string becomes
// empty.
bool KeyboardStringSet(CInstance*, int32_t, const RValue& v) {
  if (v.IsString()) InputState().in_string = v.Text();
  else InputState().in_string = NumberToText(v.val).value_or(std::u16string());
  return true;
}

void RegisterInputFunctions() {
  RegisterKeyboard();
  RegisterMouse();
  RegisterJoystick();
  BindVariables();
  ErrorHooks().h_clear_input = ClearInput;
}
