/*
 * Drives the input state through the SDL event handler and the script built-ins. It covers the key
 * map, the current and last key, the step phases around ClearPressed, the typed string, mouse
 * buttons and wheel, the clearing calls, range rules of the built-in variables, keys sent through
 * the pump, waits, overlay hooks, and mouse coordinates through views. GetVar and SetVar reach
 * built-in variables the way CallInput reaches functions. Every test starts from the state the
 * fixture cleared.
 */
#include <string>

#include "runner/Run_Libraries.h"
#include "script/Code_Variable.h"
#include "tests/input/Input_Fixture.h"
#include "world/Input_Functions.h"

namespace {
SDL_Event KeyA(bool down) { return KeyEvent(down, SDL_SCANCODE_A, SDLK_a); }
SDL_Event KeyB(bool down) { return KeyEvent(down, SDL_SCANCODE_B, SDLK_b); }

// Looks the variable up and calls its getter with a null first pointer and index 0. A missing
// variable or getter, or a failed get, records a failure and returns the default RValue.
RValue GetVar(const char16_t* name) {
  FunctionsRegisterAll();
  RValue v;
  const RBuiltinVar* b = BuiltinVarGet(BuiltinVarFind(name));
  EXPECT_TRUE(b && b->b_get && b->b_get(nullptr, 0, v)) << Utf16ToUtf8(name);
  return v;
}

// The ASSERT returns from this helper when the variable is missing or read-only, so the setter is
// only reached for writable variables.
void SetVar(const char16_t* name, const RValue& value) {
  FunctionsRegisterAll();
  const RBuiltinVar* b = BuiltinVarGet(BuiltinVarFind(name));
  ASSERT_TRUE(b && b->b_writable && b->b_set) << Utf16ToUtf8(name);
  EXPECT_TRUE(b->b_set(nullptr, 0, value));
}
}  // namespace

TEST_F(InputTest, KeyMapRenamesArrivingKeysButNotTheirCharacter) {
  // Maps 65 to 66, so the A key arrives as code 66. A code with no entry, such as 300, maps to
  // itself.
  CallInput("keyboard_set_map", {65, 66});
  EXPECT_EQ(CallInput("keyboard_get_map", {65}).val, 66);
  EXPECT_EQ(CallInput("keyboard_get_map", {300}).val, 300);
  // The map applies to the key event only; the text event still delivers "a" as the last
  // character.
  Feed({KeyA(true), TextEvent("a")});
  EXPECT_TRUE(S().KeyIsDown(66));
  EXPECT_TRUE(S().KeyIsPressed(66));
  EXPECT_FALSE(S().KeyIsDown(65));
  EXPECT_EQ(S().in_lastKey, 66);
  EXPECT_EQ(S().in_currentKey, 66);
  EXPECT_EQ(Utf16ToUtf8(GetVar(u"keyboard_lastchar").Text()), "a");
  Feed({KeyA(false)});
  EXPECT_TRUE(S().KeyIsReleased(66));

  // A key mapped outside the tables is dropped altogether.
  CallInput("keyboard_set_map", {66, -1});
  // With B mapped to -1, its press is dropped before it reaches the state. in_lastKey keeps the 66
  // left by the mapped A, and no Down state appears for 66.
  Feed({KeyB(true)});
  EXPECT_EQ(S().in_lastKey, 66);
  EXPECT_FALSE(KeyboardCheck(EInputPhase::Down, 66));

  CallInput("keyboard_unset_map");
  EXPECT_EQ(CallInput("keyboard_get_map", {65}).val, 65);
  EXPECT_EQ(CallInput("keyboard_get_map", {66}).val, 66);
}

