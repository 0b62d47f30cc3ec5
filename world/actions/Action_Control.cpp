// Main actions, second set (timing, time lines, information, the game,
// resources) and the control actions (questions, scripts, variables).
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "data/Data_Text.h"
#include "effects/Motion_Place.h"
#include "graphics/Background_Main.h"
#include "graphics/Graphics_Sync.h"
#include "graphics/Sprite_Main.h"
#include "platform/Platform_Path.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Script.h"
#include "script/Function_Random.h"
#include "sound/Sound_Class.h"
#include "sound/Sound_Main.h"
#include "world/Input_State.h"
#include "world/Instance_Class.h"
#include "world/Instance_Query.h"
#include "world/Room_Main.h"
#include "world/actions/Action_Common.h"
#include "world/actions/Action_Handlers.h"

using namespace actions;

namespace {
// An object argument of -3 makes if_number count every instance in the room.
constexpr int32_t kAll = -3;
// Arguments at or above this value are instance ids, not object indices.
constexpr int32_t kFirstInstanceId = 100000;
constexpr int kDiceScale = 1000;
constexpr uint32_t kDiceBelow = 1001;

// The questions return their answer in r as the real 1 or 0.
void Answer(RValue& r, bool yes) { r.SetReal(yes ? 1 : 0); }
}  // namespace

// ---- timing ----

QL_ACTION(set_alarm) {
  if (!self) return;
  const int index = Int(a[1]);
  const int32_t value = Int(a[0]);
  // GetAlarm gives -1 when the alarm is off.
  const int32_t current = self->GetAlarm(index);
  // A relative change of an alarm that is off sets it: -1 is "off", not a count.
  self->SetAlarm(index, Relative() && current >= 0 ? RoundEven(double(current) + value) : value);
}

QL_ACTION(sleep) {
  // When the flag is set, the screen is redrawn before the wait, so the pause shows the current
  // frame.
  if (Flag(a[1])) CallNamed("screen_redraw", self, other, {});
  const double ms = Real(a[0]);
  // A zero or negative time skips the timer; otherwise TimerWait receives the argument multiplied
  // by 1000.
  if (ms > 0) TimerWait(static_cast<int64_t>(ms * 1000));
}

// ---- time lines ----

QL_ACTION(set_timeline) {
  if (!self) return;
  self->i_timelineindex = Int(a[0]);
  self->i_timelineposition = Int(a[1]);
  // Unlike timeline_set, this always starts the time line running.
  self->i_timelinerunning = true;
}

QL_ACTION(timeline_set) {
  if (!self) return;
  self->i_timelineindex = Int(a[0]);
  self->i_timelineposition = Int(a[1]);
  // Argument 2 is 0 when the time line should start at once; argument 3 is 1 when it should loop.
  self->i_timelinerunning = Int(a[2]) == 0;
  self->i_timelineloop = Int(a[3]) == 1;
}

QL_ACTION(timeline_start) {
  if (self) self->i_timelinerunning = true;
}
QL_ACTION(timeline_pause) {
  if (self) self->i_timelinerunning = false;
}
QL_ACTION(timeline_stop) {
  if (!self) return;
  // Stopping also rewinds to position 0, while pause keeps the position.
  self->i_timelineposition = 0;
  self->i_timelinerunning = false;
}
QL_ACTION(set_timeline_position) {
  // The argument is rounded before RelValue adds it, and the sum is rounded again because the
  // position is an integer.
  if (self) self->i_timelineposition = RoundEven(RelValue(self->i_timelineposition, Int(a[0])));
}
QL_ACTION(set_timeline_speed) {
  if (self) self->i_timelinespeed = RelValue(self->i_timelinespeed, Real(a[0]));
}

// ---- information and splash screens: the dialogs' operations ----

