// Extra actions: particles (through the actions' own system, type slots and
// emitter slots), the CD, the cursor and web pages.
#include <array>

#include "data/Data_Text.h"
#include "datafiles/File_Secure.h"
#include "platform/Platform_Process.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"
#include "world/World_Data.h"
#include "world/World_Game.h"
#include "world/actions/Action_Common.h"
#include "world/actions/Action_Handlers.h"

using namespace actions;

namespace {
constexpr int kSlots = 16;

// The particle actions keep one system of their own (made on first use) and
// 16 slots each of particle types and emitters; -1 is an unused slot. Every
// id is checked against the particle library before use, so a system or type
// that the game destroyed in the meantime is made again.
struct RParticleSlots {
  int32_t system = -1;
  std::array<int32_t, kSlots> types;
  std::array<int32_t, kSlots> emitters;
  RParticleSlots() {
    types.fill(-1);
    emitters.fill(-1);
  }
};
RParticleSlots& Slots() {
  static RParticleSlots slots;
  return slots;
}

bool Exists(const char* function, std::initializer_list<RValue> args) {
  RValue yes;
  return CallNamed(function, nullptr, nullptr, args, &yes) && Flag(yes);
}

bool SystemExists() { return Slots().system >= 0 && Exists("part_system_exists", {double(Slots().system)}); }

// The actions' system, made when it is missing; -1 without particles.
int32_t System() {
  RParticleSlots& s = Slots();
  if (SystemExists()) return s.system;
  s.emitters.fill(-1);  // they belonged to the system that is gone
  RValue made;
  s.system = CallNamed("part_system_create", nullptr, nullptr, {}, &made) ? Int(made) : -1;
  return s.system;
}

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kSlots; }

// The particle type of a slot, or -1.
int32_t TypeOf(int32_t slot) {
  if (!ValidSlot(slot)) return -1;
  int32_t t = Slots().types[slot];
  return t >= 0 && Exists("part_type_exists", {double(t)}) ? t : -1;
}

// The particle type of a slot, made when the slot is empty; -1 without particles.
int32_t TypeMade(int32_t slot) {
  if (!ValidSlot(slot)) return -1;
  int32_t t = TypeOf(slot);
  if (t >= 0) return t;
  RValue made;
  t = CallNamed("part_type_create", nullptr, nullptr, {}, &made) ? Int(made) : -1;
  Slots().types[slot] = t;
  return t;
}

// The emitter of a slot in the actions' system, or -1.
int32_t EmitterOf(int32_t slot) {
  if (!ValidSlot(slot) || !SystemExists()) return -1;
  int32_t e = Slots().emitters[slot];
  return e >= 0 && Exists("part_emitter_exists", {double(Slots().system), double(e)}) ? e : -1;
}

void Part(const char* function, std::initializer_list<RValue> args) { CallNamed(function, nullptr, nullptr, args); }
}  // namespace

QL_ACTION(partsyst_create) {
  int32_t sys = System();
  if (sys >= 0) Part("part_system_depth", {double(sys), Real(a[0])});
}

QL_ACTION(partsyst_destroy) {
  if (SystemExists()) Part("part_system_destroy", {double(Slots().system)});
  Slots().system = -1;
  Slots().emitters.fill(-1);
}

QL_ACTION(partsyst_clear) {
  if (SystemExists()) Part("part_particles_clear", {double(Slots().system)});
}

// type, shape, smallest and largest size, start and end colour.
QL_ACTION(parttype_create_old) {
  int32_t t = TypeMade(Int(a[0]));
  if (t < 0) return;
  Part("part_type_shape", {double(t), double(Int(a[1]))});
  Part("part_type_size", {double(t), Real(a[2]), Real(a[3]), 0.0, 0.0});
  Part("part_type_color2", {double(t), double(Int(a[4])), double(Int(a[5]))});
}

// type, shape, sprite (-1: the shape), smallest and largest size, size increment.
QL_ACTION(parttype_create) {
  int32_t t = TypeMade(Int(a[0]));
  if (t < 0) return;
  if (Int(a[2]) >= 0) Part("part_type_sprite", {double(t), double(Int(a[2])), 1.0, 0.0, 0.0});
  else Part("part_type_shape", {double(t), double(Int(a[1]))});
  Part("part_type_size", {double(t), Real(a[3]), Real(a[4]), Real(a[5]), 0.0});
}

// type, colour kind (0 mixed, otherwise changing), two colours, start and end alpha.
QL_ACTION(parttype_color) {
  int32_t t = TypeOf(Int(a[0]));
  if (t < 0) return;
  Part(Int(a[1]) == 0 ? "part_type_color_mix" : "part_type_color2",
       {double(t), double(Int(a[2])), double(Int(a[3]))});
  Part("part_type_alpha2", {double(t), Real(a[4]), Real(a[5])});
}

