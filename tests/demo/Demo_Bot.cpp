#include "tests/demo/Demo_Bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/Platform_Input.h"
#include "runner/Run_Main.h"
#include "script/Code_Variable.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"
#include "world/World_Game.h"

namespace {

constexpr int VK_ENTER = 13, VK_ESC = 27, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_F1 = 112, VK_F5 = 116,
              VK_F6 = 117;

bool Tracing() { return std::getenv("QUILLON_BOT_TRACE") != nullptr; }

// What the bot sees at the end of a frame.
struct RView {
  std::u16string room;
  CInstance* player = nullptr;
  double x = 0, y = 0;
  bool ground = false;
  uint64_t inLeg = 0;  // frames since the leg began
  bool roomChanged = false;  // since the leg began
};

bool Is(const CInstance* i, const char16_t* object) {
  return !i->i_marked && !i->i_deactivated && ObjectGetName(i->i_object_index) == object;
}

double Var(CInstance* i, const char16_t* name) {
  RValue v;
  if (!i->i_vars.GetVar(VarNameIndex(name), 0, v)) return 0;
  return v.val;
}

// Whether a wall covers any of the rectangle (inclusive room pixels).
bool Solid(double l, double t, double r, double b) {
  for (CInstance* i : RunState().room->r_instance) {
    if (!Is(i, u"obj_wall")) continue;
    const RBox& w = i->i_bbox;
    if (w.left <= r && w.right >= l && w.top <= b && w.bottom >= t) return true;
  }
  return false;
}

// The player's collision box around its position: 17 wide, 32 high, feet 18 below.
constexpr double BOX_LEFT = 7, BOX_RIGHT = 9, BOX_DOWN = 18;

RView Look() {
  RView v;
  RRunState& s = RunState();
  v.room = RoomGetName(s.room_index);
  if (!s.room) return v;
  for (CInstance* i : s.room->r_instance)
    if (Is(i, u"obj_player")) v.player = i;
  if (v.player) {
    v.x = v.player->i_x;
    v.y = v.player->i_y;
    v.ground = Var(v.player, u"on_ground") >= 0.5;
  }
  return v;
}

struct RLeg {
  std::string what;
  // The keys to hold in this frame (the bot lets go of the others).
  std::function<std::vector<int>(const RView&)> keys;
  std::function<bool(const RView&)> done;
  uint64_t limit = 1200;  // frames before the bot calls itself stuck
};

std::vector<int> None(const RView&) { return {}; }

RLeg Wait(uint64_t frames) {
  return {"wait " + std::to_string(frames), None, [frames](const RView& v) { return v.inLeg >= frames; }, frames + 1};
}
RLeg WaitRoom(const char16_t* room) {
  std::string name(room, room + std::char_traits<char16_t>::length(room));
  return {"wait for " + name, None, [room](const RView& v) { return v.room == room; }};
}
RLeg Press(int key, const char* what) {
  return {what, [key](const RView& v) { return v.inLeg == 0 ? std::vector<int>{key} : std::vector<int>{}; },
          [](const RView& v) { return v.inLeg >= 2; }};
}
// Jumps where a wall stands in the way or the ground ends ahead.
bool WantsJump(const RView& v, int dir) {
  if (!v.ground) return false;
  double feet = v.y + BOX_DOWN;
  double front = dir > 0 ? v.x + BOX_RIGHT : v.x - BOX_LEFT;
  bool wall = Solid(std::min(front, front + dir * 6), feet - 20, std::max(front, front + dir * 6), feet - 1);
  double l = dir > 0 ? v.x - BOX_LEFT + 12 : v.x - BOX_LEFT - 12;
  bool gap = !Solid(l, feet, l + BOX_LEFT + BOX_RIGHT, feet + 40);
  if ((wall || gap) && Tracing()) std::fprintf(stderr, "bot: jump at %.1f %.1f wall %d gap %d\n", v.x, v.y, wall, gap);
  return wall || gap;
}
// The keys that take the player towards `x`, jumping over what is in the way.
std::vector<int> Towards(const RView& v, double x, bool jumps) {
  if (std::fabs(v.x - x) < 1.5) return {};
  int dir = v.x < x ? 1 : -1;
  std::vector<int> keys{dir > 0 ? VK_RIGHT : VK_LEFT};
  if (jumps && WantsJump(v, dir)) keys.push_back(VK_UP);
  return keys;
}
// Runs to `x`; done standing there, or in another room (a door on the way).
RLeg Go(double x) {
  return {"go to x " + std::to_string(int(x)), [x](const RView& v) { return Towards(v, x, true); },
          [x](const RView& v) { return v.roomChanged || (std::fabs(v.x - x) < 3 && v.ground); }};
}
// A jump with `dir` held whenever `when` holds (always without it), which
// lasts until the player lands again.
struct RJump {
  int dir = 0;
  std::function<bool(const RView&)> when;
};
std::vector<int> JumpKeys(const RJump& j, const RView& v, uint64_t frame) {
  std::vector<int> keys;
  if (frame == 0) keys.push_back(VK_UP);
  if (j.dir != 0 && (!j.when || j.when(v))) keys.push_back(j.dir > 0 ? VK_RIGHT : VK_LEFT);
  return keys;
}
RLeg Jump(int dir, const std::function<bool(const RView&)>& when = nullptr) {
  RJump j{dir, when};
  return {"jump " + std::to_string(dir), [j](const RView& v) { return JumpKeys(j, v, v.inLeg); },
          [](const RView& v) { return v.inLeg > 3 && v.ground; }};
}

double Feet(const RView& v) { return v.y + BOX_DOWN; }
bool Near(double a, double b) { return std::fabs(a - b) < 2; }

// Where the player stands in the cave, and what takes it on towards the door:
// run to `x`, then `jump` (none when both its fields are empty).
struct RLedge {
  const char* name;
  double feet, left, right;  // standing height and the player's x range
  double x;
  RJump jump;
  int key = 0;  // pressed on the first arrival (saving, loading)
};
const std::vector<RLedge>& CaveLedges() {
  static const std::vector<RLedge> ledges = {
      // Up on the left: every jump ends against a ceiling that stops it at the height of the next ledge.
      {"the door's ledge", 48, 0, 120, 56, {0, nullptr}},
      {"under the door's ledge", 96, 72, 152, 126, {-1, nullptr}},
      {"the upper right shelf", 144, 152, 280, 166,
       {-1, [](const RView& v) { return Feet(v) < 96; }}, VK_F6},
      {"the left wall's shelf", 144, 0, 88, 120, {}},
      {"the middle left shelf", 208, 72, 168, 138, {1, nullptr}},
      {"the lower left shelf", 272, 0, 104, 70, {1, [](const RView& v) { return Feet(v) < 256; }}},
      {"the long shelf", 304, 95, 232, 106, {-1, nullptr}, VK_F5},
      {"the shelf under the long one", 352, 136, 248, 300, {}},
      {"the shelf over the middle pit", 352, 264, 392, 281, {-1, nullptr}},
      {"the block", 400, 184, 264, 250, {1, nullptr}},
  };
  return ledges;
}

// Plays the cave from wherever the player is, so a hit or a fall only costs a detour.
RLeg Cave() {
  struct RState {
    bool jumping = false;
    RJump jump;
    uint64_t start = 0;
    std::vector<int> run;  // the way the player was running when it left the ground
    std::vector<const RLedge*> keyed;  // ledges whose key was pressed
  };
  auto s = std::make_shared<RState>();
  return {"the cave",
          [s](const RView& v) {
            if (s->jumping) {
              uint64_t f = v.inLeg - s->start;
              if (f <= 3 || !v.ground) return JumpKeys(s->jump, v, f);
              s->jumping = false;
            }
            if (!v.ground) return s->run;
            s->run.clear();
            for (const RLedge& l : CaveLedges()) {
              if (!Near(Feet(v), l.feet) || v.x < l.left || v.x > l.right) continue;
              if (l.key && std::find(s->keyed.begin(), s->keyed.end(), &l) == s->keyed.end()) {
                s->keyed.push_back(&l);
                return std::vector<int>{l.key};
              }
              std::vector<int> keys = Towards(v, l.x, false);
              if (!keys.empty()) s->run = {keys[0]};
              if (!keys.empty() || (l.jump.dir == 0 && !l.jump.when)) return keys;
              if (Tracing()) std::fprintf(stderr, "bot: jump from %s at %.1f\n", l.name, v.x);
              s->jumping = true;
              s->jump = l.jump;
              s->start = v.inLeg;
              return JumpKeys(s->jump, v, 0);
            }
            // Down in the pits and on the right: back to the block left of the middle pit.
            std::vector<int> keys = Towards(v, 230, true);
            if (!keys.empty()) s->run = {keys[0]};
            return keys;
          },
          [](const RView& v) { return v.roomChanged; }, 20000};
}

// Runs to `x` without jumping, so into whatever pit lies on the way; done
// when that cost a life.
RLeg Fall(double x) {
  return {"fall", [x](const RView& v) { return Towards(v, x, false); },
          [](const RView&) { return RunState().lives < 3; }};
}

// One game from the title to the end room: the meadow with a pause, a save, a
// load and a walk back to the start, then the cave with a save on the way up
// and a load further on. `fall` first loses a life in the meadow's first pit.
void Game(std::vector<RLeg>& legs, bool fall, uint64_t pause) {
  legs.insert(legs.end(), {Press(VK_ENTER, "start"), WaitRoom(u"rm_level1"), Wait(60)});
  if (fall) legs.insert(legs.end(), {Fall(200), Wait(120)});
  legs.insert(legs.end(), {Go(300), Press('P', "pause"), Wait(pause), Press('P', "go on"), Press(VK_F5, "save"),
                           Go(500), Wait(60), Press(VK_F6, "load"), Wait(30), Go(40), Wait(60)});
  // The pit behind the hill is too wide: over it by the ledge above.
  legs.insert(legs.end(), {Go(548), Jump(1, [](const RView& v) { return Feet(v) < 96; }), Go(650), Jump(1),
                           Go(920), WaitRoom(u"rm_level2"), Wait(60), Cave(), WaitRoom(u"rm_gameover")});
}

}  // namespace