QL_ACTION(message) {
  Dialog("show_message", self, other, {a[0]});
}
QL_ACTION(show_info) {
  Dialog("show_info", self, other, {});
}
QL_ACTION(show_video) {
  Dialog("show_video", self, other, {Text(a[0]), Flag(a[1]) ? 1.0 : 0.0, Flag(a[2]) ? 1.0 : 0.0});
}
QL_ACTION(splash_video) {
  Dialog("splash_show_video", self, other, {Text(a[0]), Flag(a[1]) ? 1.0 : 0.0});
}
// A splash shown by an action stays until the player closes it: no timer.
QL_ACTION(splash_text) {
  Dialog("splash_show_text", self, other, {Text(a[0]), 0.0});
}
QL_ACTION(splash_image) {
  Dialog("splash_show_image", self, other, {Text(a[0]), 0.0});
}
QL_ACTION(splash_web) {
  Dialog("splash_show_web", self, other, {Text(a[0]), 0.0});
}
// caption, where (0 in the game window, 1 a window of its own, 2 full screen),
// width, height, close button, Escape closes, a click closes.
QL_ACTION(splash_settings) {
  // where 0 turns on splash_set_main, 2 turns on full screen, and 1 turns both off, giving a
  // window of its own.
  const int32_t where = Int(a[1]);
  CallNamed("splash_set_caption", self, other, {Text(a[0])});
  CallNamed("splash_set_main", self, other, {where == 0 ? 1.0 : 0.0});
  CallNamed("splash_set_fullscreen", self, other, {where == 2 ? 1.0 : 0.0});
  CallNamed("splash_set_size", self, other, {double(Int(a[2])), double(Int(a[3]))});
  CallNamed("splash_set_close_button", self, other, {Flag(a[4]) ? 1.0 : 0.0});
  CallNamed("splash_set_stop_key", self, other, {Flag(a[5]) ? 1.0 : 0.0});
  CallNamed("splash_set_stop_mouse", self, other, {Flag(a[6]) ? 1.0 : 0.0});
}

// ---- the game ----

QL_ACTION(end_game) { EndGame(); }
QL_ACTION(restart_game) { RestartGame(); }
// Saving happens at once, inside the running event; loading is a room request.
QL_ACTION(save_game) { CallNamed("game_save", self, other, {Text(a[0])}); }
// Loading is only requested here; the room code carries it out later.
QL_ACTION(load_game) { LoadGameRequest(Text(a[0])); }

// ---- replacing resources from files ----

namespace {
bool FileThere(const std::u16string& name) {
  std::error_code ec;
  // The error_code overload turns a missing or unreadable path into false instead of an exception.
  return std::filesystem::is_regular_file(std::filesystem::path(PathFromGame(name)), ec);
}
bool HasExtension(const std::u16string& name, const char* ext) {
  std::string e = std::filesystem::path(PathFromGame(name)).extension().string();
  // The extension is lowercased, so ".QLSPR" matches ".qlspr".
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e == ext;
}
}  // namespace

QL_ACTION(replace_sprite) {
  CSprite* sprite = Sprites().Get(Int(a[0]));
  // Both checks must pass: the index must exist and Get must return a sprite.
  if (!Sprites().Exists(Int(a[0])) || !sprite) {
    Report("Trying to replace non-existing resource.");
    return;
  }
  const std::u16string file = Text(a[1]);
  if (!FileThere(file)) {
    Report("File does not exist.");
    return;
  }
  const std::filesystem::path path(PathFromGame(file));
  if (HasExtension(file, ".qlspr")) {
    Sprites().ReplaceLoaded(Int(a[0]), [&](CSprite& s) { return s.LoadFromSpriteFile(path); });
    return;
  }
  // Any other file is a picture (a strip of that many images, or every frame of
  // a GIF) taken as it is, keeping the sprite's origin.
  const int xo = sprite->i_xorig, yo = sprite->i_yorig;
  // Argument 2 is the number of images in the strip.
  Sprites().ReplaceLoaded(Int(a[0]), [&](CSprite& s) { return s.LoadFromFile(path, Int(a[2]), false, false, xo, yo); });
}

QL_ACTION(replace_background) {
  CBackground* back = Backgrounds().Get(Int(a[0]));
  if (!Backgrounds().Exists(Int(a[0])) || !back) {
    Report("Trying to replace non-existing resource.");
    return;
  }
  const std::u16string file = Text(a[1]);
  if (!FileThere(file)) {
    Report("File does not exist.");
    return;
  }
  const std::filesystem::path path(PathFromGame(file));
  const int ind = Int(a[0]);
  if (HasExtension(file, ".qlbck"))
    Backgrounds().ReplaceLoaded(ind, [&](CBackground& b) { return b.LoadFromBackgroundFile(path); });
  else
    Backgrounds().ReplaceLoaded(ind, [&](CBackground& b) { return b.LoadFromFile(path, false, false); });
}

QL_ACTION(replace_sound) {
  CSound* sound = SoundGet(Int(a[0]));
  if (!SoundExists(Int(a[0])) || !sound) {
    Report("Trying to replace non-existing resource.");
    return;
  }
  const std::u16string file = Text(a[1]);
  if (!FileThere(file)) {
    Report("File does not exist.");
    return;
  }
  // The new file keeps the old sound's kind and preload setting.
  SoundReplace(Int(a[0]), file, sound->s_kind, sound->s_preload);
}

// ---- questions ----

