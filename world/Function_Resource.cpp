// Script functions over the time line, object and room tables.
//
// Game code may change the very time line moment or event that is running
// it. A change to an action list that is running, or to the moments of a time
// line one of whose moments is running, leaves the old list to the run
// (retired, Data_Resource.h, until the next step); deleted time lines and
// objects are retired likewise.
#include <memory>
#include <string>

#include "data/Data_Resource.h"
#include "data/Data_Text.h"
#include "script/Code_Error.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"
#include "world/Function_Resource.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"
#include "world/TimeLine_Main.h"
#include "world/World_Data.h"
#include "world/World_Game.h"
#include "world/World_Hooks.h"

namespace {

// Indexes and integer settings are rounded through RoundToInt; Flag treats 0.5 and above as true.
int Int(const RValue& v) { return RoundToInt(v.val); }
bool Flag(const RValue& v) { return v.val >= 0.5; }
void Reg(const char* name, TRoutine routine, int argnumb) { FunctionRegisterAscii(name, routine, argnumb); }
void SetBool(RValue& r, bool b) { r.SetReal(b ? 1 : 0); }

template <class T>
const std::u16string& NameOf(const CResourceTable<T>* table, int ind) {
  // Static, so the returned reference stays valid. A missing table or index yields "<undefined>".
  static const std::u16string undefined = u"<undefined>";
  return table && table->Exists(ind) ? table->s_names[ind] : undefined;
}

// A new empty resource in a new last slot named prefix + index; -1 without a game.
template <class T>
int AddSlot(CResourceTable<T>* table, const char16_t* prefix) {
  if (!table) return -1;
  // The new index is the count before Add: with 3 time lines, the new one is 3 and is named
  // "__newtimeline3".
  int ind = table->Count();
  table->Add(prefix + Utf8ToUtf16(std::to_string(ind)));
  return ind;
}

// Null when no game is loaded; Get passes that on as null, and every handler treats null as no
// resource.
CResourceTable<CTimeLine>* TimeLines() { return WorldGame() ? &WorldGame()->g_timelines : nullptr; }
CResourceTable<CObject>* Objects() { return WorldGame() ? &WorldGame()->g_objects : nullptr; }
CResourceTable<CRoom>* Rooms() { return WorldGame() ? &WorldGame()->g_rooms : nullptr; }

template <class T>
T* Get(CResourceTable<T>* table, const RValue& v) {
  // The index is rounded first, so 2.4 looks up resource 2.
  return table ? table->Get(Int(v)) : nullptr;
}

// A code action as game code adds it: its text as the first argument, run as code.
CAction CodeAction(const std::u16string& code) {
  CAction a;
  // The text goes in argument slot 0 and argumentcount is 0, so when run as code (exetype 2) no
  // script argument slots are set.
  a.act_kind = 7;
  a.act_exetype = 2;
  a.act_argumentcount = 0;
  a.act_argstring[0] = code;
  return a;
}

// Appends a compiled code action to an event. A compile error is reported as
// at load time and adds nothing. The running action list, which may be this
// one, keeps its old buffer.
bool AppendCode(CEvent& event, const std::u16string& code) {
  CEvent one;
  one.e_actions.push_back(CodeAction(code));
  // The error place is saved and restored around compiling, so the running action's error context
  // is unchanged afterwards.
  RErrorPlace saved = ErrorPlace();
  bool ok = EventCompile(one);
  ErrorPlace() = saved;
  if (!ok) return false;
  // When the event is running, CopyOnWrite is called before the append, as this file's opening
  // comment requires for a running list.
  if (event.e_running) CopyOnWrite(event.e_actions);
  // Only after a successful compile does the compiled action move into the event.
  event.e_actions.push_back(std::move(one.e_actions[0]));
  return true;
}

bool Running(const CTimeLine& t) {
  for (const CEvent& e : t.s_event)
    if (e.e_running) return true;
  return false;
}

// Before the moments of a time line change: a running moment keeps its place.
void ChangingMoments(CTimeLine& t) {
  // Called before a moment is added or deleted; when a moment is running, the moments are copied
  // on write first.
  if (Running(t)) CopyOnWrite(t.s_event);
}

// Every live room, the current one included, takes the changed parents into
// its per-object lists; then the dispatch lists are rebuilt.
void ObjectsChanged() {
  // Rooms are rebuilt before BuildDispatchLists, so the dispatch lists see the new per-object
  // lists.
  RRunState& s = RunState();
  for (auto& room : s.live_rooms)
    if (room) room->RebuildLists();
  if (s.room) s.room->RebuildLists();
  BuildDispatchLists();
}

// ---- time lines ----

void RegisterTimeLines() {
  Reg("timeline_exists", QL_HANDLER { SetBool(r, Get(TimeLines(), a[0]) != nullptr); }, 1);
  TRoutine name = QL_HANDLER { r.SetString(NameOf(TimeLines(), Int(a[0]))); };
  Reg("timeline_name", name, 1);
  Reg("timeline_get_name", name, 1);
  Reg("timeline_add", QL_HANDLER { r.SetReal(AddSlot(TimeLines(), u"__newtimeline")); }, 0);
  Reg("timeline_delete", QL_HANDLER {
    if (!TimeLines() || !TimeLines()->Delete(Int(a[0]))) ReportError("Trying to delete non-existing timeline.");
  }, 1);
  Reg("timeline_clear", QL_HANDLER {
    if (CTimeLine* t = Get(TimeLines(), a[0])) {
      // A running time line has its moments retired instead of cleared; the step list is emptied
      // either way.
      if (Running(*t)) RetireContents(t->s_event);
      else t->s_event.clear();
      t->s_step.clear();
    }
  }, 1);
  Reg("timeline_moment_clear", QL_HANDLER {
    if (CTimeLine* t = Get(TimeLines(), a[0])) {
      ChangingMoments(*t);
      TimeLineDeleteMoment(*t, Int(a[1]));
    }
  }, 2);
  Reg("timeline_moment_add", QL_HANDLER {
    CTimeLine* t = Get(TimeLines(), a[0]);
    if (!t) return;
    int step = Int(a[1]);
    int m = 0;
    while (m < t->Count() && t->s_step[m] < step) ++m;
    if (m == t->Count() || t->s_step[m] != step) {
      ChangingMoments(*t);
      TimeLineAddMoment(*t, step);
    }
    AppendCode(t->s_event[m], a[2].Text());
  }, 3);
}

// ---- objects ----

template <class F>
void ObjectGetter(RValue& r, const RValue& ind, F get) {
  // A missing object gives -1 instead of a field value.
  const CObject* o = Get(Objects(), ind);
  r.SetReal(o ? get(*o) : -1);
}

void RegisterObjectQueries() {
  Reg("object_exists", QL_HANDLER { SetBool(r, Get(Objects(), a[0]) != nullptr); }, 1);
  TRoutine name = QL_HANDLER { r.SetString(NameOf(Objects(), Int(a[0]))); };
  Reg("object_name", name, 1);
  Reg("object_get_name", name, 1);
  Reg("object_get_sprite", QL_HANDLER {
    ObjectGetter(r, a[0], [](const CObject& o) { return o.o_spriteindex; });
  }, 1);
  Reg("object_get_solid", QL_HANDLER { ObjectGetter(r, a[0], [](const CObject& o) { return o.o_solid ? 1 : 0; }); }, 1);
  Reg("object_get_visible", QL_HANDLER {
    ObjectGetter(r, a[0], [](const CObject& o) { return o.o_visible ? 1 : 0; });
  }, 1);
  Reg("object_get_depth", QL_HANDLER { ObjectGetter(r, a[0], [](const CObject& o) { return o.o_depth; }); }, 1);
  Reg("object_get_persistent", QL_HANDLER {
    ObjectGetter(r, a[0], [](const CObject& o) { return o.o_persistent ? 1 : 0; });
  }, 1);
  Reg("object_get_mask", QL_HANDLER { ObjectGetter(r, a[0], [](const CObject& o) { return o.o_mask; }); }, 1);
  Reg("object_get_parent", QL_HANDLER { ObjectGetter(r, a[0], [](const CObject& o) { return o.o_parent; }); }, 1);
  // A missing first object gives -1; otherwise the answer is IsDecendentOf(first, second).
  Reg("object_is_ancestor", QL_HANDLER {
    int ind = Int(a[0]);
    if (!Get(Objects(), a[0])) return r.SetReal(-1);
    SetBool(r, IsDecendentOf(ind, Int(a[1])));
  }, 2);
}

void RegisterObjectChanges() {
  Reg("object_set_sprite", QL_HANDLER { if (CObject* o = Get(Objects(), a[0])) o->o_spriteindex = Int(a[1]); }, 2);
  Reg("object_set_solid", QL_HANDLER { if (CObject* o = Get(Objects(), a[0])) o->o_solid = Flag(a[1]); }, 2);
  Reg("object_set_visible", QL_HANDLER { if (CObject* o = Get(Objects(), a[0])) o->o_visible = Flag(a[1]); }, 2);
  Reg("object_set_depth", QL_HANDLER { if (CObject* o = Get(Objects(), a[0])) o->o_depth = Int(a[1]); }, 2);
  Reg("object_set_persistent", QL_HANDLER {
    if (CObject* o = Get(Objects(), a[0])) o->o_persistent = Flag(a[1]);
  }, 2);
  Reg("object_set_mask", QL_HANDLER { if (CObject* o = Get(Objects(), a[0])) o->o_mask = Int(a[1]); }, 2);
  // ObjectsChanged runs only when the parent really changes. Bad parents report an error and leave
  // the object as it was.
  Reg("object_set_parent", QL_HANDLER {
    int ind = Int(a[0]), parent = Int(a[1]);
    CObject* o = Get(Objects(), a[0]);
    if (!o) return;
    if (parent < 0) {
      // Any negative parent is stored as -1, no parent.
      parent = -1;
    } else if (!Get(Objects(), a[1])) {
      return ReportError("Setting a non-existing parent.");
    } else if (parent == ind || IsDecendentOf(parent, ind)) {
      // An object as its own ancestor would make every walk up the chain endless.
      return ReportError("Creating a cycle in the parent relation.");
    }
    if (o->o_parent == parent) return;
    o->o_parent = parent;
    ObjectsChanged();
  }, 2);
}

void RegisterObjectTable() {
  Reg("object_add", QL_HANDLER { r.SetReal(AddSlot(Objects(), u"__newobject")); }, 0);
  // Before the delete, instances holding this object in live rooms, the current room and the
  // deactivated lists get a null i_object. After the delete, the rooms and dispatch lists are
  // rebuilt.
  Reg("object_delete", QL_HANDLER {
    int ind = Int(a[0]);
    const CObject* o = Get(Objects(), a[0]);
    if (!o) return ReportError("Trying to delete non-existing object.");
    // Instances made from it keep their object index, which now names nothing.
    auto forget = [o](CLiveRoom* room) {
      if (!room) return;
      for (CInstance* i : room->r_instance)
        if (i->i_object == o) i->i_object = nullptr;
      for (CInstance* i : room->r_instance_deact)
        if (i->i_object == o) i->i_object = nullptr;
    };
    for (auto& room : RunState().live_rooms) forget(room.get());
    forget(RunState().room);
    Objects()->Delete(ind);
    ObjectsChanged();
  }, 1);
  // A missing or empty event returns without a rebuild. A running event has its actions retired
  // instead of cleared.
  Reg("object_event_clear", QL_HANDLER {
    CObject* o = Get(Objects(), a[0]);
    int type = Int(a[1]), number = Int(a[2]);
    if (!o || type < 0 || type >= CObject::kEventTypes) return;
    auto found = o->o_events[type].find(number);
    if (found == o->o_events[type].end() || found->second.IsEmpty()) return;
    if (found->second.e_running) RetireContents(found->second.e_actions);
    else found->second.e_actions.clear();
    ObjectsChanged();
  }, 3);
  // Negative event numbers are refused. The rebuild happens only when the code compiled and was
  // appended.
  Reg("object_event_add", QL_HANDLER {
    CObject* o = Get(Objects(), a[0]);
    int type = Int(a[1]), number = Int(a[2]);
    if (!o || type < 0 || type >= CObject::kEventTypes || number < 0) return;
    if (AppendCode(o->AddEvent(type, number), a[3].Text())) ObjectsChanged();
  }, 4);
}

// ---- rooms ----

CRoom* Room(const RValue& v) { return Get(Rooms(), v); }

void RegisterRoomQueries() {
  Reg("room_exists", QL_HANDLER { SetBool(r, Room(a[0]) != nullptr); }, 1);
  TRoutine name = QL_HANDLER { r.SetString(NameOf(Rooms(), Int(a[0]))); };
  Reg("room_name", name, 1);
  Reg("room_get_name", name, 1);
}

void RegisterRoomChanges() {
  Reg("room_set_width", QL_HANDLER { if (CRoom* m = Room(a[0])) m->r_width = Int(a[1]); }, 2);
  Reg("room_set_height", QL_HANDLER { if (CRoom* m = Room(a[0])) m->r_height = Int(a[1]); }, 2);
  Reg("room_set_caption", QL_HANDLER { if (CRoom* m = Room(a[0])) m->r_caption = a[1].Text(); }, 2);
  Reg("room_set_persistent", QL_HANDLER { if (CRoom* m = Room(a[0])) m->r_persistent = Flag(a[1]); }, 2);
  Reg("room_set_code", QL_HANDLER { if (CRoom* m = Room(a[0])) m->r_code = a[1].Text(); }, 2);
  Reg("room_set_view_enabled", QL_HANDLER { if (CRoom* m = Room(a[0])) m->r_enableviews = Flag(a[1]); }, 2);
  Reg("room_set_background_color", QL_HANDLER {
    if (CRoom* m = Room(a[0])) {
      m->r_color = Int(a[1]);
      m->r_showcolor = Flag(a[2]);
    }
  }, 3);
  // Layers are bounded by kLayers, and both scales are reset to 1 whatever they were.
  Reg("room_set_background", QL_HANDLER {
    CRoom* m = Room(a[0]);
    int layer = Int(a[1]);
    if (!m || layer < 0 || layer >= CRoom::kLayers) return;
    CBack& b = m->r_background[layer];
    b.visible = Flag(a[2]);
    b.foreground = Flag(a[3]);
    b.index = Int(a[4]);
    b.x = a[5].val;
    b.y = a[6].val;
    b.htiled = Flag(a[7]);
    b.vtiled = Flag(a[8]);
    b.hspeed = a[9].val;
    b.vspeed = a[10].val;
    b.alpha = a[11].val;
    b.xscale = b.yscale = 1;
  }, 12);
  // Views are bounded by kLayers too. The 13 fields take a[3]..a[15], which with the room, view
  // and visible flag makes the 16 arguments.
  Reg("room_set_view", QL_HANDLER {
    CRoom* m = Room(a[0]);
    int view = Int(a[1]);
    if (!m || view < 0 || view >= CRoom::kLayers) return;
    CView& v = m->r_view[view];
    v.visible = Flag(a[2]);
    int* fields[] = {&v.xview, &v.yview, &v.wview, &v.hview, &v.xport, &v.yport, &v.wport,
                     &v.hport, &v.hborder, &v.vborder, &v.hspeed, &v.vspeed, &v.index};
    for (int i = 0; i < 13; ++i) *fields[i] = Int(a[3 + i]);
  }, 16);
}

// A tile of a room definition as tile_add makes it; -1 when nothing is added.
void AddRoomTile(RValue& r, const RValue* a, double xscale, double yscale, double alpha) {
  // Set to -1 first, so every early return gives -1.
  r.SetReal(-1);
  auto exists = WorldHooks().h_background_exists;
  // A missing background hook counts as a missing background.
  if (!exists || !exists(Int(a[1]))) return ReportError("Background does not exist.");
  CRoom* m = Room(a[0]);
  if (!m) return;
  RTile t;
  t.index = Int(a[1]);
  t.xo = Int(a[2]);
  t.yo = Int(a[3]);
  t.w = Int(a[4]);
  t.h = Int(a[5]);
  t.x = a[6].val;
  t.y = a[7].val;
  t.depth = a[8].val;
  t.xscale = xscale;
  t.yscale = yscale;
  t.alpha = alpha;
  // Ids come from one shared counter, pre-incremented, so each new tile gets the previous id plus
  // 1.
  t.id = ++LastTileId();
  m->r_tile.push_back(t);
  r.SetReal(t.id);
}

void RegisterRoomTable() {
  Reg("room_add", QL_HANDLER { r.SetReal(AddSlot(Rooms(), u"__newroom")); }, 0);
  // A missing room is an error; otherwise the copy fills a new last slot, whose index is returned.
  Reg("room_duplicate", QL_HANDLER {
    const CRoom* m = Room(a[0]);
    if (!m) return ReportError("Trying to duplicate non-existing room.");
    CRoom copy = *m;  // the table may grow under m
    int ind = AddSlot(Rooms(), u"__newroom");
    *Rooms()->Get(ind) = std::move(copy);
    r.SetReal(ind);
  }, 1);
  // The target only has to be inside the table's range. Assigning a room to itself does nothing,
  // and otherwise the target gets its own copy of the source.
  Reg("room_assign", QL_HANDLER {
    int target = Int(a[0]);
    const CRoom* source = Room(a[1]);
    if (!source || !Rooms()->Inside(target)) return ReportError("Error assigning a room.");
    if (Rooms()->Get(target) == source) return;
    Rooms()->Put(target, std::make_unique<CRoom>(*source));
  }, 2);
  // Gives -1 for a missing room; otherwise returns a new id from the shared instance counter.
  Reg("room_instance_add", QL_HANDLER {
    r.SetReal(-1);
    CRoom* m = Room(a[0]);
    if (!m) return;
    RRoomInstance inst;
    inst.i_x = Int(a[1]);
    inst.i_y = Int(a[2]);
    inst.i_objectindex = Int(a[3]);
    inst.i_id = ++LastInstanceId();
    m->r_instances.push_back(inst);
    r.SetReal(inst.i_id);
  }, 4);
  Reg("room_instance_clear", QL_HANDLER { if (CRoom* m = Room(a[0])) m->r_instances.clear(); }, 1);
  Reg("room_tile_add", QL_HANDLER { AddRoomTile(r, a, 1, 1, 1); }, 9);
  // Like room_tile_add, but the scales and alpha come from arguments 9..11.
  Reg("room_tile_add_ext", QL_HANDLER { AddRoomTile(r, a, a[9].val, a[10].val, a[11].val); }, 12);
  Reg("room_tile_clear", QL_HANDLER { if (CRoom* m = Room(a[0])) m->r_tile.clear(); }, 1);
}

}  // namespace

void RegisterTimeLineResourceFunctions() { RegisterTimeLines(); }

// Registers queries, then changes, then table functions.
void RegisterObjectResourceFunctions() {
  RegisterObjectQueries();
  RegisterObjectChanges();
  RegisterObjectTable();
}

void RegisterRoomResourceFunctions() {
  RegisterRoomQueries();
  RegisterRoomChanges();
  RegisterRoomTable();
}