QL_ACTION(parttype_life) {
  int32_t t = TypeOf(Int(a[0]));
  if (t >= 0) Part("part_type_life", {double(t), double(Int(a[1])), double(Int(a[2]))});
}

// type, smallest and largest speed, smallest and largest direction, friction.
QL_ACTION(parttype_speed) {
  int32_t t = TypeOf(Int(a[0]));
  if (t < 0) return;
  Part("part_type_speed", {double(t), Real(a[1]), Real(a[2]), -Real(a[5]), 0.0});
  Part("part_type_direction", {double(t), Real(a[3]), Real(a[4]), 0.0, 0.0});
}

QL_ACTION(parttype_gravity) {
  int32_t t = TypeOf(Int(a[0]));
  if (t >= 0) Part("part_type_gravity", {double(t), Real(a[1]), Real(a[2])});
}

// type, type made every step and how many, type made at death and how many.
QL_ACTION(parttype_secondary) {
  int32_t t = TypeOf(Int(a[0]));
  if (t < 0) return;
  Part("part_type_step", {double(t), double(Int(a[2])), double(TypeOf(Int(a[1])))});
  Part("part_type_death", {double(t), double(Int(a[4])), double(TypeOf(Int(a[3])))});
}

// emitter, shape, xmin, xmax, ymin, ymax (relative to self when the call is).
QL_ACTION(partemit_create) {
  const int32_t slot = Int(a[0]);
  if (!ValidSlot(slot)) return;
  const int32_t sys = System();
  if (sys < 0) return;
  int32_t e = EmitterOf(slot);
  if (e < 0) {
    RValue made;
    if (!CallNamed("part_emitter_create", nullptr, nullptr, {double(sys)}, &made)) return;
    e = Slots().emitters[slot] = Int(made);
  }
  double xmin = Real(a[2]), xmax = Real(a[3]), ymin = Real(a[4]), ymax = Real(a[5]);
  RelPoint(self, xmin, ymin);
  RelPoint(self, xmax, ymax);
  Part("part_emitter_region", {double(sys), double(e), xmin, xmax, ymin, ymax, double(Int(a[1])), 0.0});
}

QL_ACTION(partemit_destroy) {
  const int32_t slot = Int(a[0]);
  int32_t e = EmitterOf(slot);
  if (e >= 0) Part("part_emitter_destroy", {double(Slots().system), double(e)});
  if (ValidSlot(slot)) Slots().emitters[slot] = -1;
}

QL_ACTION(partemit_burst) {
  int32_t e = EmitterOf(Int(a[0])), t = TypeOf(Int(a[1]));
  if (e >= 0 && t >= 0) Part("part_emitter_burst", {double(Slots().system), double(e), double(t), double(Int(a[2]))});
}

QL_ACTION(partemit_stream) {
  int32_t e = EmitterOf(Int(a[0])), t = TypeOf(Int(a[1]));
  if (e >= 0 && t >= 0)
    Part("part_emitter_stream", {double(Slots().system), double(e), double(t), double(Int(a[2]))});
}

// ---- CD ----

QL_ACTION(cd_play) { CallNamed("cd_play", self, other, {double(Int(a[0])), double(Int(a[1]))}); }
QL_ACTION(cd_stop) { CallNamed("cd_stop", self, other, {}); }
QL_ACTION(cd_pause) { CallNamed("cd_pause", self, other, {}); }
QL_ACTION(cd_resume) { CallNamed("cd_resume", self, other, {}); }
QL_ACTION(cd_present) {
  RValue yes;
  CallNamed("cd_present", self, other, {}, &yes);
  r.SetReal(Flag(yes) ? 1 : 0);
}
QL_ACTION(cd_playing) {
  RValue yes;
  CallNamed("cd_playing", self, other, {}, &yes);
  r.SetReal(Flag(yes) ? 1 : 0);
}

// ---- cursor and web pages ----

namespace {
constexpr int32_t kCursorDefault = 0, kCursorNone = -1;
}

QL_ACTION(set_cursor) {
  const bool show = Flag(a[1]);
  RunState().cursor_sprite = Int(a[0]);
  if (CWorldData* game = WorldGame()) game->g_settings.ShowCursor = show;
  CallNamed("window_set_cursor", self, other, {double(show ? kCursorDefault : kCursorNone)});
}

// The address goes to the desktop's opener as one argument, never through a shell.
QL_ACTION(webpage) {
  if (SecureMode()) {
    Report("In secure mode you cannot open webpages.");
    return;
  }
  if (!ProcessOpenDocument(Utf16ToUtf8(Text(a[0])))) Report("Failed to open the webpage.");
}
