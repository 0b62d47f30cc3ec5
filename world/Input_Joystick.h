#pragma once
// What games ask of joysticks 1 and 2: the answers of the joystick functions
// and the reading the step's joystick events are made from.
#include <cstdint>
#include <string>

#include "platform/Platform_Joystick.h"

// The joystick a script argument names: 2 means the second, anything else the first.
int JoystickSlotFor(int id);

// Numeric-keypad code of the stick's direction: 96 + row + column, so 101
// (keypad 5) when centred, 104 up, 98 down, 100 left, 102 right.
int JoystickDirectionCode(uint32_t x, uint32_t y);
// An axis reading scaled to about -1 .. 1.
double JoystickAxisReal(uint32_t raw);
// Hundredths of a degree to degrees; -1 when centred (above 360 degrees).
double JoystickPovDegrees(uint32_t pov);

// The answers for a joystick (1 or 2, as JoystickSlotFor reads it), with the
// values a missing joystick gives.
bool JoystickExists(int id);
int JoystickDirection(int id);
std::u16string JoystickName(int id);
int JoystickAxes(int id);
int JoystickButtons(int id);
bool JoystickHasPov(int id);
bool JoystickCheckButton(int id, int button);
// axis: 0 X, 1 Y, 2 Z, 3 R, 4 U, 5 V.
double JoystickAxisPos(int id, int axis);
double JoystickPov(int id);

// The whole position of joystick 1 or 2 for the step; false when it does not answer.
bool JoystickReadAll(int id, RJoyPosition& position);
