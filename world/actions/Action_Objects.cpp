// Main actions, first set: instances, sprites, sounds and rooms.
#include "data/Data_Text.h"
#include "script/Function_Random.h"
#include "sound/Sound_Main.h"
#include "world/Event_Perform.h"
#include "world/Instance_Class.h"
#include "world/Instance_Main.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/World_Game.h"
#include "world/actions/Action_Common.h"
#include "world/actions/Action_Handlers.h"

using namespace actions;

namespace {
// Event type 0, run with subevent 0 for every new instance.
constexpr int32_t kEventCreate = 0;

// A new instance with its create event; the motion is set before the event runs.
CInstance* Create(int32_t object, double x, double y, const double* speed_direction) {
  // An unknown object is reported and no instance is made; a missing room fails silently.
  if (!ObjectGet(object)) {
    Report(u"Creating instance for non-existing object: " + NumberText(object));
    return nullptr;
  }
  CLiveRoom* room = CurrentRoom();
  if (!room) return nullptr;
  CInstance* inst = room->AddInstance(object, x, y);
  // Speed is set before direction, and both before the create event, so the event already sees the
  // motion.
  if (speed_direction) {
    inst->Setspeed(speed_direction[0]);
    inst->Setdirection(speed_direction[1]);
  }
  // The new instance is both self and other during its create event.
  PerformInstanceEvent(inst, inst, kEventCreate, 0);
  return inst;
}
}  // namespace

QL_ACTION(kill_object) {
  if (self) DestroyInstance(self);
}

QL_ACTION(create_object) {
  double x = Real(a[1]), y = Real(a[2]);
  RelPoint(self, x, y);
  Create(Int(a[0]), x, y, nullptr);
}

QL_ACTION(create_object_motion) {
  double x = Real(a[1]), y = Real(a[2]);
  RelPoint(self, x, y);
  const double motion[2] = {Real(a[3]), Real(a[4])};
  Create(Int(a[0]), x, y, motion);
}

// Four object slots, one position; any slot whose object does not exist is skipped.
QL_ACTION(create_object_random) {
  int32_t objects[4];
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    objects[i] = Int(a[i]);
    any = any || ObjectGet(objects[i]);
  }
  // The retry loop below ends only because at least one slot names an existing object. It draws
  // uniformly among all four slots, so a repeated object is weighted: when slots 0, 1 and 3 exist
  // and slot 1 repeats slot 0, that object is chosen two times in three.
  if (!any) return;
  int32_t object;
  do object = objects[RandomBelow(4)];
  while (!ObjectGet(object));
  double x = Real(a[4]), y = Real(a[5]);
  RelPoint(self, x, y);
  Create(object, x, y, nullptr);
}

QL_ACTION(change_object) {
  if (self) ChangeInstance(self, Int(a[0]), Flag(a[1]));
}

QL_ACTION(kill_position) {
  double x = Real(a[0]), y = Real(a[1]);
  RelPoint(self, x, y);
  DestroyAt(x, y);
}

QL_ACTION(set_sprite) {
  if (!self) return;
  SetSprite(self, Int(a[0]));
  const double scale = Real(a[1]);
  // A scale of 0 or below keeps the current scale and changes only the sprite.
  if (scale > 0) {
    self->Setimagescalex(scale);
    self->Setimagescaley(scale);
  }
}

QL_ACTION(sprite_set) {
  if (!self) return;
  SetSprite(self, Int(a[0]));
  // A negative subimage keeps the current frame.
  if (Real(a[1]) >= 0) self->i_imageindex = Int(a[1]);
  self->i_imagespeed = Real(a[2]);
}

QL_ACTION(sprite_transform) {
  if (!self) return;
  self->Setimagescalex(Real(a[0]));
  self->Setimagescaley(Real(a[1]));
  self->Setimageangle(Real(a[2]));
  // Mirror code 1 flips x, 2 flips y and 3 flips both, by negating the scale just set: a scale of
  // 2 with code 1 gives an x scale of -2.
  const int32_t mirror = Int(a[3]);
  if (mirror == 1 || mirror == 3) self->Setimagescalex(-self->i_imagescalex);
  if (mirror == 2 || mirror == 3) self->Setimagescaley(-self->i_imagescaley);
}

QL_ACTION(sprite_color) {
  if (!self) return;
  self->i_imageblend = Int(a[0]);
  self->i_imagealpha = Real(a[1]);
}

QL_ACTION(sound) {
  if (!SoundExists(Int(a[0]))) {
    Report("Trying to play non-existing sound.");
    return;
  }
  CallNamed(Flag(a[1]) ? "sound_loop" : "sound_play", self, other, {double(Int(a[0]))});
}

QL_ACTION(end_sound) {
  if (!SoundExists(Int(a[0]))) {
    Report("Trying to stop non-existing sound.");
    return;
  }
  CallNamed("sound_stop", self, other, {double(Int(a[0]))});
}

QL_ACTION(if_sound) {
  RValue playing;
  // For a missing sound the call is skipped and the untouched RValue is tested, so r is 1 only
  // when the call ran and its result reads true.
  if (SoundExists(Int(a[0]))) CallNamed("sound_isplaying", self, other, {double(Int(a[0]))}, &playing);
  r.SetReal(Flag(playing) ? 1 : 0);
}

QL_ACTION(another_room) { GotoRoom(Int(a[0]), Int(a[1])); }
QL_ACTION(current_room) { RestartRoom(Int(a[0])); }
QL_ACTION(previous_room) { GotoPreviousRoom(Int(a[0])); }
QL_ACTION(next_room) { GotoNextRoom(Int(a[0])); }
// Both questions answer from whether a neighbouring room index exists, that is, whether it is 0 or
// more.
QL_ACTION(if_previous_room) { r.SetReal(RoomPrevious(RunState().room_index) >= 0 ? 1 : 0); }
QL_ACTION(if_next_room) { r.SetReal(RoomNext(RunState().room_index) >= 0 ? 1 : 0); }
