/*
 * Turns the platform's joystick readings into the answers script functions give. Each function
 * maps the script id to a platform slot, asks only for the fields it needs, and returns a fixed
 * fallback when the query fails: 101 for direction, 0 for axes and counts, -1 for the hat and an
 * empty name. Axis readings are scaled from the raw unsigned range, and the hat's hundredths of a
 * degree become degrees.
 */
#include "world/Input_Joystick.h"

int JoystickSlotFor(int id) { return id == 2 ? 1 : 0; }

int JoystickDirectionCode(uint32_t x, uint32_t y) {
  // Small y adds 6 and large y adds 0; e.g. a centred stick (x = y = 32767) gives 96 + 3 + 2 =
  // 101, and full up (y = 0) gives 96 + 6 + 2 = 104.
  int row = y <= 19999 ? 6 : (y <= 44000 ? 3 : 0);
  int column = x < 20000 ? 1 : (x > 44000 ? 3 : 2);
  return 96 + row + column;
}

// For example, raw 0 gives -1, 32767 gives 0 and 65535 gives about 1.00003.
double JoystickAxisReal(uint32_t raw) { return raw / 32767.0 - 1.0; }

double JoystickPovDegrees(uint32_t pov) {
  // For example, 9000 gives 90 degrees; any reading above 36000 becomes -1.
  double degrees = pov / 100.0;
  return degrees > 360 ? -1 : degrees;
}

namespace {
bool Query(int id, uint32_t fields, RJoyPosition& position) {
  return JoystickPosition(JoystickSlotFor(id), fields, position);
}
bool Caps(int id, RJoyCaps& caps) { return JoystickCaps(JoystickSlotFor(id), caps); }
}  // namespace

bool JoystickExists(int id) {
  RJoyPosition p;
  return Query(id, JOY_FIELD_ALL, p);
}

int JoystickDirection(int id) {
  RJoyPosition p;
  // Only X and Y are requested; a missing joystick answers as centred (101).
  if (!Query(id, JOY_FIELD_X | JOY_FIELD_Y, p)) return 101;
  return JoystickDirectionCode(p.j_axis[0], p.j_axis[1]);
}

std::u16string JoystickName(int id) {
  RJoyCaps c;
  return Caps(id, c) ? c.j_name : std::u16string();
}

int JoystickAxes(int id) {
  RJoyCaps c;
  return Caps(id, c) ? c.j_axes : 0;
}

int JoystickButtons(int id) {
  RJoyCaps c;
  return Caps(id, c) ? c.j_buttons : 0;
}

bool JoystickHasPov(int id) {
  RJoyCaps c;
  return Caps(id, c) && c.j_hasPov;
}

bool JoystickCheckButton(int id, int button) {
  // Button n is bit n - 1 of the button mask; e.g. button 3 tests bit 2.
  if (button < 1 || button > JOY_BUTTON_LIMIT) return false;
  RJoyPosition p;
  if (!Query(id, JOY_FIELD_BUTTONS, p)) return false;
  return (p.j_buttons >> (button - 1)) & 1u;
}

double JoystickAxisPos(int id, int axis) {
  if (axis < 0 || axis >= JOY_AXIS_COUNT) return 0;
  RJoyPosition p;
  // The field flag for axis n is the X flag shifted left by n, which relies on the flags following
  // X, Y, Z, R, U, V order.
  if (!Query(id, JOY_FIELD_X << axis, p)) return 0;
  return JoystickAxisReal(p.j_axis[axis]);
}

double JoystickPov(int id) {
  RJoyPosition p;
  if (!Query(id, JOY_FIELD_POV, p)) return -1;
  return JoystickPovDegrees(p.j_pov);
}

bool JoystickReadAll(int id, RJoyPosition& position) { return Query(id, JOY_FIELD_ALL, position); }