namespace {
// Dereferences self, so callers must check self first, as if_empty and if_collision do.
bool Empty(CInstance* self, RValue* a) {
  double x = Real(a[0]), y = Real(a[1]);
  RelPoint(self, x, y);
  // A nonzero argument 2 selects PlaceEmpty; 0 selects PlaceFree.
  return Int(a[2]) != 0 ? PlaceEmpty(*self, x, y) : PlaceFree(*self, x, y);
}
}  // namespace

QL_ACTION(if_empty) { Answer(r, self && Empty(self, a)); }
QL_ACTION(if_collision) { Answer(r, self && !Empty(self, a)); }
QL_ACTION(if) { Answer(r, Flag(a[0])); }

QL_ACTION(if_number) {
  const int32_t obj = Int(a[0]);
  int32_t count = 0;
  if (CLiveRoom* room = CurrentRoom()) {
    if (obj == kAll) {
      // Marked instances are skipped in every branch, so they never count.
      for (CInstance* inst : room->r_instance) count += inst->i_marked ? 0 : 1;
    } else if (obj >= kFirstInstanceId) {
      count = FindLiveId(*room, obj) ? 1 : 0;
    } else if (obj >= 0) {
      // A negative object other than -3 leaves count at 0. Example: three unmarked instances with
      // a[1] = 3 and op 0 give true.
      for (int32_t k = 0; k < room->Obj_Number_Recursive(obj); ++k) {
        CInstance* inst = room->Obj_Instance_Recursive(obj, k);
        count += inst && !inst->i_marked ? 1 : 0;
      }
    }
  }
  Answer(r, Compare(count, Real(a[1]), Int(a[2])));
}

QL_ACTION(if_object) {
  // Without self, r is left unchanged.
  if (!self) return;
  double x = Real(a[1]), y = Real(a[2]);
  RelPoint(self, x, y);
  Answer(r, InstancePlace(*self, x, y, Int(a[0])) != nullptr);
}

// Without a dialog to ask, the answer is No.
QL_ACTION(if_question) {
  RValue yes;
  Dialog("show_question", self, other, {a[0]}, &yes);
  Answer(r, Flag(yes));
}

QL_ACTION(if_dice) {
  const double sides = Real(a[0]);
  // Dice with one side or fewer always answer yes.
  if (sides <= 1) {
    Answer(r, true);
    return;
  }
  // Huge dice (or not a number at all) are capped at the generator's range.
  const double range = std::nearbyint(sides * kDiceScale);
  // Scaling by 1000 gives finer steps: 6 sides give n = 6000, and the answer is yes when
  // RandomBelow(6000) is below 1001.
  const uint32_t n = range < double(UINT32_MAX) ? static_cast<uint32_t>(range) : UINT32_MAX;
  Answer(r, RandomBelow(n) < kDiceBelow);
}

QL_ACTION(if_mouse) {
  const CInputState& in = InputState();
  const int32_t button = Int(a[0]);
  // For a valid button, a button held down or released this step both count.
  if (CInputState::ValidButton(button)) Answer(r, in.ButtonIsDown(button) || in.ButtonIsReleased(button));
  else Answer(r, in.in_currentButton == 0);
}

QL_ACTION(if_aligned) { Answer(r, self && PlaceSnapped(*self, Real(a[0]), Real(a[1]))); }

QL_ACTION(if_variable) {
  // Reals and strings are never compared with each other; the mismatch is reported and r is not
  // set.
  if (a[0].Kind() != a[1].Kind()) {
    Report("Cannot compare arguments.");
    return;
  }
  const int32_t op = Int(a[2]);
  if (a[0].IsString()) {
    const std::u16string &left = a[0].Text(), &right = a[1].Text();
    // Strings are compared by their UTF-16 code units, with the same operator numbers as Compare.
    Answer(r, op == 1 ? left < right : op == 2 ? left > right : left == right);
    return;
  }
  Answer(r, Compare(a[0].val, a[1].val, op));
}

// ---- scripts and events ----

QL_ACTION(execute_script) {
  const int32_t index = Int(a[0]);
  if (!ScriptExists(index)) {
    Report("Trying to execute non-existing script.");
    return;
  }
  RValue args[MAX_ARGUMENTS];
  // Arguments 1 to 5 of the action become the script's five arguments.
  for (int i = 0; i < 5; ++i) args[i] = a[i + 1];
  RValue result;
  // A failed script reports its error as non-fatal and clears the flag, so the event goes on.
  if (!ScriptCall(index, self, other, result, false, args, 5) && ErrorFlag()) {
    ErrorReport(ErrorMessage(), false);
    ErrorClearFlag();
  }
  r = result;
}

// Does nothing when no library has registered event_inherited.
QL_ACTION(inherited) { CallNamed("event_inherited", self, other, {}); }
