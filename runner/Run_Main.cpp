#include "runner/Run_Main.h"

#include <cstdio>
#include <set>
#include <string>

#include "runner/Run_GameData.h"
#include "graphics/Graphics_Sync.h"
#include "graphics/Graphics_Transition.h"
#include "platform/Platform_Signal.h"
#include "platform/Platform_Window.h"
#include "runner/Run_ScreenHooks.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Code_Variable.h"
#include "script/Function_Random.h"
#include "sound/Sound_Mixer.h"
#include "world/Event_Perform.h"
#include "world/Input_State.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"
#include "world/World_Game.h"

namespace {

RRunHooks g_hooks;

enum { EV_CREATE = 0, EV_OTHER = 7 };
enum { EV_GAME_START = 2, EV_GAME_END = 3, EV_ROOM_START = 4, EV_ROOM_END = 5, EV_CLOSE_BUTTON = 30 };

std::u16string Decimal(int64_t v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// Runs a piece of code with a temporary instance (id 0, object 0) as self and other.
void RunWithTemporary(const std::u16string& text, const std::u16string& compile_error,
                      const std::u16string& run_error, bool fatal) {
  if (text.empty()) return;
  CCode code;
  code.Create(text, false);
  if (!code.Compile()) {
    ErrorShow(compile_error + u"\r" + ErrorMessage(), fatal);
    ErrorClearFlag();
    return;
  }
  CInstance temp;
  temp.Create(0, 0, 0, 0);
  RValue value;
  if (!ExecuteCode(&temp, &temp, &code, value)) {
    if (run_error.empty()) ErrorReport(ErrorMessage(), false);
    else ErrorShow(run_error + u"\r" + ErrorMessage(), false);
    ErrorClearFlag();
  }
}

void LeaveRoom(bool gameend) {
  RRunState& s = RunState();
  CLiveRoom* room = s.room;
  if (!room) return;
  TransitionPrepare(s.transition_kind);  // the old room's last picture
  room->RemoveMarked();
  int32_t saved = s.room_request;
  s.room_request = REQUEST_NONE;
  PerformEventAll(EV_OTHER, EV_ROOM_END);
  if (gameend) PerformEventAll(EV_OTHER, EV_GAME_END);
  s.room_request = saved;
  s.carried.clear();
  for (CInstance* inst : room->r_instance) {
    if (inst->i_marked || !inst->i_persistent) continue;
    auto copy = std::make_unique<CInstance>();
    copy->Assign(*inst);
    s.carried.push_back(std::move(copy));
    inst->i_marked = true;
  }
  if (!room->r_room.r_persistent) s.live_rooms[s.room_index].reset();
  s.room = nullptr;
}

void RunCreationCode(CInstance* inst, const std::u16string& roomname) {
  if (inst->i_initcode.empty()) return;
  std::u16string where = Decimal(inst->i_id) + u" in room " + roomname;
  CCode code;
  code.Create(inst->i_initcode, false);
  if (!code.Compile()) {
    ErrorShow(u"COMPILATION ERROR in creation code for instance " + where + u"\r" + ErrorMessage(), false);
    ErrorClearFlag();
    return;
  }
  RValue value;
  if (!ExecuteCode(inst, inst, &code, value)) {
    ErrorShow(u"EXECUTION ERROR in creation code for instance " + where + u"\r" + ErrorMessage(), false);
    ErrorClearFlag();
  }
}

// The new room's first frame: a prepared transition plays in its place.
void PresentFirstFrame() {
  if (TransitionExists(TransitionActiveKind())) TransitionShow();
  else if (g_hooks.h_end_frame) g_hooks.h_end_frame();
}

void EnterRoom(int32_t index, bool gamestart) {
  RRunState& s = RunState();
  s.room_request = REQUEST_NONE;
  ClearInput();
  if (g_hooks.h_clear_particles) g_hooks.h_clear_particles();
  // Only a room that exists gets a place in the table, which is sized by the index.
  const CRoom* def = index < 0 ? nullptr : RoomGet(index);
  if (!def) return;
  if (static_cast<int32_t>(s.live_rooms.size()) < index + 1) s.live_rooms.resize(index + 1);
  s.room_index = index;
  bool fresh = !s.live_rooms[index];
  if (fresh) {
    auto live = std::make_unique<CLiveRoom>();
    live->AssignFromResource(*def);
    s.live_rooms[index] = std::move(live);
  }
  CLiveRoom* room = s.live_rooms[index].get();
  s.room = room;
  if (g_hooks.h_room_region) g_hooks.h_room_region();
  if (gamestart && g_hooks.h_show_window) g_hooks.h_show_window();
  int32_t before = room->Number();
  for (auto& c : s.carried) {
    for (CInstance* i : room->r_instance)
      if (i->i_id == c->i_id) i->i_marked = true;
    CInstance* inst = room->AddInstanceWithId(c->i_id, c->i_object_index, c->i_x, c->i_y);
    inst->Assign(*c);
  }
  room->RebuildLists();
  std::u16string name = RoomGetName(index);
  if (fresh) {
    for (int32_t k = 0; k < before && k < room->Number(); ++k) {
      CInstance* inst = room->r_instance[k];
      if (inst->i_marked) continue;
      RunCreationCode(inst, name);
      PerformInstanceEvent(inst, inst, EV_CREATE, 0);
    }
  }
  s.carried.clear();
  if (gamestart) PerformEventAll(EV_OTHER, EV_GAME_START);
  if (fresh && !room->r_room.r_code.empty())
    RunWithTemporary(room->r_room.r_code, u"COMPILATION ERROR in creation code of room " + name,
                     u"EXECUTION ERROR in creation code of room " + name, false);
  PerformEventAll(EV_OTHER, EV_ROOM_START);
  if (!RequestPending() && s.automatic_draw) {
    if (StepHooks().h_draw_room) StepHooks().h_draw_room();
    PresentFirstFrame();
    if (g_hooks.h_begin_frame) g_hooks.h_begin_frame();
    s.transition_kind = 0;
  } else {
    TransitionDrop();  // its picture would otherwise keep receiving the drawing
  }
}

// Carries out the pending request; false when the loop is to return.
bool HandleRequest() {
  RRunState& s = RunState();
  int32_t r = s.room_request;
  // A fatal error also ends the game when entering a room has since reset the
  // request (one in the library initialisation code, before the first room).
  // A signal ends the game here too, so that the normal shutdown runs.
  if (r == REQUEST_END || r == REQUEST_ABORT || ErrorAborting() || SignalPending()) {
    s.running = false;
    return false;
  }
  if (r == REQUEST_LOAD) {
    s.room_request = REQUEST_NONE;
    ClearInput();
    if (g_hooks.h_load_game) g_hooks.h_load_game(s.load_file.c_str());
  } else if (r == REQUEST_RESTART) {
    GameEnd();
    GameStart();
  } else if (r >= 0) {
    LeaveRoom(false);
    EnterRoom(r, false);
  }
  return true;
}

void OneFrame() {
  Step();
  if (!RequestPending() && RunState().automatic_draw) {
    if (g_hooks.h_end_frame) g_hooks.h_end_frame();
    if (RunState().display_reset) {
      if (g_hooks.h_display_reset) g_hooks.h_display_reset();
      RunState().display_reset = false;
    }
    if (g_hooks.h_begin_frame) g_hooks.h_begin_frame();
  }
}

// The frame counters of one run of the loop.
struct RFrameClock {
  int64_t t = 0;      // when the last frame was finished
  int64_t start = 0;  // start of the current second
  int32_t count = 0;  // frames in the current second
};

// One repetition of the loop: step, wait for the frame, count it, carry out a
// request. False when the loop is to return.
bool Repetition(RFrameClock& c) {
  RRunState& s = RunState();
  OneFrame();
  SoundUpdate();
  int64_t n = TimerNow();
  if (n < c.t) c.t = n;
  CLiveRoom* room = s.room;
  if (room && room->r_room.r_speed < 1) room->r_room.r_speed = 1;
  int64_t frame = 1000000 / (room ? room->r_room.r_speed : 30);
  int64_t wait = frame - (n - c.t);
  if (wait < 0) wait = 0;
  if (wait >= 1000000) wait = 1000000;
  if (g_hooks.skip_wait) wait = 0;
  else TimerWait(wait);
  c.t = n + wait;
  if (c.t < c.start) c.start = c.t;
  if (c.t / 1000000 > c.start / 1000000) {
    s.fps = c.count;
    c.count = 0;
    c.start = c.t;
  }
  ++c.count;
  // Debug messages reach a watching process frame by frame.
  std::fflush(stdout);
  bool go_on = HandleRequest();
  if (g_hooks.h_frame_done && !g_hooks.h_frame_done(!go_on)) {
    s.running = false;
    return false;
  }
  if (!go_on) return false;
  PumpMessages();
  return true;
}

// Each reason once, so a frame that fails every time does not flood the log.
void ReportDroppedFrame(const char* reason) {
  static std::set<std::string> reported;
  if (!reported.insert(reason).second) return;
  std::fprintf(stderr, "quillon: a frame was dropped after an internal error: %s\n", reason);
  std::fflush(stderr);
}

void MainLoop() {
  RRunState& s = RunState();
  if (!HandleRequest()) return;
  TimerStart();
  RFrameClock clock;
  clock.t = clock.start = TimerNow();
  s.fps = 0;
  PumpMessages();
  while (s.running && !s.paused) {
    // A repetition that throws is dropped; the game goes on with the next one.
    try {
      if (!Repetition(clock)) return;
    } catch (const std::exception& e) {
      ReportDroppedFrame(e.what());
    }
  }
}

}  // namespace

RRunHooks& RunHooks() { return g_hooks; }

void GameStart() {
  RRunState& s = RunState();
  BuildDispatchLists();
  GlobalVarsReset();
  s.score = 0;
  s.lives = -1;
  s.cursor_sprite = -1;
  s.step_counter = 0;
  s.transition_kind = 0;
  RandomizeFromClock();
  CGameData* game = RunningGame();
  if (game)
    for (const std::u16string& code : game->g_libinit)
      RunWithTemporary(code, u"COMPILATION ERROR in library initialization code", u"", true);
  if (g_hooks.h_library_init && !g_hooks.h_library_init()) return;
  if (g_hooks.h_set_cursor) g_hooks.h_set_cursor(game ? game->g_settings.ShowCursor : true);
  s.live_rooms.clear();
  s.live_rooms.resize(static_cast<size_t>(RoomCount()));
  s.carried.clear();
  s.room = nullptr;
  if (game && !game->g_roomorder.empty()) EnterRoom(game->g_roomorder.front(), true);
  else s.room_request = REQUEST_END;  // nothing to play
}

void GameEnd() {
  RRunState& s = RunState();
  LeaveRoom(true);
  s.room = nullptr;
  s.live_rooms.clear();
  s.carried.clear();
  if (g_hooks.h_library_final) g_hooks.h_library_final();
  if (g_hooks.h_set_cursor) g_hooks.h_set_cursor(true);
}

void RunGame() {
  RRunState& s = RunState();
  SetCloseHandler(g_hooks.h_close ? g_hooks.h_close : CloseButton);
  InstallScreenHooks();
  if (!s.running) {
    s.running = true;
    if (g_hooks.h_run_start) g_hooks.h_run_start();
    GameStart();
  }
  s.running = true;
  s.paused = false;
  MainLoop();
  if (!s.running) GameEnd();
}

void StopGame() {
  RRunState& s = RunState();
  if (s.paused) GameEnd();
  s.running = false;
  s.paused = false;
}

void PauseGame() { RunState().paused = true; }

void StepOnce() {
  RRunState& s = RunState();
  if (!s.running || !s.paused) return;
  PumpMessages();
  OneFrame();
  HandleRequest();
  PumpMessages();
}

void CloseButton() {
  CGameData* game = RunningGame();
  if (!game) return;
  const RInputOverlayHooks& overlay = InputOverlayHooks();
  if (overlay.h_gameInfoShown && overlay.h_gameInfoShown()) {
    if (overlay.h_gameInfoClose) overlay.h_gameInfoClose();
    return;
  }
  if (overlay.h_splashShowing && overlay.h_splashShowing()) {
    if (overlay.h_splashKey) overlay.h_splashKey(27);
    return;
  }
  if (!game->g_settings.CloseAsEscape) {
    PerformEventAll(EV_OTHER, EV_CLOSE_BUTTON);
    return;
  }
  CInputState& in = InputState();
  in.in_keyDown[27] = true;
  in.in_currentKey = 27;
  in.in_lastKey = 27;
}