// Two games with a look at the help first; the second also loses a life.
struct CDemoBot::RPlan {
  std::vector<RLeg> legs;
};

CDemoBot::CDemoBot() : b_plan(std::make_unique<RPlan>()) {
  std::vector<RLeg>& l = b_plan->legs;
  l = {WaitRoom(u"rm_title"), Wait(900), Press(VK_F1, "F1 help"), Wait(300)};
  Game(l, false, 2400);
  l.insert(l.end(), {Wait(1200), Press(VK_ENTER, "again"), WaitRoom(u"rm_title"), Wait(900)});
  Game(l, true, 1200);
  l.push_back(Wait(900));
}

CDemoBot::~CDemoBot() = default;

bool CDemoBot::Done() const { return b_leg >= b_plan->legs.size(); }

void CDemoBot::Send(int key, bool down) { PlatformSendKey(key, down); }

void CDemoBot::Want(int key, bool down) {
  auto it = std::find(b_held.begin(), b_held.end(), key);
  if (down == (it != b_held.end())) return;
  Send(key, down);
  if (down && key == VK_F5) ++b_saves;
  if (down && key == VK_F6) ++b_loads;
  if (down) b_held.push_back(key);
  else b_held.erase(it);
}

// Fires at an enemy ahead at about the player's height.
void CDemoBot::Fire() {
  RView v = Look();
  if (!v.player || b_fireWait > 0) {
    if (b_fireWait > 0) --b_fireWait;
    Want('X', false);
    return;
  }
  double facing = Var(v.player, u"facing");
  for (CInstance* i : RunState().room->r_instance) {
    bool enemy = Is(i, u"obj_bat") || Is(i, u"obj_ghost");
    double dx = (i->i_x - v.x) * facing;
    if (enemy && dx > 0 && dx < 160 && std::fabs(i->i_y - v.y) < 14) {
      Want('X', true);
      b_fireWait = 14;
      return;
    }
  }
}

