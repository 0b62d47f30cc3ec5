#pragma once
// The keyboard, mouse, joystick and input functions and variables of the
// script language, and the input work the step does.
#include <cstdint>

#include "script/Code_Value.h"

class CInstance;

// Registers every input function and binds the input variables (mouse_x,
// mouse_y, mouse_button, mouse_lastbutton, keyboard_key, keyboard_lastkey,
// keyboard_lastchar, keyboard_string) to the input state. Also lets the error
// channel clear input after an error.
void RegisterInputFunctions();

// End of initialisation: the window's events start feeding the input state,
// which starts out clear.
void InputBindWindow();

// keyboard_check and its pressed/released forms: 0 asks "no key", 1 "any
// key", 2 to 255 one key; anything else is false.
enum class EInputPhase { Down, Pressed, Released };
bool KeyboardCheck(EInputPhase phase, int key);
// mouse_check_button and its forms: -1 any button, 0 no button, 1 to 3 one.
bool MouseCheckButton(EInputPhase phase, int button);

// Waits that keep the window answering. They return when the awaited input
// arrives, and also when the window is asked to close or nothing can deliver
// events, so that no wait outlives its game.
void KeyboardWait();
void MouseWait();

// The step's start: without the keyboard focus the game sees no input.
void InputStepFocus();

// The step's mouse phase: the previous position takes the current one and the
// current one is read through the views.
void InputStepMouse();

// Variable handlers, in the form of the built-in variable table.
bool MouseXGet(CInstance*, int32_t, RValue& v);
bool MouseYGet(CInstance*, int32_t, RValue& v);
bool MouseButtonGet(CInstance*, int32_t, RValue& v);
bool MouseButtonSet(CInstance*, int32_t, const RValue& v);
bool MouseLastButtonGet(CInstance*, int32_t, RValue& v);
bool MouseLastButtonSet(CInstance*, int32_t, const RValue& v);
bool KeyboardKeyGet(CInstance*, int32_t, RValue& v);
bool KeyboardKeySet(CInstance*, int32_t, const RValue& v);
bool KeyboardLastKeyGet(CInstance*, int32_t, RValue& v);
bool KeyboardLastKeySet(CInstance*, int32_t, const RValue& v);
bool KeyboardLastCharGet(CInstance*, int32_t, RValue& v);
bool KeyboardLastCharSet(CInstance*, int32_t, const RValue& v);
bool KeyboardStringGet(CInstance*, int32_t, RValue& v);
bool KeyboardStringSet(CInstance*, int32_t, const RValue& v);