TEST_F(InputTest, CurrentKeyEndsWhenTheLatestKeyGoesUp) {
  // A then B go down, so B becomes current; B going up ends the current key (0) even though A is
  // still held, while lastkey keeps 66.
  Feed({KeyA(true), KeyB(true), KeyB(false)});
  EXPECT_EQ(GetVar(u"keyboard_key").val, 0);
  EXPECT_EQ(GetVar(u"keyboard_lastkey").val, 66);
  EXPECT_TRUE(S().KeyIsDown(65));
  EXPECT_FALSE(S().KeyIsDown(66));
  // Releasing a key that is not the current one leaves the current key alone.
  Feed({KeyB(true), KeyA(false)});
  EXPECT_EQ(S().in_currentKey, 66);
}

TEST_F(InputTest, PressAndReleaseBetweenStepsLastOneStep) {
  // A press and a release before the next step leave Down false but both Pressed and Released
  // true.
  Feed({KeyA(true), KeyA(false)});
  EXPECT_FALSE(KeyboardCheck(EInputPhase::Down, 65));
  EXPECT_TRUE(KeyboardCheck(EInputPhase::Pressed, 65));
  EXPECT_TRUE(KeyboardCheck(EInputPhase::Released, 65));
  EXPECT_TRUE(S().KeyIsHeld(65));  // the step treats pressed as held
  // ClearPressed ends the one-step phases, so neither held-by-press nor released survives it.
  ClearPressed();
  EXPECT_FALSE(S().KeyIsHeld(65));
  EXPECT_FALSE(KeyboardCheck(EInputPhase::Released, 65));

  // Auto-repeat downs of a held key are not new presses.
  Feed({KeyA(true)});
  ClearPressed();
  Feed({KeyA(true)});
  EXPECT_TRUE(KeyboardCheck(EInputPhase::Down, 65));
  EXPECT_FALSE(KeyboardCheck(EInputPhase::Pressed, 65));
  EXPECT_EQ(S().in_lastKey, 65);
}

