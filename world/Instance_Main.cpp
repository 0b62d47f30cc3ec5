/*
 * Script functions for creating, copying, destroying and changing instances, counting them and
 * checking that they exist, deactivating and activating them, performing events and moving between
 * rooms, all registered by RegisterWorldFunctions with their argument counts. Arguments arrive as
 * RValues and are converted by Num, Int and Flag. Destroying only performs an event and marks the
 * instance. Activation functions set the i_deactivated flags, then call the room's UpdateActive.
 */
#include "world/Instance_Main.h"

#include <string>

#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "world/Event_Perform.h"
#include "world/Instance_Query.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/World_Game.h"

namespace {

// Builds error-message numbers; std::to_string yields only ASCII characters, so widening each one
// to char16_t keeps the text.
std::u16string Decimal(int64_t v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}
// Strings count as 0. Int rounds halves to even (2.5 gives 2, 3.5 gives 4), and Flag is true from
// 0.5 upward.
double Num(const RValue& v) { return v.IsString() ? 0 : v.val; }
int32_t Int(const RValue& v) { return RoundEven(Num(v)); }
bool Flag(const RValue& v) { return Num(v) >= 0.5; }

// Instances chosen by an object number: all, an id, self, other or an object with descendants.
template <class F>
void ForEachChosen(CInstance* self, CInstance* other, int32_t who, F f) {
  // -1 and -2 pass self or other even when null, and ids from 100000 upward go through FindLiveId.
  // Those paths do not skip marked instances, so callers check i_marked themselves. -3 takes every
  // instance of r_instance, and 0 or more takes the object with its descendants. Any other
  // negative value chooses nothing.
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  if (who == -1) return f(self);
  if (who == -2) return f(other);
  if (who >= 100000) {
    if (CInstance* i = FindLiveId(*room, who)) f(i);
    return;
  }
  std::vector<CInstance*> chosen;
  if (who == -3) chosen = room->r_instance;
  else if (who >= 0)
    for (int32_t k = 0; k < room->Obj_Number_Recursive(who); ++k) chosen.push_back(room->Obj_Instance_Recursive(who, k));
  for (CInstance* i : chosen)
    if (!i->i_marked) f(i);
}

// The arguments are x, y and object; the result is the new id, or -4 when nothing was created.
void FInstanceCreate(CInstance*, CInstance*, int, RValue* a, RValue& r) {
  CInstance* i = CreateInstance(Int(a[2]), Num(a[0]), Num(a[1]));
  r = RValue(double(i ? i->i_id : -4));
}
void FInstanceCopy(CInstance* self, CInstance*, int, RValue* a, RValue& r) {
  r = RValue(double(self ? CopyInstance(self, Flag(a[0])) : -4));
}
void FInstanceDestroy(CInstance* self, CInstance*, int, RValue*, RValue&) {
  if (self) DestroyInstance(self);
}
void FInstanceChange(CInstance* self, CInstance*, int, RValue* a, RValue&) {
  if (self) ChangeInstance(self, Int(a[0]), Flag(a[1]));
}
void FPositionDestroy(CInstance*, CInstance*, int, RValue* a, RValue&) { DestroyAt(Num(a[0]), Num(a[1])); }
void FPositionChange(CInstance*, CInstance*, int, RValue* a, RValue&) {
  ChangeAt(Num(a[0]), Num(a[1]), Int(a[2]), Flag(a[3]));
}
void FInstanceExists(CInstance* self, CInstance* other, int, RValue* a, RValue& r) {
  bool found = false;
  ForEachChosen(self, other, Int(a[0]), [&](CInstance* i) { found = found || (i && !i->i_marked); });
  r = RValue(found ? 1.0 : 0.0);
}
void FInstanceNumber(CInstance* self, CInstance* other, int, RValue* a, RValue& r) {
  int n = 0;
  ForEachChosen(self, other, Int(a[0]), [&](CInstance* i) { n += i && !i->i_marked ? 1 : 0; });
  r = RValue(double(n));
}

void FEventPerform(CInstance* self, CInstance* other, int, RValue* a, RValue&) {
  PerformInstanceEvent(self, other, Int(a[0]), Int(a[1]));
}
void FEventPerformObject(CInstance* self, CInstance* other, int, RValue* a, RValue&) {
  PerformEvent(self, other, Int(a[0]), Int(a[1]), Int(a[2]));
}
void FEventUser(CInstance* self, CInstance* other, int, RValue* a, RValue&) {
  // User event n is performed as event (7, 10 + n); for example n = 2 gives (7, 12).
  PerformInstanceEvent(self, other, 7, 10 + Int(a[0]));
}
// Runs the parent object's handler for the event being performed now, as recorded in ErrorPlace.
// It does nothing when that object or its parent does not exist.
void FEventInherited(CInstance* self, CInstance* other, int, RValue*, RValue&) {
  const RErrorPlace& p = ErrorPlace();
  const CObject* o = ObjectGet(p.p_event_object);
  if (!o || !ObjectGet(o->o_parent)) return;
  PerformEvent(self, other, o->o_parent, p.p_event_type, p.p_event_number);
}

void FGameEnd(CInstance*, CInstance*, int, RValue*, RValue&) { EndGame(); }
void FGameRestart(CInstance*, CInstance*, int, RValue*, RValue&) { RestartGame(); }
// Every room change takes its transition kind from the current run state.
void FRoomGoto(CInstance*, CInstance*, int, RValue* a, RValue&) { GotoRoom(Int(a[0]), RunState().transition_kind); }
void FRoomGotoNext(CInstance*, CInstance*, int, RValue*, RValue&) { GotoNextRoom(RunState().transition_kind); }
void FRoomGotoPrevious(CInstance*, CInstance*, int, RValue*, RValue&) {
  GotoPreviousRoom(RunState().transition_kind);
}
void FRoomRestart(CInstance*, CInstance*, int, RValue*, RValue&) { RestartRoom(RunState().transition_kind); }
void FRoomNext(CInstance*, CInstance*, int, RValue* a, RValue& r) { r = RValue(double(RoomNext(Int(a[0])))); }
void FRoomPrevious(CInstance*, CInstance*, int, RValue* a, RValue& r) {
  r = RValue(double(RoomPrevious(Int(a[0]))));
}

// Deactivation goes through ForEachChosen, and notme then turns self back on. Activation scans
// only r_instance_deact and matches all, an id, the object or a descendant of it. UpdateActive
// runs after either branch.
void Activate(CInstance* self, CInstance* other, int32_t who, bool deactivate, bool notme) {
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  if (deactivate) {
    ForEachChosen(self, other, who, [&](CInstance* i) {
      if (i) i->i_deactivated = true;
    });
    if (notme && self) self->i_deactivated = false;
  } else {
    for (CInstance* i : room->r_instance_deact)
      if (who == -3 || i->i_id == who || i->i_object_index == who || IsDecendentOf(i->i_object_index, who))
        i->i_deactivated = false;
  }
  room->UpdateActive();
}
void FDeactivateAll(CInstance* self, CInstance* other, int, RValue* a, RValue&) {
  Activate(self, other, -3, true, Flag(a[0]));
}
void FDeactivateObject(CInstance* self, CInstance* other, int, RValue* a, RValue&) {
  Activate(self, other, Int(a[0]), true, false);
}
void FActivateAll(CInstance* self, CInstance* other, int, RValue*, RValue&) { Activate(self, other, -3, false, false); }
void FActivateObject(CInstance* self, CInstance* other, int, RValue* a, RValue&) {
  Activate(self, other, Int(a[0]), false, false);
}

// Whether an instance lies outside a region: its box when it has a sprite or a
// mask, else its position (edges included).
bool OutsideRegion(const CInstance& i, double left, double top, double width, double height) {
  if (i.HasBoxSprite()) {
    const RBox& b = i.i_bbox;
    return !(left <= b.right && !(left + width < b.left) && top <= b.bottom) || top + height < b.top;
  }
  // Edges count as inside: x equal to left + width is not outside.
  return !(i.i_x >= left && i.i_x <= left + width && i.i_y >= top && i.i_y <= top + height);
}

// The arguments are left, top, width, height, inside and notme. An instance is deactivated when
// its outside test differs from inside, so inside = 1 deactivates the instances within the region.
void FDeactivateRegion(CInstance* self, CInstance*, int, RValue* a, RValue&) {
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  bool inside = Flag(a[4]);
  for (CInstance* i : room->r_instance)
    if (OutsideRegion(*i, Num(a[0]), Num(a[1]), Num(a[2]), Num(a[3])) != inside) i->i_deactivated = true;
  if (Flag(a[5]) && self) self->i_deactivated = false;
  room->UpdateActive();
}

void FActivateRegion(CInstance*, CInstance*, int, RValue* a, RValue&) {
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  bool inside = Flag(a[4]);
  for (CInstance* i : room->r_instance_deact)
    if (OutsideRegion(*i, Num(a[0]), Num(a[1]), Num(a[2]), Num(a[3])) != inside) i->i_deactivated = false;
  room->UpdateActive();
}

}  // namespace