void CDemoBot::Frame() {
  ++b_frame;
  RView v = Look();
  if (b_rooms.empty() || b_rooms.back() != v.room) b_rooms.push_back(v.room);
  if (Done() || !b_stuck.empty()) return;
  const RLeg* leg = &b_plan->legs[b_leg];
  v.inLeg = b_frame - b_legStart;
  v.roomChanged = RunState().room_index != b_legRoom;
  if (b_legBegun && leg->done(v)) {
    if (Tracing()) std::fprintf(stderr, "bot: frame %llu done %s at %.1f %.1f\n", (unsigned long long)b_frame,
                                leg->what.c_str(), v.x, v.y);
    if (++b_leg >= b_plan->legs.size()) {
      for (int k : std::vector<int>(b_held)) Want(k, false);
      Send(VK_ESC, true);
      Send(VK_ESC, false);
      return;
    }
    leg = &b_plan->legs[b_leg];
    b_legStart = b_frame;
    b_legRoom = RunState().room_index;
    v.inLeg = 0;
    v.roomChanged = false;
    b_legBegun = false;
  }
  if (v.inLeg > leg->limit) {
    b_stuck = "stuck at \"" + leg->what + "\" at " + std::to_string(v.x) + ", " + std::to_string(v.y);
    for (int k : std::vector<int>(b_held)) Want(k, false);
    Send(VK_ESC, true);
    return;
  }
  // A new room, a lost life or a loaded game forget the keys held.
  int64_t player = v.player ? v.player->i_id : -1;
  bool loaded = std::find(b_held.begin(), b_held.end(), VK_F6) != b_held.end();
  if (player != b_player || RunState().room_index != b_room || loaded) {
    for (int k : std::vector<int>(b_held)) Want(k, false);
    b_player = player;
    b_room = RunState().room_index;
  }
  b_legBegun = true;
  std::vector<int> keys = leg->keys(v);
  for (int k : std::vector<int>(b_held))
    if (k != 'X' && std::find(keys.begin(), keys.end(), k) == keys.end()) Want(k, false);
  for (int k : keys) Want(k, true);
  if (Tracing() && v.player && b_frame % 10 == 0)
    std::fprintf(stderr, "bot: frame %llu %s x %.1f y %.1f%s\n", (unsigned long long)b_frame, leg->what.c_str(), v.x,
                 v.y, v.ground ? " ground" : "");
  if (v.player) Fire();
}