TEST_F(InputTest, KeyboardCheckNoKeyAnyKeyAndRange) {
  // idle is the expected keyboard_check answer with no key down, held200 the answer while code 200
  // is held. 0 means no key and 1 means any key; 65 is not held, and -1 and 256 are out of range,
  // so they read 0 in both states.
  struct Case { double key; bool idle, held200; };
  const Case cases[] = {
      {0, true, false}, {1, false, true}, {200, false, true}, {65, false, false},
      {-1, false, false}, {256, false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CallInput("keyboard_check", {c.key}).val, c.idle) << c.key;
  S().KeyDown(200);  // a code beyond the event tables is still reported
  for (const Case& c : cases) {
    EXPECT_EQ(CallInput("keyboard_check", {c.key}).val, c.held200) << c.key;
    EXPECT_EQ(CallInput("keyboard_check_pressed", {c.key}).val, c.held200) << c.key;
  }
  // Nothing has been released, so the no-key query of keyboard_check_released answers 1.
  EXPECT_EQ(CallInput("keyboard_check_released", {0}).val, 1);
  // Arguments are rounded to the nearest integer, halves to even.
  EXPECT_EQ(CallInput("keyboard_check", {200.4}).val, 1);
  EXPECT_EQ(CallInput("keyboard_check", {0.5}).val, 0);  // 0.5 -> 0: "no key"
}

TEST_F(InputTest, TypedStringRules) {
  // 1100 characters are typed, but only the last 1025 are kept. The first kept one is number 75:
  // 'a' + 75 % 26 = 'x'. The last is 'a' + 1099 % 26 = 'h'.
  for (int i = 0; i < 1100; ++i) S().CharTyped(u'a' + i % 26);
  ASSERT_EQ(S().in_string.size(), 1025u);
  EXPECT_EQ(S().in_string.back(), u'a' + 1099 % 26);
  EXPECT_EQ(S().in_string.front(), u'a' + 75 % 26);

  S().in_string = u"ab";
  // Backspace removes the last unit and still records 8 as the last character.
  Feed({KeyEvent(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)});
  EXPECT_EQ(S().in_string, u"a");
  EXPECT_EQ(S().in_lastChar, 8);
  Feed({KeyEvent(true, SDL_SCANCODE_RETURN, SDLK_RETURN)});
  EXPECT_EQ(S().in_string, u"a");  // control characters are not typed text
  EXPECT_EQ(S().in_lastChar, 13);
  S().in_string.clear();
  // Backspace on an empty string leaves it empty.
  Feed({KeyEvent(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)});
  EXPECT_EQ(S().in_string, u"");
  // Text arrives as UTF-16 units, a character outside the BMP as two.
  Feed({TextEvent("h\xC3\xA9\xF0\x9F\x98\x80")});
  EXPECT_EQ(S().in_string, u"h\u00e9\U0001F600");
  EXPECT_EQ(S().in_string.size(), 4u);
}

TEST_F(InputTest, MouseButtonsAndWheel) {
  // Left down, right down, right up: the current button ends (0) and the last is 2. For
  // mouse_check_button, -1 means any button and reads 1 because left is still held; 0 means none
  // and reads 0 for the same reason; 4 reads 0.
  Feed({ButtonEvent(true, SDL_BUTTON_LEFT), ButtonEvent(true, SDL_BUTTON_RIGHT), ButtonEvent(false, SDL_BUTTON_RIGHT)});
  EXPECT_EQ(GetVar(u"mouse_button").val, 0);
  EXPECT_EQ(GetVar(u"mouse_lastbutton").val, 2);
  EXPECT_EQ(CallInput("mouse_check_button", {1}).val, 1);
  EXPECT_EQ(CallInput("mouse_check_button", {2}).val, 0);
  EXPECT_EQ(CallInput("mouse_check_button", {-1}).val, 1);
  EXPECT_EQ(CallInput("mouse_check_button", {0}).val, 0);
  EXPECT_EQ(CallInput("mouse_check_button", {4}).val, 0);
  EXPECT_EQ(CallInput("mouse_check_button_pressed", {2}).val, 1);
  EXPECT_EQ(CallInput("mouse_check_button_released", {2}).val, 1);
  EXPECT_EQ(CallInput("mouse_check_button_released", {1}).val, 0);

  Feed({ButtonEvent(true, SDL_BUTTON_MIDDLE), ButtonEvent(true, SDL_BUTTON_X1)});
  EXPECT_EQ(S().in_lastButton, 3);  // the extra buttons are not game buttons

  SDL_Event wheel;
  SDL_zero(wheel);
  wheel.type = SDL_MOUSEWHEEL;
  // A positive y counts as wheel up; the flipped direction below turns the same y into wheel down.
  wheel.wheel.y = 1;
  Feed({wheel});
  EXPECT_EQ(CallInput("mouse_wheel_up").val, 1);
  EXPECT_EQ(CallInput("mouse_wheel_down").val, 0);
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // natural scrolling: same turn, opposite sign
  Feed({wheel});
  EXPECT_EQ(CallInput("mouse_wheel_down").val, 1);

  // ClearPressed resets the wheel and the pressed buttons, but not the held ones.
  ClearPressed();
  EXPECT_EQ(CallInput("mouse_wheel_up").val, 0);
  EXPECT_EQ(CallInput("mouse_wheel_down").val, 0);
  EXPECT_EQ(CallInput("mouse_check_button_pressed", {-1}).val, 0);
  EXPECT_EQ(CallInput("mouse_check_button", {1}).val, 1);  // still held
}

TEST_F(InputTest, ClearingFunctions) {
  Feed({KeyA(true), TextEvent("x"), ButtonEvent(true, SDL_BUTTON_LEFT)});
  // ClearKey and ClearButton drop one key's or one button's states and leave the last-key record
  // alone.
  S().ClearKey(65);
  S().ClearButton(1);
  EXPECT_FALSE(S().KeyIsHeld(65));
  EXPECT_FALSE(S().ButtonIsPressed(1));
  EXPECT_EQ(S().in_lastKey, 65);  // only the key's own states go

  // keyboard_clear and mouse_clear fetch pending events first.
  Push(KeyB(true));
  Push(ButtonEvent(true, SDL_BUTTON_RIGHT));
  CallInput("keyboard_clear", {66});
  EXPECT_FALSE(S().KeyIsDown(66));
  EXPECT_EQ(S().in_lastKey, 66);
  CallInput("mouse_clear", {2});
  EXPECT_FALSE(S().ButtonIsDown(2));

  // io_clear processes the pushed A and then resets everything: last key, typed string and last
  // character. With nothing held, the "no key" and "no button" checks read 1.
  Push(KeyA(true));
  CallInput("io_clear");
  EXPECT_EQ(S().in_lastKey, 0);
  EXPECT_EQ(S().in_string, u"");
  EXPECT_EQ(S().in_lastChar, 0);
  EXPECT_EQ(CallInput("keyboard_check", {0}).val, 1);
  EXPECT_EQ(CallInput("mouse_check_button", {0}).val, 1);
}

TEST_F(InputTest, VariablesKeepTheirRanges) {
  // The cases run in order, and each read depends on the writes before it. An out-of-range write
  // is ignored and keeps the previous value: 256 keeps 65, -1 keeps 255, 0 keeps 3, 4 keeps 1.
  // mouse_button takes 1.6 as 2, and keyboard_key accepts 0.
  struct Case { const char16_t* name; double value; double after; };
  const Case cases[] = {
      {u"keyboard_key", 65, 65},     {u"keyboard_key", 256, 65},  {u"keyboard_key", 0, 0},
      {u"keyboard_lastkey", 255, 255}, {u"keyboard_lastkey", -1, 255},
      {u"mouse_button", 3, 3},       {u"mouse_button", 0, 3},     {u"mouse_button", 1.6, 2},
      {u"mouse_lastbutton", 1, 1},   {u"mouse_lastbutton", 4, 1},
  };
  for (const Case& c : cases) {
    SetVar(c.name, c.value);
    EXPECT_EQ(GetVar(c.name).val, c.after) << Utf16ToUtf8(c.name) << " " << c.value;
  }
  // keyboard_lastchar keeps only the first unit of a longer string, and an empty string leaves the
  // previous "x".
  SetVar(u"keyboard_lastchar", RValue(std::u16string(u"xy")));
  SetVar(u"keyboard_lastchar", RValue(std::u16string()));
  EXPECT_EQ(GetVar(u"keyboard_lastchar").Text(), u"x");
  // Writing keyboard_string replaces the typed text, and later typing appends to it.
  SetVar(u"keyboard_string", RValue(std::u16string(u"typed")));
  EXPECT_EQ(GetVar(u"keyboard_string").Text(), u"typed");
  S().CharTyped(u'!');
  EXPECT_EQ(GetVar(u"keyboard_string").Text(), u"typed!");
}

TEST_F(InputTest, SentKeysArriveThroughThePump) {
  // keyboard_key_press only queues an event; io_handle pumps it into the state.
  CallInput("keyboard_key_press", {65});
  EXPECT_FALSE(S().KeyIsDown(65));  // not before the events are processed
  CallInput("io_handle");
  EXPECT_TRUE(S().KeyIsPressed(65));
  CallInput("keyboard_key_release", {65});
  CallInput("io_handle");
  EXPECT_TRUE(S().KeyIsReleased(65));
  EXPECT_FALSE(S().KeyIsDown(65));

  // A sent backspace edits the typed text like a real one.
  S().in_string = u"ok";
  // Code 8 is backspace, so the sent key shortens the typed text.
  CallInput("keyboard_key_press", {8});
  CallInput("io_handle");
  EXPECT_EQ(S().in_string, u"o");

  // Num Lock: the toggle changes and the key is seen.
  bool before = CallInput("keyboard_get_numlock").val != 0;
  CallInput("keyboard_set_numlock", {before ? 0.0 : 1.0});
  EXPECT_EQ(CallInput("keyboard_get_numlock").val != 0, !before);
  CallInput("io_handle");
  EXPECT_TRUE(S().KeyIsReleased(144));
  CallInput("keyboard_set_numlock", {before ? 1.0 : 0.0});
}

TEST_F(InputTest, WaitsReturnOnceInputArrives) {
  // Starting lastKey at 70 shows that the wait really processed the pushed B.
  S().in_lastKey = 70;
  Push(KeyB(true));
  CallInput("keyboard_wait");
  EXPECT_EQ(S().in_lastKey, 66);

  Push(ButtonEvent(true, SDL_BUTTON_MIDDLE));
  CallInput("mouse_wait");
  EXPECT_EQ(S().in_lastButton, 3);

  // A close request ends a wait that no key would end.
  SDL_Event quit;
  SDL_zero(quit);
  quit.type = SDL_QUIT;
  // Nothing else is queued, so only the quit event can end this wait; afterwards lastKey is
  // expected at 0.
  Push(quit);
  CallInput("keyboard_wait");
  EXPECT_EQ(S().in_lastKey, 0);
}

TEST_F(InputTest, OverlaysTakeKeysAwayFromTheGame) {
  // Static locals can be reached from lambdas that capture nothing, and they are reset here
  // because statics outlive a single run of the test.
  static int closed = 0, splashKey = 0;
  static bool info = true;
  closed = splashKey = 0;
  InputOverlayHooks().h_gameInfoShown = [] { return info; };
  InputOverlayHooks().h_gameInfoClose = [] { ++closed; };
  InputOverlayHooks().h_splashShowing = [] { return !info; };
  InputOverlayHooks().h_splashKey = [](int key) { splashKey = key; };

  // While the game-info overlay shows, the key, text and button events never reach the game state.
  // Escape going up calls the close hook once.
  info = true;
  Feed({KeyA(true), KeyA(false), TextEvent("q"), ButtonEvent(true, SDL_BUTTON_LEFT)});
  Feed({KeyEvent(false, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)});
  EXPECT_EQ(closed, 1);
  // With info off, the splash hook reports showing and receives the B release as key 66; the game
  // state stays empty throughout.
  info = false;
  Feed({KeyB(false)});
  EXPECT_EQ(splashKey, 66);
  EXPECT_EQ(S().in_lastKey, 0);
  EXPECT_EQ(S().in_string, u"");
  EXPECT_FALSE(S().KeyIsReleased(65));
  EXPECT_FALSE(S().ButtonIsDown(1));
}

TEST_F(InputTest, MousePositionThroughTheViews) {
  // Sets a 100 by 100 region at scale 1 in a client rect at (200, 150). With no views, motion at
  // (30, 40) reads back unchanged.
  CGraphicsWindow& w = GameWindow();
  ASSERT_TRUE(w.AttachWindow());
  w.ClearViewPorts();
  w.SetRegionScale(1, false);
  w.SetRegionSize(100, 100, true);
  w.SetClientRect(200, 150, 100, 100);

  SDL_Event motion;
  SDL_zero(motion);
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = SDL_GetWindowID(PlatformWindow().Handle());
  motion.motion.x = 30;
  motion.motion.y = 40;
  Feed({motion});
  EXPECT_EQ(GetVar(u"mouse_x").val, 30);
  EXPECT_EQ(GetVar(u"mouse_y").val, 40);

  // A view showing room area (500, 500)+50 in the lower right quarter.
  RViewPort view;
  view.xview = 500; view.yview = 500; view.wview = 50; view.hview = 50;
  view.xport = 50; view.yport = 50; view.wport = 50; view.hport = 50;
  w.RegisterViewPort(0, view);
  InputStepMouse();
  motion.motion.x = 60;
  motion.motion.y = 70;
  Feed({motion});
  InputStepMouse();
  EXPECT_EQ(S().in_mousePrevX, 480);  // outside every view: mapped through the lowest
  EXPECT_EQ(S().in_mousePrevY, 490);
  EXPECT_EQ(S().in_mouseX, 510);
  EXPECT_EQ(S().in_mouseY, 520);
  // Removes the view so later tests see a window without views.
  w.ClearViewPorts();
}