// The object is checked before the room, so a bad object number is reported even when no room is
// live. The new instance is both self and other for event (0, 0).
CInstance* CreateInstance(int32_t object, double x, double y) {
  CLiveRoom* room = CurrentRoom();
  if (!ObjectGet(object)) {
    ErrorReport(u"Creating instance for non-existing object: " + Decimal(object), false);
    return nullptr;
  }
  if (!room) return nullptr;
  CInstance* inst = room->AddInstance(object, x, y);
  PerformInstanceEvent(inst, inst, 0, 0);
  return inst;
}

int32_t CopyInstance(CInstance* source, bool create_event) {
  CLiveRoom* room = CurrentRoom();
  if (!room || !source) return -4;
  CInstance copy = *source;  // the source may move when the list grows
  CInstance* inst = room->AddInstance(copy.i_object_index, copy.i_x, copy.i_y);
  int32_t id = inst->i_id;
  // Assign also copies the source's id, so the new instance's id is put back afterwards.
  inst->Assign(copy);
  inst->i_id = id;
  if (create_event) PerformInstanceEvent(inst, inst, 0, 0);
  return id;
}

// The instance is only marked here; it stays in the lists after its event has run.
void DestroyInstance(CInstance* instance) {
  PerformInstanceEvent(instance, instance, 1, 0);
  instance->i_marked = true;
}

