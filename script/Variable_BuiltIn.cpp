// The built-in variables: names read and written through handlers instead of
// variable lists. The script language serves its own (arguments, errors,
// identity, time); the rest keep a plain stored value until the subsystem that
// owns their state binds its handlers with BuiltinVarBind.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <array>
#include <map>
#include <utility>

#include "data/Data_Text.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "script/Code_Outside.h"
#include "script/Code_Script.h"
#include "script/Code_Settings.h"
#include "script/Code_Variable.h"
#include "script/Code_World.h"
#include "script/Code_Instance.h"

namespace {

// Name, writable, array range (0: the index is ignored).
struct RBuiltinSpec {
  // Kept as ASCII and converted to UTF-16 only at registration.
  const char* name;
  // A read-only entry is registered without a setter.
  bool writable;
  // An array entry keeps one stored value per clamped index. A range of 0 makes every index share
  // slot 0.
  int32_t range;
};

constexpr bool RO = false, RW = true;

// Each entry gets the stored handler pair built for its own position. Names that reappear in kOwn,
// or that an owner binds later, have those handlers replaced.
const RBuiltinSpec kBuiltins[] = {
    {"argument_relative", RO, 0}, {"argument0", RW, 0}, {"argument1", RW, 0}, {"argument2", RW, 0},
    {"argument3", RW, 0}, {"argument4", RW, 0}, {"argument5", RW, 0}, {"argument6", RW, 0},
    {"argument7", RW, 0}, {"argument8", RW, 0}, {"argument9", RW, 0}, {"argument10", RW, 0},
    {"argument11", RW, 0}, {"argument12", RW, 0}, {"argument13", RW, 0}, {"argument14", RW, 0},
    {"argument15", RW, 0}, {"argument", RW, 16}, {"argument_count", RO, 0}, {"room", RW, 0},
    {"room_first", RO, 0}, {"room_last", RO, 0}, {"transition_kind", RW, 0}, {"transition_steps", RW, 0},
    {"score", RW, 0}, {"lives", RW, 0}, {"health", RW, 0}, {"game_id", RO, 0},
    {"working_directory", RO, 0}, {"temp_directory", RO, 0}, {"program_directory", RO, 0},
    {"instance_count", RO, 0}, {"instance_id", RO, 0}, {"room_width", RO, 0}, {"room_height", RO, 0},
    {"room_caption", RW, 0}, {"room_speed", RW, 0}, {"room_persistent", RW, 0},
    {"background_color", RW, 0}, {"background_showcolor", RW, 0}, {"background_visible", RW, 8},
    {"background_foreground", RW, 8}, {"background_index", RW, 8}, {"background_x", RW, 8},
    {"background_y", RW, 8}, {"background_width", RO, 8}, {"background_height", RO, 8},
    {"background_htiled", RW, 8}, {"background_vtiled", RW, 8}, {"background_xscale", RW, 8},
    {"background_yscale", RW, 8}, {"background_hspeed", RW, 8}, {"background_vspeed", RW, 8},
    {"background_blend", RW, 8}, {"background_alpha", RW, 8}, {"view_enabled", RW, 0},
    {"view_current", RO, 0}, {"view_visible", RW, 8}, {"view_xview", RW, 8}, {"view_yview", RW, 8},
    {"view_wview", RW, 8}, {"view_hview", RW, 8}, {"view_xport", RW, 8}, {"view_yport", RW, 8},
    {"view_wport", RW, 8}, {"view_hport", RW, 8}, {"view_angle", RW, 8}, {"view_hborder", RW, 8},
    {"view_vborder", RW, 8}, {"view_hspeed", RW, 8}, {"view_vspeed", RW, 8}, {"view_object", RW, 8},
    {"mouse_x", RO, 0}, {"mouse_y", RO, 0}, {"mouse_button", RW, 0}, {"mouse_lastbutton", RW, 0},
    {"keyboard_key", RW, 0}, {"keyboard_lastkey", RW, 0}, {"keyboard_lastchar", RW, 0},
    {"keyboard_string", RW, 0}, {"cursor_sprite", RW, 0}, {"show_score", RW, 0}, {"show_lives", RW, 0},
    {"show_health", RW, 0}, {"caption_score", RW, 0}, {"caption_lives", RW, 0}, {"caption_health", RW, 0},
    {"fps", RO, 0}, {"current_time", RO, 0}, {"current_year", RO, 0}, {"current_month", RO, 0},
    {"current_day", RO, 0}, {"current_weekday", RO, 0}, {"current_hour", RO, 0}, {"current_minute", RO, 0},
    {"current_second", RO, 0}, {"event_type", RO, 0}, {"event_number", RO, 0}, {"event_object", RO, 0},
    {"event_action", RO, 0}, {"secure_mode", RO, 0}, {"debug_mode", RO, 0}, {"error_occurred", RW, 0},
    {"error_last", RW, 0}, {"quillon_version", RO, 0}, {"os_type", RO, 0}, {"os_device", RO, 0},
    {"display_aa", RO, 0},
    {"x", RW, 0}, {"y", RW, 0}, {"xprevious", RW, 0}, {"yprevious", RW, 0}, {"xstart", RW, 0},
    {"ystart", RW, 0}, {"hspeed", RW, 0}, {"vspeed", RW, 0}, {"direction", RW, 0}, {"speed", RW, 0},
    {"friction", RW, 0}, {"gravity", RW, 0}, {"gravity_direction", RW, 0}, {"object_index", RO, 0},
    {"id", RO, 0}, {"alarm", RW, 12}, {"solid", RW, 0}, {"visible", RW, 0}, {"persistent", RW, 0},
    {"depth", RW, 0}, {"bbox_left", RO, 0}, {"bbox_right", RO, 0}, {"bbox_top", RO, 0},
    {"bbox_bottom", RO, 0}, {"sprite_index", RW, 0}, {"image_index", RW, 0}, {"image_single", RW, 0},
    {"image_number", RO, 0}, {"sprite_width", RO, 0}, {"sprite_height", RO, 0}, {"sprite_xoffset", RO, 0},
    {"sprite_yoffset", RO, 0}, {"image_xscale", RW, 0}, {"image_yscale", RW, 0}, {"image_angle", RW, 0},
    {"image_alpha", RW, 0}, {"image_blend", RW, 0}, {"image_speed", RW, 0}, {"mask_index", RW, 0},
    {"path_index", RO, 0}, {"path_position", RW, 0}, {"path_positionprevious", RW, 0},
    {"path_speed", RW, 0}, {"path_scale", RW, 0}, {"path_orientation", RW, 0}, {"path_endaction", RW, 0},
    {"timeline_index", RW, 0}, {"timeline_position", RW, 0}, {"timeline_speed", RW, 0},
    {"timeline_running", RW, 0}, {"timeline_loop", RW, 0},
};
constexpr int kBuiltinCount = sizeof(kBuiltins) / sizeof(kBuiltins[0]);
// The stored handler array is sized from this count at compile time. Adding or removing an entry
// must also change the asserted number.
static_assert(kBuiltinCount == 159);

// Any index outside 0 ... range - 1 falls back to element 0 instead of failing. With range 12,
// both alarm[12] and alarm[-1] reach alarm[0].
int32_t Clamp(int32_t arrind, int32_t range) { return arrind >= 0 && arrind < range ? arrind : 0; }

// ---- values kept here until their owner binds real handlers ----

std::map<std::pair<int, int32_t>, RValue>& Stored() {
  // A function-local static, so the map exists before any handler first runs. Keys are pairs of
  // entry position and clamped index.
  static std::map<std::pair<int, int32_t>, RValue> values;
  return values;
}

template <int N>
bool StoredGet(CInstance*, int32_t arrind, RValue& value) {
  int32_t range = kBuiltins[N].range;
  // Scalar entries ignore the index and always use 0. A key never written reads as a
  // default-constructed value, and the read always succeeds.
  auto it = Stored().find({N, range ? Clamp(arrind, range) : 0});
  if (it == Stored().end()) value = RValue();
  else value = it->second;
  return true;
}

template <int N>
bool StoredSet(CInstance*, int32_t arrind, const RValue& value) {
  int32_t range = kBuiltins[N].range;
  // Writes create the slot on first use. Index clamping matches StoredGet, so a write to
  // background_x[9] is read back by background_x[0].
  Stored()[{N, range ? Clamp(arrind, range) : 0}] = value;
  return true;
}

template <size_t... I>
constexpr std::array<std::pair<TVarGetter, TVarSetter>, sizeof...(I)> StoredHandlers(std::index_sequence<I...>) {
  // Expands to one getter/setter pair per entry position. Each instantiation reads its own
  // kBuiltins[N].range, so one handler serves exactly one name.
  return {{{&StoredGet<I>, &StoredSet<I>}...}};
}

// ---- handlers of the script language's own built-ins ----

template <int N>
bool ArgGet(CInstance*, int32_t, RValue& value) {
  // argumentN reads its fixed slot directly, without the argument count check that argument[] can
  // apply.
  value = ScriptArgs()[N];
  return true;
}
template <int N>
bool ArgSet(CInstance*, int32_t, const RValue& value) {
  // Every argument write, through argumentN or argument[], increments i_argWrites on the
  // interpreter.
  ++Interpreter().i_argWrites;
  ScriptArgs()[N] = value;
  return true;
}
template <size_t... I>
constexpr std::array<std::pair<TVarGetter, TVarSetter>, sizeof...(I)> ArgHandlers(std::index_sequence<I...>) {
  return {{{&ArgGet<I>, &ArgSet<I>}...}};
}

bool ArgArrayGet(CInstance*, int32_t arrind, RValue& value) {
  // An index outside 0 ... MAX_ARGUMENTS - 1 falls back to argument[0] before the optional count
  // check.
  int32_t i = Clamp(arrind, MAX_ARGUMENTS);
  // With ScriptArgumentCheck on, reading at or past the supplied count shows an error and the read
  // fails. With two arguments, argument[2] fails, while argument[1] succeeds.
  if (CodeSettings().ScriptArgumentCheck && i >= ScriptArgCount()) {
    ErrorShow(u"Illegal array index in script \"" + ScriptCurrentName() + u"\".\rtrying to access argument[" +
                  U16(std::to_string(i)) + u"], but only " + U16(std::to_string(ScriptArgCount())) +
                  u" arguments have been supplied.",
              false);
    return false;
  }
  value = ScriptArgs()[i];
  return true;
}
bool ArgArraySet(CInstance*, int32_t arrind, const RValue& value) {
  ++Interpreter().i_argWrites;
  // The setter clamps the index the same way and never checks the count, so writing argument[5]
  // with two arguments supplied succeeds.
  ScriptArgs()[Clamp(arrind, MAX_ARGUMENTS)] = value;
  return true;
}

// These helpers set the value and report success, so each getter is a single return.
bool Real(RValue& value, double v) {
  value.SetReal(v);
  return true;
}
bool Text(RValue& value, std::u16string s) {
  value.SetString(std::move(s));
  return true;
}

bool ArgCountGet(CInstance*, int32_t, RValue& v) { return Real(v, ScriptArgCount()); }
bool ErrorOccurredGet(CInstance*, int32_t, RValue& v) { return Real(v, ErrorOccurred() ? 1 : 0); }
bool ErrorOccurredSet(CInstance*, int32_t, const RValue& v) {
  // Only the truth of the real part counts. A string value sets the flag according to its real
  // part alone.
  ErrorOccurred() = IsTrue(v.val);
  return true;
}
bool ErrorLastGet(CInstance*, int32_t, RValue& v) { return Text(v, ErrorLast()); }
bool ErrorLastSet(CInstance*, int32_t, const RValue& v) {
  ErrorLast() = v.Text();
  return true;
}
// A constant value, independent of anything stored under quillon_version.
bool VersionGet(CInstance*, int32_t, RValue& v) { return Real(v, 810); }
// Reads from the instance the access is made on, through Core.
bool IdGet(CInstance* inst, int32_t, RValue& v) { return Real(v, Core(inst)->i_id); }
bool ObjectIndexGet(CInstance* inst, int32_t, RValue& v) { return Real(v, Core(inst)->i_object_index); }
bool InstanceCountGet(CInstance*, int32_t, RValue& v) { return Real(v, CodeWorld().InstanceCount()); }
bool InstanceIdGet(CInstance*, int32_t arrind, RValue& v) {
  CCodeWorld& w = CodeWorld();
  // instance_id[i] is the id of the world's instance at position i. Any index outside 0 ... count
  // - 1 gives -4.
  CInstance* inst = arrind >= 0 && arrind < w.InstanceCount() ? w.InstanceAt(arrind) : nullptr;
  return Real(v, inst ? Core(inst)->i_id : -4);
}
bool EventTypeGet(CInstance*, int32_t, RValue& v) { return Real(v, ErrorPlace().p_event_type); }
bool EventNumberGet(CInstance*, int32_t, RValue& v) { return Real(v, ErrorPlace().p_event_number); }
bool EventObjectGet(CInstance*, int32_t, RValue& v) { return Real(v, ErrorPlace().p_event_object); }
bool EventActionGet(CInstance*, int32_t, RValue& v) { return Real(v, ErrorPlace().p_event_action); }

bool WorkingDirectoryGet(CInstance*, int32_t, RValue& v) {
  std::error_code ec;
  // With the error_code overload, a failure yields an empty path instead of throwing, so the
  // variable reads as empty text.
  return Text(v, Utf8ToUtf16(std::filesystem::current_path(ec).string()));
}
bool ProgramDirectoryGet(CInstance*, int32_t, RValue& v) {
  std::error_code ec;
  // The executable is located through /proc/self/exe, which exists on Linux. When the link cannot
  // be read, the directory is empty text.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return Text(v, ec ? u"" : Utf8ToUtf16(exe.parent_path().string()));
}

bool CurrentTimeGet(CInstance*, int32_t, RValue& v) {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Milliseconds of the monotonic clock are cut to 32 bits, so the value wraps after about 49.7
  // days. The outside hook may then replace it.
  double ms = static_cast<double>(static_cast<uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000));
  return Real(v, OutsideValue(EOutside::milliseconds, ms));
}

