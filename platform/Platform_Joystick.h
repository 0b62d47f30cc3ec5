#pragma once
// Joysticks 1 and 2 through SDL's joystick API, read on demand. Values come
// out in the ranges games are written for: axes 0 to 65535 (centre about
// 32767), a 32-bit button word, and the point-of-view hat in hundredths of a
// degree clockwise from forward, 65535 when centred.
#include <cstdint>
#include <string>

constexpr int JOY_AXIS_COUNT = 6;   // X, Y, Z, R, U, V: SDL axes 0 to 5 in order
constexpr int JOY_BUTTON_LIMIT = 32;
constexpr uint32_t JOY_POV_CENTRED = 65535;
constexpr uint32_t JOY_AXIS_CENTRE = 32767;  // what an axis the device lacks reads

// Which parts of the position a query fills.
enum : uint32_t {
  JOY_FIELD_X = 1u << 0,
  JOY_FIELD_Y = 1u << 1,
  JOY_FIELD_Z = 1u << 2,
  JOY_FIELD_R = 1u << 3,
  JOY_FIELD_U = 1u << 4,
  JOY_FIELD_V = 1u << 5,
  JOY_FIELD_BUTTONS = 1u << 6,
  JOY_FIELD_POV = 1u << 7,
  JOY_FIELD_ALL = 0xFF,
};

struct RJoyPosition {
  uint32_t j_axis[JOY_AXIS_COUNT] = {JOY_AXIS_CENTRE, JOY_AXIS_CENTRE, JOY_AXIS_CENTRE,
                                     JOY_AXIS_CENTRE, JOY_AXIS_CENTRE, JOY_AXIS_CENTRE};
  uint32_t j_buttons = 0;
  uint32_t j_pov = JOY_POV_CENTRED;
};

struct RJoyCaps {
  std::u16string j_name;  // at most 32 characters
  int j_axes = 0;         // at most 6
  int j_buttons = 0;      // at most 32
  bool j_hasPov = false;
};

// slot: 0 for joystick 1, 1 for joystick 2. False when no such joystick is
// attached (the joystick subsystem is brought up on first use).
bool JoystickPosition(int slot, uint32_t fields, RJoyPosition& position);
bool JoystickCaps(int slot, RJoyCaps& caps);
// Lets go of the open devices (tests, shutdown).
void JoystickCloseAll();
