// The built-in variables of instances and of the room and run state, and the
// world that script code reaches through CCodeWorld (the current room).
#include "world/World_Variables.h"

#include <cmath>
#include <type_traits>

#include "world/World_Data.h"
#include "script/Code_Error.h"
#include "script/Code_Variable.h"
#include "script/Code_World.h"
#include "world/Event_Perform.h"
#include "world/Room_Main.h"
#include "world/World_Game.h"
#include "world/World_Hooks.h"

namespace {

// Stores the value and returns true, so a getter can return the store's result in one expression.
bool Real(RValue& v, double d) {
  v = RValue(d);
  return true;
}
bool Text(RValue& v, const std::u16string& s) {
  v = RValue(s);
  return true;
}
// A string reads as 0 wherever a number is expected.
double Num(const RValue& v) { return v.IsString() ? 0 : v.val; }
double Num(double v) { return v; }
int32_t Int(const RValue& v) { return RoundEven(Num(v)); }
int32_t Int(double v) { return RoundEven(v); }
// A value is true when it is at least 0.5, so 0.4 is false and 0.5 is true; strings are false.
bool Flag(const RValue& v) { return Num(v) >= 0.5; }
bool Flag(double v) { return v >= 0.5; }
// The conversion is chosen by the field type, so one macro gives bool fields Flag, integer fields
// Int and others Num.
template <class T>
T Convert(const RValue& v) {
  if constexpr (std::is_same_v<T, bool>) return Flag(v);
  else if constexpr (std::is_integral_v<T>) return Int(v);
  else return Num(v);
}
// An index outside [0, range) falls back to 0 instead of failing. With range 12, alarm[15] reads
// alarm[0].
int32_t Clamp(int32_t arrind, int32_t range) { return arrind >= 0 && arrind < range ? arrind : 0; }

// Instance variables. Each is also bound with handlers of plain reals, which
// compiled code calls without a value record in between; the setting
// expression reads `v` through Num, Int and Flag, so one text serves both.
#define IGET(name, expr)                                                                              \
  BuiltinVarBind(                                                                                     \
      u##name, [](CInstance* i, int32_t, RValue& v) { return i && Real(v, (expr)); }, nullptr, true, \
      [](CInstance* i) { return static_cast<double>(expr); })
// Unlike IGET, which passes no setter and so makes the variable read-only, this binds a setter
// both for value records and as a plain-real handler. The same set text is pasted into both, so it
// may use only i and v. The record handlers fail on a null instance.
#define IVAR(name, expr, set)                                                                         \
  BuiltinVarBind(                                                                                     \
      u##name, [](CInstance* i, int32_t, RValue& v) { return i && Real(v, (expr)); },              \
      [](CInstance* i, int32_t, const RValue& v) {                                                    \
        if (!i) return false;                                                                         \
        set;                                                                                          \
        return true;                                                                                  \
      },                                                                                              \
      true, [](CInstance* i) { return static_cast<double>(expr); }, [](CInstance* i, double v) { set; })

// Null when the sprite index names no sprite or no sprite hook is installed.
const CSpriteShape* Sprite(const CInstance* i) { return SpriteGetForCollision(i->i_spriteindex); }
// Uses the first image's size from SpriteSize, which is 1 x 1 without graphics.
int SpriteWidth(const CSpriteShape& s) {
  int w, h;
  SpriteSize(s, w, h);
  return w;
}
int SpriteHeight(const CSpriteShape& s) {
  int w, h;
  SpriteSize(s, w, h);
  return h;
}

void BindInstanceVariables() {
  // Setting x keeps the current y and moves the instance through SetPosition; y works the same
  // way.
  IVAR("x", i->i_x, i->SetPosition(Num(v), i->i_y));
  IVAR("y", i->i_y, i->SetPosition(i->i_x, Num(v)));
  IVAR("xprevious", i->i_xprevious, i->i_xprevious = Num(v));
  IVAR("yprevious", i->i_yprevious, i->i_yprevious = Num(v));
  IVAR("xstart", i->i_xstart, i->i_xstart = Num(v));
  IVAR("ystart", i->i_ystart, i->i_ystart = Num(v));
  // The motion variables are written through the instance's Set methods rather than straight to
  // the fields.
  IVAR("hspeed", i->i_hspeed, i->Sethspeed(Num(v)));
  IVAR("vspeed", i->i_vspeed, i->Setvspeed(Num(v)));
  IVAR("direction", i->i_direction, i->Setdirection(Num(v)));
  IVAR("speed", i->i_speed, i->Setspeed(Num(v)));
  IVAR("friction", i->i_friction, i->i_friction = Num(v));
  IVAR("gravity", i->i_gravity, i->i_gravity = Num(v));
  IVAR("gravity_direction", i->i_gravitydir, i->i_gravitydir = Num(v));
  // object_index and id are read-only.
  IGET("object_index", i->i_object_index);
  IGET("id", i->i_id);
  // alarm is an array of 12, bound without plain-real handlers, so every access goes through value
  // records. An index outside 0 to 11 uses alarm 0.
  BuiltinVarBind(
      u"alarm", [](CInstance* i, int32_t a, RValue& v) { return i && Real(v, i->GetAlarm(Clamp(a, 12))); },
      [](CInstance* i, int32_t a, const RValue& v) {
        if (!i) return false;
        i->SetAlarm(Clamp(a, 12), Int(v));
        return true;
      });
  // These booleans read as 1 or 0, and any value of at least 0.5 writes true.
  IVAR("solid", i->i_solid ? 1 : 0, i->i_solid = Flag(v));
  IVAR("visible", i->i_visible ? 1 : 0, i->i_visible = Flag(v));
  IVAR("persistent", i->i_persistent ? 1 : 0, i->i_persistent = Flag(v));
  IVAR("depth", i->i_depth, i->i_depth = Num(v));
  // The bounding box is read-only from script.
  IGET("bbox_left", i->i_bbox.left);
  IGET("bbox_right", i->i_bbox.right);
  IGET("bbox_top", i->i_bbox.top);
  IGET("bbox_bottom", i->i_bbox.bottom);
  IVAR("sprite_index", i->i_spriteindex, i->Setspriteindex(Int(v)));
  IVAR("image_index", i->i_imageindex, i->i_imageindex = Num(v));
  // image_single: -1 animates; another value shows that image and stops.
  IVAR("image_single", i->i_imagespeed != 0 ? -1.0 : i->i_imageindex,
       if (Num(v) < 0) i->i_imagespeed = 1; else { i->i_imagespeed = 0; i->i_imageindex = Num(v); });
  IGET("image_number", i->Getimagenumber());
  // The size is scaled by the image scale, and a missing sprite reads 0. Example: a first image 32
  // wide at xscale 2 reads 64.
  IGET("sprite_width", Sprite(i) ? SpriteWidth(*Sprite(i)) * i->i_imagescalex : 0);
  IGET("sprite_height", Sprite(i) ? SpriteHeight(*Sprite(i)) * i->i_imagescaley : 0);
  IGET("sprite_xoffset", Sprite(i) ? Sprite(i)->i_xorig : 0);
  IGET("sprite_yoffset", Sprite(i) ? Sprite(i)->i_yorig : 0);
  IVAR("image_xscale", i->i_imagescalex, i->Setimagescalex(Num(v)));
  IVAR("image_yscale", i->i_imagescaley, i->Setimagescaley(Num(v)));
  IVAR("image_angle", i->i_imageangle, i->Setimageangle(Num(v)));
  IVAR("image_alpha", i->i_imagealpha, i->i_imagealpha = Num(v));
  IVAR("image_blend", i->i_imageblend, i->i_imageblend = Int(v));
  IVAR("image_speed", i->i_imagespeed, i->i_imagespeed = Num(v));
  IVAR("mask_index", i->i_maskindex, i->Setmaskindex(Int(v)));
  // path_index is read-only; the other path variables can be written.
  IGET("path_index", i->i_pathindex);
  IVAR("path_position", i->i_pathposition, i->Setpathposition(Num(v)));
  IVAR("path_positionprevious", i->i_pathpositionprevious, i->Setpathpositionprevious(Num(v)));
  IVAR("path_speed", i->i_pathspeed, i->i_pathspeed = Num(v));
  IVAR("path_scale", i->i_pathscale, i->i_pathscale = Num(v));
  IVAR("path_orientation", i->i_pathorientation, i->i_pathorientation = Num(v));
  IVAR("path_endaction", i->i_pathend, i->i_pathend = Int(v));
  IVAR("timeline_index", i->i_timelineindex, i->i_timelineindex = Int(v));
  IVAR("timeline_position", i->i_timelineposition, i->i_timelineposition = Num(v));
  IVAR("timeline_speed", i->i_timelinespeed, i->i_timelinespeed = Num(v));
  // These two use Int(v) >= 1 instead of Flag, so 0.7 rounds to 1 and counts as true.
  IVAR("timeline_running", i->i_timelinerunning ? 1 : 0, i->i_timelinerunning = Int(v) >= 1);
  IVAR("timeline_loop", i->i_timelineloop ? 1 : 0, i->i_timelineloop = Int(v) >= 1);
}

// Room and run-state variables; without a current room they read 0 and refuse writes.
#define RGET(name, expr)                                                              \
  BuiltinVarBind(                                                                     \
      u##name,                                                                        \
      [](CInstance*, int32_t, RValue& v) {                                            \
        CLiveRoom* room = CurrentRoom();                                              \
        (void)room;                                                                   \
        return Real(v, (expr));                                                       \
      },                                                                              \
      nullptr)
// room is fetched in every handler so that expr and set may use it. The (void) cast covers
// bindings that do not use it.
#define RVAR(name, expr, set)                                                         \
  BuiltinVarBind(                                                                     \
      u##name,                                                                        \
      [](CInstance*, int32_t, RValue& v) {                                            \
        CLiveRoom* room = CurrentRoom();                                              \
        (void)room;                                                                   \
        return Real(v, (expr));                                                       \
      },                                                                              \
      [](CInstance*, int32_t, const RValue& v) {                                      \
        CLiveRoom* room = CurrentRoom();                                              \
        (void)room;                                                                   \
        set;                                                                          \
        return true;                                                                  \
      })
// Gives a field of the current room's record, or a value-initialized T (0 or empty) when there is
// no room.
template <class T>
T RoomField(T CRoom::*field) {
  CLiveRoom* r = CurrentRoom();
  return r ? r->r_room.*field : T{};
}

// Runs event type 7 with this number on all instances; lives uses 6 and health uses 9.
void NoMoreEvent(int32_t number) { PerformEventAll(7, number); }

// A speed that rounds to 0 or below is refused with a shown error and a failed write; 0.4, for
// example, rounds to 0. Otherwise the speed changes only when a room is current.
bool RoomSpeedSet(CInstance*, int32_t, const RValue& v) {
  int32_t s = Int(v);
  if (s <= 0) {
    ErrorShow(u"Trying to set the room speed to a value <= 0.", false);
    return false;
  }
  if (CurrentRoom()) CurrentRoom()->r_room.r_speed = s;
  return true;
}

void BindRoomVariables() {
  // Writing room goes through GotoRoom with the current transition kind rather than setting
  // room_index.
  RVAR("room", RunState().room_index, GotoRoom(Int(v), RunState().transition_kind));
  // These are the first and last entries of the room order, or -1 without a game or an empty
  // order.
  RGET("room_first", WorldGame() && !WorldGame()->g_roomorder.empty() ? WorldGame()->g_roomorder.front() : -1);
  RGET("room_last", WorldGame() && !WorldGame()->g_roomorder.empty() ? WorldGame()->g_roomorder.back() : -1);
  RVAR("transition_kind", RunState().transition_kind, RunState().transition_kind = Int(v));
  RVAR("score", RunState().score, RunState().score = Int(v));
  // The event fires only when lives goes from above 0 to 0 or below. So 1 to 0 fires, while 0 to
  // -1 or a repeated 0 does not.
  RVAR("lives", RunState().lives, {
    int32_t old = RunState().lives;
    RunState().lives = Int(v);
    if (old > 0 && RunState().lives <= 0) NoMoreEvent(6);
  });
  // health follows the same rule as lives: the event fires only when the value goes from above 0
  // to 0 or below.
  RVAR("health", RunState().health, {
    double old = RunState().health;
    RunState().health = Num(v);
    if (old > 0 && RunState().health <= 0) NoMoreEvent(9);
  });
  RGET("game_id", WorldGame() ? WorldGame()->g_gameid : 0);
  RGET("instance_count", room ? room->Number() : 0);
  // instance_id[k] is the id of the k-th instance in the room's list. It reads -4 when k is out of
  // range or no room is current.
  BuiltinVarBind(
      u"instance_id",
      [](CInstance*, int32_t a, RValue& v) {
        CLiveRoom* room = CurrentRoom();
        return Real(v, room && a >= 0 && a < room->Number() ? room->r_instance[a]->i_id : -4);
      },
      nullptr);
  RGET("room_width", room ? room->r_room.r_width : 0);
  RGET("room_height", room ? room->r_room.r_height : 0);
  // A value that is not a string sets an empty caption.
  BuiltinVarBind(
      u"room_caption", [](CInstance*, int32_t, RValue& v) { return Text(v, RoomField(&CRoom::r_caption)); },
      [](CInstance*, int32_t, const RValue& v) {
        if (CurrentRoom()) CurrentRoom()->r_room.r_caption = v.IsString() ? v.Text() : u"";
        return true;
      });
  BuiltinVarBind(u"room_speed", [](CInstance*, int32_t, RValue& v) { return Real(v, RoomField(&CRoom::r_speed)); },
                 RoomSpeedSet);
  RVAR("room_persistent", room && room->r_room.r_persistent ? 1 : 0,
       if (room) room->r_room.r_persistent = Flag(v));
  RVAR("background_color", room ? room->r_room.r_color : 0, if (room) room->r_room.r_color = Int(v));
  RVAR("background_showcolor", room && room->r_room.r_showcolor ? 1 : 0,
       if (room) room->r_room.r_showcolor = Flag(v));
  RVAR("view_enabled", room && room->r_room.r_enableviews ? 1 : 0, if (room) room->r_room.r_enableviews = Flag(v));
  RGET("view_current", RunState().view_current);
  RGET("fps", RunState().fps);
  RVAR("cursor_sprite", RunState().cursor_sprite, RunState().cursor_sprite = Int(v));
  // Besides the value, this records that script assigned show_score.
  RVAR("show_score", RunState().show_score ? 1 : 0, {
    RunState().show_score = Flag(v);
    RunState().show_score_assigned = true;
  });
  RVAR("show_lives", RunState().show_lives ? 1 : 0, RunState().show_lives = Flag(v));
  RVAR("show_health", RunState().show_health ? 1 : 0, RunState().show_health = Flag(v));
  RGET("debug_mode", WorldGame() && WorldGame()->g_debugmode ? 1 : 0);
  // argument_relative is read-only.
  BuiltinVarBind(u"argument_relative",
                 [](CInstance*, int32_t, RValue& v) { return Real(v, ArgumentRelative() ? 1 : 0); }, nullptr);
}

// Fields of background layers and views, bound one by one.
#define LAYERFIELD(layers, name, member, type)                                       \
  BuiltinVarBind(                                                                     \
      u##name,                                                                        \
      [](CInstance*, int32_t a, RValue& v) {                                          \
        CLiveRoom* room = CurrentRoom();                                              \
        return Real(v, room ? double(room->r_room.layers[Clamp(a, 8)].member) : 0.0); \
      },                                                                              \
      [](CInstance*, int32_t a, const RValue& v) {                                    \
        CLiveRoom* room = CurrentRoom();                                              \
        if (room) room->r_room.layers[Clamp(a, 8)].member = Convert<type>(v);         \
        return true;                                                                  \
      })
// Background layers and views share one macro, each indexed 0 to 7 through Clamp with range 8, so
// background_x[9] reads layer 0.
#define BFIELD(name, member, type) LAYERFIELD(r_background, name, member, type)
#define VFIELD(name, member, type) LAYERFIELD(r_view, name, member, type)

void BindLayerVariables() {
  BFIELD("background_visible", visible, bool);
  BFIELD("background_foreground", foreground, bool);
  BFIELD("background_index", index, int);
  BFIELD("background_x", x, double);
  BFIELD("background_y", y, double);
  BFIELD("background_htiled", htiled, bool);
  BFIELD("background_vtiled", vtiled, bool);
  BFIELD("background_xscale", xscale, double);
  BFIELD("background_yscale", yscale, double);
  BFIELD("background_hspeed", hspeed, double);
  BFIELD("background_vspeed", vspeed, double);
  BFIELD("background_blend", blend, int);
  BFIELD("background_alpha", alpha, double);
  VFIELD("view_visible", visible, bool);
  VFIELD("view_xview", xview, int);
  VFIELD("view_yview", yview, int);
  VFIELD("view_wview", wview, int);
  VFIELD("view_hview", hview, int);
  VFIELD("view_xport", xport, int);
  VFIELD("view_yport", yport, int);
  VFIELD("view_wport", wport, int);
  VFIELD("view_hport", hport, int);
  VFIELD("view_angle", angle, double);
  VFIELD("view_hborder", hborder, int);
  VFIELD("view_vborder", vborder, int);
  VFIELD("view_hspeed", hspeed, int);
  VFIELD("view_vspeed", vspeed, int);
  // view_object maps to the view's index member.
  VFIELD("view_object", index, int);
}

// Gives script code the current room's instances. Each query answers 0 or null when no room is
// current, and positions outside the list give null.
class CRoomWorld : public CCodeWorld {
 public:
  int32_t InstanceCount() override { return CurrentRoom() ? CurrentRoom()->Number() : 0; }
  CInstance* InstanceAt(int32_t p) override {
    CLiveRoom* r = CurrentRoom();
    return r && p >= 0 && p < r->Number() ? r->r_instance[p] : nullptr;
  }
  CInstance* InstanceFind(int32_t id) override { return CurrentRoom() ? CurrentRoom()->FindId(id) : nullptr; }
  int32_t ObjectInstanceCount(int32_t o) override {
    return CurrentRoom() ? CurrentRoom()->Obj_Number_Recursive(o) : 0;
  }
  CInstance* ObjectInstanceAt(int32_t o, int32_t p) override {
    return CurrentRoom() ? CurrentRoom()->Obj_Instance_Recursive(o, p) : nullptr;
  }
  // Each call resets one static instance to a default CInstance and returns it. Every caller gets
  // the same address, so a later call wipes what an earlier caller wrote.
  CInstance* BlankInstance() override {
    static CInstance blank;
    blank = CInstance();
    return &blank;
  }
};

}  // namespace

// Binds every built-in variable, then installs the room world. The world is static, so the pointer
// given to CodeWorldSet outlives every call.
void WorldVariablesBind() {
  static CRoomWorld world;
  BindInstanceVariables();
  BindRoomVariables();
  BindLayerVariables();
  CodeWorldSet(&world);
}
