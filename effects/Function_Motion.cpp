// Script functions that move instances and ask where they are: placement
// tests, movement of self, motion setting, distances and instance queries.
#include "effects/Function_Motion.h"

#include <cmath>

#include "effects/Motion_Place.h"
#include "graphics/Graphics_Sync.h"
#include "script/Function_Handler.h"
#include "world/Instance_Main.h"
#include "world/Instance_Query.h"

namespace {
// Strings read as 0 and reals as their value, so every handler below can take any argument type
// without checking it first.
double Num(const RValue& v) { return v.IsString() ? 0 : v.val; }
// Rounds the value from Num with RoundEven before it is used as an object, instance or index
// argument.
int32_t Int(const RValue& v) { return RoundEven(Num(v)); }
// Flag arguments count as true from 0.5 up, so 0.49 gives false and 0.5 gives true.
bool Flag(const RValue& v) { return Num(v) >= 0.5; }
void Reg(const char* name, TRoutine routine, int argnumb) { FunctionRegisterAscii(name, routine, argnumb); }
void SetBool(RValue& r, bool b) { r.SetReal(b ? 1 : 0); }
// A null instance becomes kNoone, so the script always gets a number back; otherwise it gets the
// instance id.
void SetInstance(RValue& r, const CInstance* i) { r.SetReal(i ? i->i_id : kNoone); }

// place_meeting and position_meeting name self and other by their ids.
int32_t SelfOtherById(const CInstance* self, const CInstance* other, int32_t obj) {
  // Only -1 and -2 are rewritten, and only when the matching instance exists. With no self, -1
  // passes through as -1, and any other value passes unchanged.
  if (obj == -1 && self) return self->i_id;
  if (obj == -2 && other) return other->i_id;
  return obj;
}

// The unary plus turns the captureless lambda into a plain function pointer for Reg; the
// attributes silence warnings for parameters a handler ignores.
#define QL_MOTION_HANDLER \
  +[](CInstance* self, [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, [[maybe_unused]] RValue* a, \
      [[maybe_unused]] RValue& r)

// Handlers that need self do nothing without one and leave r as it came in; the position functions
// work without self.
void RegisterPlacementTests() {
  Reg("place_free", QL_MOTION_HANDLER { if (self) SetBool(r, PlaceFree(*self, Num(a[0]), Num(a[1]))); }, 2);
  Reg("place_empty", QL_MOTION_HANDLER { if (self) SetBool(r, PlaceEmpty(*self, Num(a[0]), Num(a[1]))); }, 2);
  Reg("place_meeting", QL_MOTION_HANDLER {
    if (self) SetBool(r, InstancePlace(*self, Num(a[0]), Num(a[1]), SelfOtherById(self, other, Int(a[2]))));
  }, 3);
  Reg("place_snapped", QL_MOTION_HANDLER { if (self) SetBool(r, PlaceSnapped(*self, Num(a[0]), Num(a[1]))); }, 2);
  // True when InstancePosition, asked with -3, returns null at the point.
  Reg("position_empty", QL_MOTION_HANDLER { SetBool(r, !InstancePosition(Num(a[0]), Num(a[1]), -3)); }, 2);
  Reg("position_meeting", QL_MOTION_HANDLER {
    SetBool(r, InstancePosition(Num(a[0]), Num(a[1]), SelfOtherById(self, other, Int(a[2]))));
  }, 3);
}

void RegisterMovement() {
  Reg("move_random", QL_MOTION_HANDLER { if (self) MoveRandom(*self, Num(a[0]), Num(a[1])); }, 2);
  Reg("move_snap", QL_MOTION_HANDLER { if (self) MoveSnap(*self, Num(a[0]), Num(a[1])); }, 2);
  Reg("move_towards_point", QL_MOTION_HANDLER {
    if (self) MoveTowards(*self, Num(a[0]), Num(a[1]), Num(a[2]));
  }, 3);
  // Checks the current spot first. From a free place it moves in the given direction until
  // contact; from a blocked place it moves outside instead. Both calls pass -1 and false.
  Reg("move_contact", QL_MOTION_HANDLER {
    if (!self) return;
    if (PlaceFree(*self, self->i_x, self->i_y)) MoveContact(*self, Num(a[0]), -1, false);
    else MoveOutside(*self, Num(a[0]), -1, false);
  }, 1);
  Reg("move_contact_solid", QL_MOTION_HANDLER { if (self) MoveContact(*self, Num(a[0]), Num(a[1]), false); }, 2);
  Reg("move_contact_all", QL_MOTION_HANDLER { if (self) MoveContact(*self, Num(a[0]), Num(a[1]), true); }, 2);
  Reg("move_outside_solid", QL_MOTION_HANDLER { if (self) MoveOutside(*self, Num(a[0]), Num(a[1]), false); }, 2);
  Reg("move_outside_all", QL_MOTION_HANDLER { if (self) MoveOutside(*self, Num(a[0]), Num(a[1]), true); }, 2);
  // move_bounce and move_bounce_solid make the same call; only move_bounce_all passes true.
  Reg("move_bounce", QL_MOTION_HANDLER { if (self) MoveBounce(*self, Flag(a[0]), false); }, 1);
  Reg("move_bounce_solid", QL_MOTION_HANDLER { if (self) MoveBounce(*self, Flag(a[0]), false); }, 1);
  Reg("move_bounce_all", QL_MOTION_HANDLER { if (self) MoveBounce(*self, Flag(a[0]), true); }, 1);
  Reg("move_wrap", QL_MOTION_HANDLER { if (self) MoveWrap(*self, Flag(a[0]), Flag(a[1]), Num(a[2])); }, 3);
  Reg("motion_set", QL_MOTION_HANDLER {
    if (!self) return;
    self->Setdirection(Num(a[0]));
    self->Setspeed(Num(a[1]));
  }, 2);
  // AddTo_Speed receives a[1] before a[0], the reverse of the script's argument order.
  Reg("motion_add", QL_MOTION_HANDLER { if (self) self->AddTo_Speed(Num(a[1]), Num(a[0])); }, 2);
}

void RegisterDistances() {
  Reg("distance_to_point", QL_MOTION_HANDLER { if (self) r.SetReal(DistanceToPoint(*self, Num(a[0]), Num(a[1]))); }, 2);
  Reg("distance_to_object", QL_MOTION_HANDLER { if (self) r.SetReal(DistanceToObject(*self, other, Int(a[0]))); }, 1);
}

void RegisterCollisionSearches() {
  // A point search passes the same coordinates as both corners of the shape.
  Reg("collision_point", QL_MOTION_HANDLER {
    SetInstance(r, CollisionSearch(self, other, EShape::POINT, Num(a[0]), Num(a[1]), Num(a[0]), Num(a[1]), Int(a[2]),
                                   Flag(a[3]), Flag(a[4])));
  }, 5);
  Reg("collision_rectangle", QL_MOTION_HANDLER {
    SetInstance(r, CollisionSearch(self, other, EShape::RECTANGLE, Num(a[0]), Num(a[1]), Num(a[2]), Num(a[3]),
                                   Int(a[4]), Flag(a[5]), Flag(a[6])));
  }, 7);
  Reg("collision_ellipse", QL_MOTION_HANDLER {
    SetInstance(r, CollisionSearch(self, other, EShape::ELLIPSE, Num(a[0]), Num(a[1]), Num(a[2]), Num(a[3]),
                                   Int(a[4]), Flag(a[5]), Flag(a[6])));
  }, 7);
  // The circle becomes the bounding box of an ellipse: x 100, y 50, rad 10 gives the corners 90,40
  // and 110,60.
  Reg("collision_circle", QL_MOTION_HANDLER {
    const double x = Num(a[0]), y = Num(a[1]), rad = Num(a[2]);
    SetInstance(r, CollisionSearch(self, other, EShape::ELLIPSE, x - rad, y - rad, x + rad, y + rad, Int(a[3]),
                                   Flag(a[4]), Flag(a[5])));
  }, 6);
  Reg("collision_line", QL_MOTION_HANDLER {
    SetInstance(r, CollisionSearch(self, other, EShape::LINE, Num(a[0]), Num(a[1]), Num(a[2]), Num(a[3]), Int(a[4]),
                                   Flag(a[5]), Flag(a[6])));
  }, 7);
}

void RegisterInstanceQueries() {
  Reg("instance_position", QL_MOTION_HANDLER { SetInstance(r, InstancePosition(Num(a[0]), Num(a[1]), Int(a[2]))); }, 3);
  // Unlike the other handlers that need self, this one sets kNoone when there is no self.
  Reg("instance_place", QL_MOTION_HANDLER {
    if (self) SetInstance(r, InstancePlace(*self, Num(a[0]), Num(a[1]), Int(a[2])));
    else r.SetReal(kNoone);
  }, 3);
  Reg("instance_nearest", QL_MOTION_HANDLER { SetInstance(r, InstanceNearest(Num(a[0]), Num(a[1]), Int(a[2]))); }, 3);
  Reg("instance_furthest", QL_MOTION_HANDLER { SetInstance(r, InstanceFurthest(Num(a[0]), Num(a[1]), Int(a[2]))); }, 3);
  Reg("instance_find", QL_MOTION_HANDLER { SetInstance(r, InstanceFind(Int(a[0]), Int(a[1]))); }, 2);
  Reg("instance_sprite", QL_MOTION_HANDLER { if (self) SetSprite(self, Int(a[0])); }, 1);
}

// Waits with the frame clock, which keeps the window answering.
void Sleep(double millisec) {
  // Converts milliseconds to whole microseconds, rounded in the current rounding mode, so 2.5 ms
  // becomes 2500. Zero, negative and NaN values skip the wait because the test below fails. Values
  // of 9e18 microseconds and more would not fit the cast to int64_t, so they wait INT64_MAX
  // instead.
  double us = std::nearbyint(millisec * 1000);
  if (us > 0) TimerWait(us < 9e18 ? static_cast<int64_t>(us) : INT64_MAX);
}
}  // namespace

// Registers the five groups in this order, then sleep, then the two handlers with empty bodies.
void RegisterPlacementFunctions() {
  RegisterPlacementTests();
  RegisterMovement();
  RegisterDistances();
  RegisterCollisionSearches();
  RegisterInstanceQueries();
  Reg("sleep", QL_HANDLER { Sleep(Num(a[0])); }, 1);
  Reg("Brisk_GetPlatform", QL_MOTION_HANDLER {}, 0);
  Reg("Brisk_GetDevice", QL_MOTION_HANDLER {}, 0);
}
