// Motion actions: speeds, directions, positions, paths and steps toward a goal.
#include <cmath>

#include "effects/Motion_Place.h"
#include "script/Function_Random.h"
#include "world/Instance_Class.h"
#include "world/Path_Follow.h"
#include "world/Room_Main.h"
#include "world/World_Game.h"
#include "world/World_Hooks.h"
#include "world/actions/Action_Common.h"
#include "world/actions/Action_Handlers.h"

using namespace actions;

namespace {
// The keypad layout read from its bottom row up; position 4 stops.
constexpr double kKeypadDirection[9] = {225, 270, 315, 180, 0, 0, 135, 90, 45};
// Index of the keypad's middle key, which stops the instance instead of choosing a direction.
constexpr int kKeypadStop = 4;
}  // namespace

// The first argument is a nine-character mask of '0' and '1', with position i standing for
// kKeypadDirection[i]: for "000000001" only index 8 is chosen, which gives direction 45, while
// "000010000" can only stop.
QL_ACTION(move) {
  if (!self) return;
  const std::u16string directions = a[0].IsString() ? a[0].Text() : std::u16string();
  if (directions.size() != 9) {
    Report("Wrong argument to action_move().");
    return;
  }
  int chosen[9];
  int count = 0;
  for (int i = 0; i < 9; ++i)
    if (directions[i] == u'1') chosen[count++] = i;
  // With no '1' in the mask, both speed and direction stay as they were.
  if (count == 0) return;
  // The speed is set before the pick, so when the stop key is drawn it is overwritten with 0 just
  // after.
  self->Setspeed(RelValue(self->i_speed, Real(a[1])));
  int pick = chosen[RandomBelow(static_cast<uint32_t>(count))];
  if (pick == kKeypadStop) {
    self->Setdirection(0);
    self->Setspeed(0);
    return;
  }
  self->Setdirection(kKeypadDirection[pick]);
}

QL_ACTION(set_motion) {
  if (!self) return;
  // In relative mode both values go to AddTo_Speed, speed first and direction second, rather than
  // being added to the current direction and speed one at a time.
  if (Relative()) {
    self->AddTo_Speed(Real(a[1]), Real(a[0]));
    return;
  }
  self->Setdirection(Real(a[0]));
  self->Setspeed(Real(a[1]));
}

QL_ACTION(set_hspeed) {
  if (self) self->Sethspeed(RelValue(self->i_hspeed, Real(a[0])));
}
QL_ACTION(set_vspeed) {
  if (self) self->Setvspeed(RelValue(self->i_vspeed, Real(a[0])));
}
QL_ACTION(set_gravity) {
  if (!self) return;
  self->i_gravitydir = RelValue(self->i_gravitydir, Real(a[0]));
  self->i_gravity = RelValue(self->i_gravity, Real(a[1]));
}
QL_ACTION(set_friction) {
  if (self) self->i_friction = RelValue(self->i_friction, Real(a[0]));
}

QL_ACTION(move_point) {
  if (!self) return;
  double x = Real(a[0]), y = Real(a[1]);
  RelPoint(self, x, y);
  MoveTowards(*self, x, y, Real(a[2]));
}

QL_ACTION(move_to) {
  if (!self) return;
  double x = Real(a[0]), y = Real(a[1]);
  RelPoint(self, x, y);
  self->SetPosition(x, y);
}

QL_ACTION(move_start) {
  if (self) self->SetPosition(self->i_xstart, self->i_ystart);
}

QL_ACTION(move_random) {
  if (self) MoveRandom(*self, Real(a[0]), Real(a[1]));
}

QL_ACTION(snap) {
  if (self) MoveSnap(*self, Real(a[0]), Real(a[1]));
}

// Leaves the room on one side and comes back on the other, in the direction
// of travel only, with the sprite's scaled size as margin.
QL_ACTION(wrap) {
  if (!self) return;
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  const int32_t direction = Int(a[0]);
  double w = 0, h = 0;
  if (const CSpriteShape* sprite = SpriteGetForCollision(self->i_spriteindex)) {
    int sw = 0, sh = 0;
    SpriteSize(*sprite, sw, sh);
    w = sw * self->i_imagescalex;
    h = sh * self->i_imagescaley;
  }
  const double rw = room->r_room.r_width, rh = room->r_room.r_height;
  double x = self->i_x, y = self->i_y;
  if (direction == 0 || direction == 2) {
    if (self->i_hspeed < 0 && x < 0) x += rw + w;
    else if (self->i_hspeed > 0 && x >= rw) x -= rw + w;
  }
  if (direction == 1 || direction == 2) {
    if (self->i_vspeed < 0 && y < 0) y += rh + h;
    else if (self->i_vspeed > 0 && y >= rh) y -= rh + h;
  }
  // The position is set only when a wrap changed a coordinate.
  if (x != self->i_x || y != self->i_y) self->SetPosition(x, y);
}

QL_ACTION(reverse_xdir) {
  if (self) self->Sethspeed(-self->i_hspeed);
}
QL_ACTION(reverse_ydir) {
  if (self) self->Setvspeed(-self->i_vspeed);
}

QL_ACTION(move_contact) {
  if (self) MoveContact(*self, Real(a[0]), Real(a[1]), Flag(a[2]));
}

QL_ACTION(bounce) {
  if (self) MoveBounce(*self, Flag(a[0]), Int(a[1]) == 1);
}

QL_ACTION(path) {
  // The stored fourth argument is inverted before it reaches PathFollowAssign, and the third is
  // passed through as its last argument.
  if (self) PathFollowAssign(*self, Int(a[0]), !Flag(a[3]), Real(a[1]), 1, 0, Int(a[2]));
}
QL_ACTION(path_end) {
  // Path index -1 with speed 0 leaves the instance following no path.
  if (self) PathFollowAssign(*self, -1, true, 0, 1, 0, 0);
}
QL_ACTION(path_position) {
  if (self) self->Setpathposition(RelValue(self->i_pathposition, Real(a[0])));
}
QL_ACTION(path_speed) {
  if (self) self->i_pathspeed = RelValue(self->i_pathspeed, Real(a[0]));
}

namespace {
// One step of motion planning toward (x, y) (relative to self when the call is).
void StepToward(const char* function, CInstance* self, CInstance* other, RValue* a, RValue& r) {
  if (!self) return;
  double x = Real(a[0]), y = Real(a[1]);
  RelPoint(self, x, y);
  // The flag becomes 1.0 or 0.0, and the called function's result is written straight into r, so
  // the action returns whatever the step function returns.
  CallNamed(function, self, other, {x, y, Real(a[2]), Flag(a[3]) ? 1.0 : 0.0}, &r);
}
}  // namespace

QL_ACTION(linear_step) { StepToward("mp_linear_step", self, other, a, r); }
QL_ACTION(potential_step) { StepToward("mp_potential_step", self, other, a, r); }