// Local time goes through the outside hook as seconds on a clock that runs in
// the local zone, so a replay elsewhere sees the same date.
std::tm Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Adding tm_gmtoff turns UTC seconds into seconds on a local-zone clock, and the hook may
  // replace that count.
  double local = OutsideValue(EOutside::local_time, static_cast<double>(t + tm.tm_gmtoff));
  // Floor turns a fractional hook value into whole seconds before splitting it.
  std::time_t shifted = static_cast<std::time_t>(std::floor(local));
  // gmtime_r splits the local count without applying any zone again. For example, UTC 12:00 with
  // offset +3600 gives hour 13.
  gmtime_r(&shifted, &tm);
  return tm;
}
// Each date getter takes its own reading through Now().
bool YearGet(CInstance*, int32_t, RValue& v) { return Real(v, Now().tm_year + 1900); }
bool MonthGet(CInstance*, int32_t, RValue& v) { return Real(v, Now().tm_mon + 1); }
bool DayGet(CInstance*, int32_t, RValue& v) { return Real(v, Now().tm_mday); }
// tm_wday counts Sunday as 0, so Sunday reads 1 and Saturday reads 7.
bool WeekdayGet(CInstance*, int32_t, RValue& v) { return Real(v, Now().tm_wday + 1); }
bool HourGet(CInstance*, int32_t, RValue& v) { return Real(v, Now().tm_hour); }
bool MinuteGet(CInstance*, int32_t, RValue& v) { return Real(v, Now().tm_min); }
bool SecondGet(CInstance*, int32_t, RValue& v) { return Real(v, Now().tm_sec); }