// The new instance takes the old one's state through Assign, then the new object. Unlike
// CopyInstance, the id copied by Assign is kept. The old instance is marked, and events run only
// when asked.
void ChangeInstance(CInstance* instance, int32_t object, bool events) {
  CLiveRoom* room = CurrentRoom();
  if (!ObjectGet(object)) {
    ErrorReport(u"Asking to change into non-existing object: " + Decimal(object), false);
    return;
  }
  if (!room) return;
  if (events) PerformInstanceEvent(instance, instance, 1, 0);
  CInstance* inst = room->AddInstance(object, instance->i_x, instance->i_y);
  inst->Assign(*instance);
  inst->Setobjectindex(object);
  instance->i_marked = true;
  if (events) PerformInstanceEvent(inst, inst, 0, 0);
}

// n is taken before the loop, so instances created by destroy events are not visited. The second
// bound guards against the list shrinking during the loop.
void DestroyAt(double x, double y) {
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  int32_t n = room->Number();
  for (int32_t k = 0; k < n && k < room->Number(); ++k) {
    CInstance* i = room->r_instance[k];
    if (i->Collision_Point(true, x, y)) DestroyInstance(i);
  }
}

void ChangeAt(double x, double y, int32_t object, bool events) {
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  if (!ObjectGet(object)) {
    ErrorReport(u"Asking to change into non-existing object: " + Decimal(object), false);
    return;
  }
  int32_t n = room->Number();
  // Each change appends a new instance, so the loop stops at the starting count n and never
  // reaches those appended instances.
  for (int32_t k = 0; k < n && k < room->Number(); ++k) {
    CInstance* i = room->r_instance[k];
    if (i->Collision_Point(true, x, y)) ChangeInstance(i, object, events);
  }
}

void SetSprite(CInstance* instance, int32_t sprite) {
  if (SpriteExists(sprite)) instance->Setspriteindex(sprite);
  else ErrorReport(u"Setting instance to non-existing sprite: " + Decimal(sprite), false);
}

// The number after each name is the function's argument count.
void RegisterWorldFunctions() {
  FunctionRegister(u"instance_create", FInstanceCreate, 3);
  FunctionRegister(u"instance_copy", FInstanceCopy, 1);
  FunctionRegister(u"instance_destroy", FInstanceDestroy, 0);
  FunctionRegister(u"instance_change", FInstanceChange, 2);
  FunctionRegister(u"position_destroy", FPositionDestroy, 2);
  FunctionRegister(u"position_change", FPositionChange, 4);
  FunctionRegister(u"instance_exists", FInstanceExists, 1);
  FunctionRegister(u"instance_number", FInstanceNumber, 1);
  FunctionRegister(u"instance_deactivate_all", FDeactivateAll, 1);
  FunctionRegister(u"instance_deactivate_object", FDeactivateObject, 1);
  FunctionRegister(u"instance_deactivate_region", FDeactivateRegion, 6);
  FunctionRegister(u"instance_activate_all", FActivateAll, 0);
  FunctionRegister(u"instance_activate_region", FActivateRegion, 5);
  FunctionRegister(u"instance_activate_object", FActivateObject, 1);
  FunctionRegister(u"event_perform", FEventPerform, 2);
  FunctionRegister(u"event_perform_object", FEventPerformObject, 3);
  FunctionRegister(u"event_user", FEventUser, 1);
  FunctionRegister(u"event_inherited", FEventInherited, 0);
  FunctionRegister(u"game_end", FGameEnd, 0);
  FunctionRegister(u"game_restart", FGameRestart, 0);
  FunctionRegister(u"room_goto", FRoomGoto, 1);
  FunctionRegister(u"room_goto_next", FRoomGotoNext, 0);
  FunctionRegister(u"room_goto_previous", FRoomGotoPrevious, 0);
  FunctionRegister(u"room_restart", FRoomRestart, 0);
  FunctionRegister(u"room_next", FRoomNext, 1);
  FunctionRegister(u"room_previous", FRoomPrevious, 1);
}