struct ROwnHandler {
  const char16_t* name;
  TVarGetter get;
  TVarSetter set;
};

// Every name here also appears in kBuiltins, whose entry registers it first. A null setter keeps a
// read-only name without one.
const ROwnHandler kOwn[] = {
    {u"argument", ArgArrayGet, ArgArraySet},
    {u"argument_count", ArgCountGet, nullptr},
    {u"error_occurred", ErrorOccurredGet, ErrorOccurredSet},
    {u"error_last", ErrorLastGet, ErrorLastSet},
    {u"quillon_version", VersionGet, nullptr},
    {u"id", IdGet, nullptr},
    {u"object_index", ObjectIndexGet, nullptr},
    {u"instance_count", InstanceCountGet, nullptr},
    {u"instance_id", InstanceIdGet, nullptr},
    {u"event_type", EventTypeGet, nullptr},
    {u"event_number", EventNumberGet, nullptr},
    {u"event_object", EventObjectGet, nullptr},
    {u"event_action", EventActionGet, nullptr},
    {u"working_directory", WorkingDirectoryGet, nullptr},
    {u"program_directory", ProgramDirectoryGet, nullptr},
    {u"current_time", CurrentTimeGet, nullptr},
    {u"current_year", YearGet, nullptr},
    {u"current_month", MonthGet, nullptr},
    {u"current_day", DayGet, nullptr},
    {u"current_weekday", WeekdayGet, nullptr},
    {u"current_hour", HourGet, nullptr},
    {u"current_minute", MinuteGet, nullptr},
    {u"current_second", SecondGet, nullptr},
};

}  // namespace

void BuiltinVarsRegisterAll() {
  // Registration runs once per process. x is registered below, so finding it means an earlier call
  // has already done the work.
  if (BuiltinVarFind(u"x") >= 0) return;
  // Builds every stored handler pair at compile time, with one template instantiation per
  // kBuiltins entry.
  constexpr auto stored = StoredHandlers(std::make_index_sequence<kBuiltinCount>());
  for (int i = 0; i < kBuiltinCount; ++i) {
    const RBuiltinSpec& b = kBuiltins[i];
    // Read-only names are registered with a null setter and writable set to false.
    BuiltinVarRegister(U16(b.name), stored[i].first, b.writable ? stored[i].second : nullptr, b.writable);
  }
  constexpr auto args = ArgHandlers(std::make_index_sequence<MAX_ARGUMENTS>());
  for (int i = 0; i < MAX_ARGUMENTS; ++i)
    BuiltinVarBind(U16("argument" + std::to_string(i)), args[i].first, args[i].second);
  // The language's own handlers are bound after everything else, so they override the stored pairs
  // for their names.
  for (const ROwnHandler& h : kOwn) BuiltinVarBind(h.name, h.get, h.set);
}
