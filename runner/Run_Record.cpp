/*
 * Records a run's input and outside values into a file, or feeds a recorded run back in place of
 * the live ones, by swapping the engine's hooks. RecordBegin or ReplayBegin installs a pump hook,
 * outside value and call hooks, frame-done, close and run-start hooks and an input sink, all
 * working on the one g_session. Events are keyed to input points, the pump calls counted from
 * RunStarts on, so a replay applies each event at the same pump where it was logged. Each
 * RECORD_STATE_INTERVAL frames, and at the end, WorldStateHash is written; a replay compares it
 * and ends after the first frame that differs. RecordFinish ends either session and Reset undoes
 * every hook.
 */
#include "runner/Run_Record.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "data/Data_Stream.h"
#include "data/Data_Text.h"
#include "graphics/Graphics_Device.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_Input.h"
#include "platform/Platform_Window.h"
#include "runner/Run_Load.h"
#include "runner/Run_Main.h"
#include "runner/Run_Recording.h"
#include "script/Code_Function.h"
#include "script/Code_Outside.h"
#include "script/Code_Variable.h"
#include "script/Function_Random.h"
#include "world/Input_State.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"

namespace {

enum class EMode { none, record, replay };

struct RSession {
  EMode mode = EMode::none;
  CRecordWriter writer;
  // Input points so far: calls of the event pump since the game started. The
  // preparation before it fetches events a varying number of times.
  bool started = false;
  // Counts pump calls since RunStarts; the recording stamps events with it and the replay applies
  // an event once it reaches the event's point.
  uint64_t point = 0;
  uint64_t frames = 0;  // frames played
  bool cursorSeen = false;
  int cursorX = 0, cursorY = 0;
  // Replay.
  RRecording rec;
  // The recording's events sorted by tag into separate queues, each consumed in order by its own
  // index below.
  std::vector<RRecordEvent> input, values, results, states;
  size_t nextInput = 0, nextValue = 0, nextResult = 0, nextState = 0;
  // Frame of the last state hash in the recording; a cut-off recording plays at least this far.
  uint64_t lastStateFrame = 0;
  // Frame of the first difference, or -1; Differ keeps only the first one.
  int64_t differsAt = -1;
  std::string differs;
  bool viewerClosed = false;
  void (*showInfo)() = nullptr;  // what F1 does outside a recording or replay
  // Pump calls since the last frame ended, and that frame's start time, for the replay's wait
  // limit.
  uint64_t pumpsThisFrame = 0;
  int64_t frameStarted = 0;
};
// Fetches and time within one frame before a replay gives up on a wait.
constexpr uint64_t REPLAY_WAIT_LIMIT = 200;
constexpr int64_t REPLAY_WAIT_MICROS = 10000000;
RSession g_session;

// Kinds without a case here read as "a value" in the messages.
const char* KindName(int kind) {
  switch (static_cast<EOutside>(kind)) {
    case EOutside::seed: return "a random seed";
    case EOutside::milliseconds: return "current_time";
    case EOutside::local_time: return "the date";
  }
  return "a value";
}

// The built-ins whose results come from outside the game: reads of files, INI
// files, the registry and the environment, and the dialogs that ask a person.
struct ROutsideFunction {
  const char16_t* name;
  EOutsideCall kind;
};
constexpr EOutsideCall READ = EOutsideCall::read, ANSWER = EOutsideCall::answer;
constexpr ROutsideFunction kOutsideFunctions[] = {
    {u"file_exists", READ}, {u"directory_exists", READ}, {u"file_attributes", READ},
    {u"file_find_first", READ}, {u"file_find_next", READ},
    {u"file_text_read_string", READ}, {u"file_text_read_real", READ}, {u"file_text_readln", READ},
    {u"file_text_eof", READ}, {u"file_text_eoln", READ},
    {u"file_read_string", READ}, {u"file_read_real", READ}, {u"file_readln", READ},
    {u"file_eof", READ}, {u"file_eoln", READ},
    {u"file_bin_size", READ}, {u"file_bin_position", READ}, {u"file_bin_read_byte", READ},
    {u"ini_read_string", READ}, {u"ini_read_real", READ}, {u"ini_key_exists", READ}, {u"ini_section_exists", READ},
    {u"registry_read_string", READ}, {u"registry_read_real", READ}, {u"registry_exists", READ},
    {u"registry_read_string_ext", READ}, {u"registry_read_real_ext", READ}, {u"registry_exists_ext", READ},
    {u"environment_get_variable", READ}, {u"disk_free", READ}, {u"disk_size", READ},
    {u"highscore_value", READ}, {u"highscore_name", READ},
    {u"show_message", ANSWER}, {u"show_message_ext", ANSWER}, {u"show_question", ANSWER},
    {u"get_integer", ANSWER}, {u"get_string", ANSWER}, {u"show_menu", ANSWER}, {u"show_menu_pos", ANSWER},
    {u"get_color", ANSWER}, {u"get_open_filename", ANSWER}, {u"get_save_filename", ANSWER},
    {u"get_directory", ANSWER}, {u"get_directory_alt", ANSWER},
    // The game information and the splash screens wait for a person (or their time) too.
    {u"show_info", ANSWER}, {u"splash_show_image", ANSWER}, {u"splash_show_video", ANSWER},
    {u"splash_show_text", ANSWER}, {u"splash_show_web", ANSWER}, {u"show_image", ANSWER}, {u"show_video", ANSWER},
    {u"show_text", ANSWER},
};

// The kind given for each name decides how ReplayCall treats it: reads run again, answers are
// taken from the recording.
void MarkOutsideFunctions() {
  for (const ROutsideFunction& f : kOutsideFunctions) FunctionMarkOutside(f.name, f.kind);
}

const char* CallName(int kind) {
  return static_cast<EOutsideCall>(kind) == EOutsideCall::answer ? "a dialog's answer"
                                                                  : "a file, INI, registry or environment value";
}

// Later differences are dropped so the report names the frame where the runs first parted.
void Differ(const std::string& what) {
  if (g_session.differsAt >= 0) return;
  g_session.differsAt = static_cast<int64_t>(g_session.frames);
  g_session.differs = what;
}

// ---- recording ----

// Forwards every event to the input state and logs it on the way.
class CRecordingSink final : public CInputSink {
 public:
  void KeyDown(int vk) override { Log(ERecordTag::key_down, vk); InputState().KeyDown(vk); }
  void KeyUp(int vk) override { Log(ERecordTag::key_up, vk); InputState().KeyUp(vk); }
  void CharTyped(char16_t ch) override { Log(ERecordTag::char_typed, ch); InputState().CharTyped(ch); }
  void ButtonDown(int b) override { Log(ERecordTag::button_down, b); InputState().ButtonDown(b); }
  void ButtonUp(int b) override { Log(ERecordTag::button_up, b); InputState().ButtonUp(b); }
  void Wheel(bool up) override { Log(ERecordTag::wheel, up ? 1 : 0); InputState().Wheel(up); }

 private:
  // Codes the file cannot hold are what the input state ignores anyway.
  static void Log(ERecordTag tag, int a) {
    // These ranges are the ones ReadRecords accepts, so a written record never makes the file read
    // as damaged; a typed char always fits, as char16_t is at most 0xffff.
    bool fits = tag == ERecordTag::key_down || tag == ERecordTag::key_up ? a >= 0 && a <= 255
                : tag == ERecordTag::button_down || tag == ERecordTag::button_up ? a >= 1 && a <= 3
                                                                                 : a >= 0;
    if (fits) g_session.writer.Add(tag, a);
  }
};
CRecordingSink g_recordingSink;

// Live input during a replay goes nowhere; the recording's takes its place.
class CDroppingSink final : public CInputSink {
 public:
  void KeyDown(int) override {}
  void KeyUp(int) override {}
  void CharTyped(char16_t) override {}
  void ButtonDown(int) override {}
  void ButtonUp(int) override {}
  void Wheel(bool) override {}
};
CDroppingSink g_droppingSink;

void TakeOverShowInfo();

// Input points are counted only from here, since the preparation pumps a varying number of times.
void RunStarts() {
  g_session.started = true;
  g_session.frameStarted = ClockMicros();
  TakeOverShowInfo();
}

void RecordPump() {
  RSession& s = g_session;
  if (!s.started) return;
  ++s.point;
  s.writer.Point();
  // The pointer is read here once and held, so the game sees the logged position.
  int x, y;
  // The hold is released to read the real pointer, then set again at what was read.
  CursorHold(false);
  CursorGetGlobal(x, y);
  CursorHold(true, x, y);
  // Only a moved pointer is logged; the first pump after start always logs it.
  if (s.cursorSeen && x == s.cursorX && y == s.cursorY) return;
  // Same bound as kCursorLimit in the reader, which would take a larger position as damage.
  if (x < -1000000 || x > 1000000 || y < -1000000 || y > 1000000) return;
  s.cursorSeen = true;
  s.cursorX = x;
  s.cursorY = y;
  s.writer.Add(ERecordTag::mouse, x, y);
}

double RecordValue(EOutside kind, double value) {
  g_session.writer.AddValue(static_cast<int>(kind), value);
  return value;
}

// The call runs as usual; its result and the input points it took (a dialog
// fetches events while it waits) go into the recording.
void RecordCall(EOutsideCall kind, TOutsideRoutine routine, CInstance* self, CInstance* other, int argc,
                RValue* args, RValue& result);

// F1 shows the game information as show_info does, so it is recorded and
// replayed as that dialog.
void ShowInfoRoutine(CInstance*, CInstance*, int, RValue*, RValue&) {
  if (g_session.showInfo) g_session.showInfo();
}
// One instantiation per call hook; their addresses let TakeOverShowInfo tell its own hook from the
// game's.
template <auto CALL>
void ShowInfoThrough() {
  RValue none;
  CALL(EOutsideCall::answer, ShowInfoRoutine, nullptr, nullptr, 0, nullptr, none);
}

void RecordCall(EOutsideCall kind, TOutsideRoutine routine, CInstance* self, CInstance* other, int argc,
                RValue* args, RValue& result) {
  // The points the routine took are the pumps a dialog made while waiting: if it pumped 12 times,
  // the result stores 12 and the replay pumps 12 times.
  uint64_t before = g_session.point;
  routine(self, other, argc, args, result);
  bool text = result.IsString();
  g_session.writer.AddResult(static_cast<int>(kind), g_session.point - before, text, result.val,
                             text ? Utf16ToUtf8(result.Text()) : std::string());
}

bool RecordFrameDone(bool ending) {
  RSession& s = g_session;
  ++s.frames;
  // With an interval of 30, states are written at frames 30, 60, 90 and at the last frame.
  if (ending || s.frames % RECORD_STATE_INTERVAL == 0) s.writer.AddState(s.frames, WorldStateHash());
  // Writing a chunk every frame leaves at most one frame's records unwritten when the run is
  // killed.
  s.writer.Flush();
  return true;
}

void RecordClose() {
  // Logged before the handler runs, so the replay meets the close at the same input point.
  g_session.writer.Add(ERecordTag::close);
  CloseButton();
}

// ---- replay ----

void ReplayPump() {
  RSession& s = g_session;
  if (!s.started) return;
  ++s.point;
  // Code waiting for input the recording does not hold would wait for ever,
  // since live input is ignored: past a limit the wait is ended like a close.
  if (++s.pumpsThisFrame > REPLAY_WAIT_LIMIT && s.nextInput >= s.input.size() &&
      ClockMicros() - s.frameStarted > REPLAY_WAIT_MICROS) {
    Differ("the game waits for input the recording does not have");
    PlatformCountCloseRequest();
    s.pumpsThisFrame = 0;
  }
  // Every event due at or before this point is applied, events of one point in their recorded
  // order.
  while (s.nextInput < s.input.size() && s.input[s.nextInput].e_point <= s.point) {
    const RRecordEvent& e = s.input[s.nextInput++];
    CInputState& in = InputState();
    int a = static_cast<int>(e.e_a);
    switch (e.e_tag) {
      case ERecordTag::key_down: in.KeyDown(a); break;
      case ERecordTag::key_up: in.KeyUp(a); break;
      case ERecordTag::char_typed: in.CharTyped(static_cast<char16_t>(a)); break;
      case ERecordTag::button_down: in.ButtonDown(a); break;
      case ERecordTag::button_up: in.ButtonUp(a); break;
      case ERecordTag::wheel: in.Wheel(a != 0); break;
      // The pointer is held at the recorded position, as RecordPump held it while recording.
      case ERecordTag::mouse: CursorHold(true, a, static_cast<int>(e.e_b)); break;
      case ERecordTag::close:
        // The recorded close goes through the real close handler, as the live button did.
        PlatformCountCloseRequest();
        CloseButton();
        break;
      default: break;
    }
  }
}

// Reads run (so files are opened and moved through as before) and then give
// the recorded result; dialogs do not wait for anyone: the input points they
// took pass, and the input is cleared as a closing dialog clears it.
void ReplayCall(EOutsideCall kind, TOutsideRoutine routine, CInstance* self, CInstance* other, int argc,
                RValue* args, RValue& result) {
  RSession& s = g_session;
  // A read runs first so the file state moves on as it did; its live result is then overwritten.
  if (kind == EOutsideCall::read) routine(self, other, argc, args, result);
  if (s.nextResult >= s.results.size() || s.results[s.nextResult].e_a != static_cast<int>(kind)) {
    Differ(std::string("the game read ") + CallName(static_cast<int>(kind)) + " that the recording does not have");
    // With no recorded answer the dialog runs live so it can still be answered; the difference
    // already ends the replay at this frame's end.
    if (kind == EOutsideCall::answer) routine(self, other, argc, args, result);
    return;
  }
  const RRecordEvent& e = s.results[s.nextResult++];
  if (e.e_string) result = RValue(Utf8ToUtf16(e.e_text));
  else result = RValue(e.e_value);
  if (kind != EOutsideCall::answer) return;
  // Pumping the recorded points keeps the input point count in step with the recording.
  for (int64_t i = 0; i < e.e_b; ++i) ReplayPump();
  ClearInput();
}

// Installed once the game is prepared, since the preparation sets F1's hook.
void TakeOverShowInfo() {
  RStepHooks& hooks = StepHooks();
  // RunStarts may run more than once; without this check the wrapper would be saved as the
  // original hook and the original lost.
  if (hooks.h_show_info == ShowInfoThrough<RecordCall> || hooks.h_show_info == ShowInfoThrough<ReplayCall>) return;
  g_session.showInfo = hooks.h_show_info;
  hooks.h_show_info = g_session.mode == EMode::record ? ShowInfoThrough<RecordCall> : ShowInfoThrough<ReplayCall>;
}

double ReplayValue(EOutside kind, double value) {
  RSession& s = g_session;
  // On a missing or mismatched value the live one is returned; Differ already ends the replay
  // after this frame.
  if (s.nextValue >= s.values.size()) {
    Differ(std::string("the game read ") + KindName(static_cast<int>(kind)) + " that the recording does not have");
    return value;
  }
  const RRecordEvent& e = s.values[s.nextValue++];
  if (e.e_a != static_cast<int>(kind)) {
    Differ(std::string("the game read ") + KindName(static_cast<int>(kind)) + " where the recording has " +
           KindName(static_cast<int>(e.e_a)));
    return value;
  }
  return e.e_value;
}

bool ReplayFrameDone(bool ending) {
  RSession& s = g_session;
  ++s.frames;
  s.pumpsThisFrame = 0;
  s.frameStarted = ClockMicros();
  while (s.nextState < s.states.size() && s.states[s.nextState].e_a < static_cast<int64_t>(s.frames)) ++s.nextState;
  if (s.nextState < s.states.size() && s.states[s.nextState].e_a == static_cast<int64_t>(s.frames)) {
    if (s.states[s.nextState].e_hash != WorldStateHash()) Differ("the world state is not the recorded one");
    ++s.nextState;
  }
  // False from here ends the game after this frame.
  if (s.differsAt >= 0 || s.viewerClosed) return false;
  // With r_frames 500, frame 500 must be the ending one; a game that goes on, or ends at another
  // frame, differs. A cut-off recording instead plays until its last state frame is reached and
  // its input is used up.
  if (s.rec.r_complete) {
    if (s.frames == s.rec.r_frames && !ending) {
      Differ("the recorded run ended with this frame, the replay goes on");
      return false;
    }
    if (ending && s.frames != s.rec.r_frames) Differ("the replay ends here, the recorded run did not");
    return true;
  }
  // A cut-off recording plays until what it holds is used up.
  return s.frames < s.lastStateFrame || s.nextInput < s.input.size();
}

// Closing the viewer's window logs nothing; the next frame-done returns false.
void ReplayClose() { g_session.viewerClosed = true; }

void Reset() {
  SetPumpHook(nullptr);
  OutsideHooks().h_value = nullptr;
  OutsideHooks().h_call = nullptr;
  // The hook is given back only if one was saved, that is if a session took it over.
  if (g_session.showInfo) StepHooks().h_show_info = g_session.showInfo;
  g_session.showInfo = nullptr;
  RunHooks().h_frame_done = nullptr;
  RunHooks().h_close = nullptr;
  RunHooks().h_run_start = nullptr;
  RunHooks().skip_wait = false;
  Device().DrawNothingWhenUnseen(false);
  ClockQuietWaits(false);
  PlatformInputSetSink(&InputState());
  CursorHold(false);
  // A record session still open is closed without its end mark, so it reads later as cut off.
  g_session.writer.Abandon();
  RSession& s = g_session;
  s.mode = EMode::none;
  s.started = false;
  s.point = s.frames = 0;
  s.cursorSeen = false;
  s.rec = RRecording();
  s.input.clear();
  s.values.clear();
  s.results.clear();
  s.states.clear();
  s.nextInput = s.nextValue = s.nextResult = s.nextState = 0;
  s.lastStateFrame = 0;
  s.differsAt = -1;
  s.differs.clear();
  s.viewerClosed = false;
  s.pumpsThisFrame = 0;
}

void HashValue(uint64_t& h, const void* p, size_t n) { h = RecordingHash(p, n, h); }
template <typename T>
void HashOf(uint64_t& h, T v) { HashValue(h, &v, sizeof v); }

}  // namespace

// Hashes in a fixed order, instances in the room's order, so any change of order or value gives
// another hash.
uint64_t WorldStateHash() {
  // The starting value of RecordingHash, chained through every field below.
  uint64_t h = RecordingHash(nullptr, 0);
  RRunState& s = RunState();
  HashOf(h, s.room_index);
  HashOf(h, s.score);
  HashOf(h, s.lives);
  HashOf(h, s.health);
  HashOf(h, RandomGetSeed());
  CStream vars;
  GlobalVars().SaveToStream(vars);
  HashValue(h, vars.s_data.data(), vars.s_data.size());
  if (!s.room) return h;
  for (const CInstance* inst : s.room->r_instance) {
    // Instances with i_marked set are left out of the hash.
    if (inst->i_marked) continue;
    HashOf(h, inst->i_id);
    HashOf(h, inst->i_object_index);
    // Doubles are hashed by their bytes, so any change of a bit changes the hash.
    for (double d : {inst->i_x, inst->i_y, inst->i_hspeed, inst->i_vspeed, inst->i_imageindex, inst->i_depth,
                     inst->i_pathposition, inst->i_timelineposition})
      HashOf(h, d);
    HashOf(h, inst->i_spriteindex);
    HashOf(h, inst->i_visible);
    HashValue(h, inst->i_timer.data(), sizeof(int32_t) * inst->i_timer.size());
    // The stream is reused, so it is emptied before each instance's variables.
    vars.Clear();
    inst->i_vars.SaveToStream(vars);
    HashValue(h, vars.s_data.data(), vars.s_data.size());
  }
  return h;
}

bool RecordBegin(const std::string& path, int32_t gameid, uint64_t blockhash, std::string& message) {
  // Reset first releases the previous session's hooks and file.
  Reset();
  if (!g_session.writer.Open(path, gameid, blockhash, RECORD_STATE_INTERVAL)) {
    // errno is the one left by fopen inside Open.
    message = "cannot create the recording " + path + ": " + std::strerror(errno);
    return false;
  }
  g_session.mode = EMode::record;
  SetPumpHook(RecordPump);
  OutsideHooks().h_value = RecordValue;
  OutsideHooks().h_call = RecordCall;
  MarkOutsideFunctions();
  RunHooks().h_frame_done = RecordFrameDone;
  RunHooks().h_close = RecordClose;
  RunHooks().h_run_start = RunStarts;
  ClockQuietWaits(true);
  PlatformInputSetSink(&g_recordingSink);
  return true;
}

bool ReplayBeginBytes(const uint8_t* data, size_t size, int32_t gameid, uint64_t blockhash, bool fast,
                      std::string& message) {
  Reset();
  RSession& s = g_session;
  if (RecordingRead(data, size, s.rec, message) != ERecordingRead::ok) return false;
  if (s.rec.r_gameid != gameid) {
    message = "the recording belongs to another game (id " + std::to_string(s.rec.r_gameid) + "; this game is " +
              std::to_string(gameid) + ")";
    return false;
  }
  if (s.rec.r_blockhash != blockhash) {
    message = "the recording was made with another version of this game";
    return false;
  }
  // Advance records are not present, as the reader folds them into e_point; the end mark is
  // dropped since r_complete and r_frames carry it.
  for (const RRecordEvent& e : s.rec.r_events) {
    if (e.e_tag == ERecordTag::value) s.values.push_back(e);
    else if (e.e_tag == ERecordTag::result) s.results.push_back(e);
    else if (e.e_tag == ERecordTag::state) s.states.push_back(e);
    else if (e.e_tag != ERecordTag::end) s.input.push_back(e);
  }
  // States are in frame order, so the last one has the highest frame.
  if (!s.states.empty()) s.lastStateFrame = static_cast<uint64_t>(s.states.back().e_a);
  if (!s.rec.r_complete)
    std::fprintf(stderr, "quillon: the recording stops at byte %zu without its end mark (the recorded run was cut "
                 "off); replaying what it holds\n", s.rec.r_cutAt);
  s.mode = EMode::replay;
  SetPumpHook(ReplayPump);
  OutsideHooks().h_value = ReplayValue;
  OutsideHooks().h_call = ReplayCall;
  MarkOutsideFunctions();
  RunHooks().h_frame_done = ReplayFrameDone;
  RunHooks().h_close = ReplayClose;
  RunHooks().h_run_start = RunStarts;
  RunHooks().skip_wait = fast;
  Device().DrawNothingWhenUnseen(fast);
  // Set here because no frame-done has yet started a frame for the wait limit.
  s.frameStarted = ClockMicros();
  ClockQuietWaits(true);
  PlatformInputSetSink(&g_droppingSink);
  // The pointer is held at 0,0 until the first recorded mouse event moves it.
  CursorHold(true, 0, 0);
  return true;
}

bool ReplayBegin(const std::string& path, int32_t gameid, uint64_t blockhash, bool fast, std::string& message) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) {
    message = "cannot read the recording " + path;
    return false;
  }
  return ReplayBeginBytes(bytes.data(), bytes.size(), gameid, blockhash, fast, message);
}

int RecordFinish(int status) {
  RSession& s = g_session;
  if (s.mode == EMode::record) {
    // The end mark carries the frame count, which a replay requires to match.
    s.writer.Close(s.frames);
  } else if (s.mode == EMode::replay) {
    if (s.differsAt >= 0) {
      std::fprintf(stderr, "quillon: the replay differs from the recording at frame %lld: %s\n",
                   static_cast<long long>(s.differsAt), s.differs.c_str());
      status = REPLAY_DIFFERS;
    } else if (s.viewerClosed) {
      std::fprintf(stderr, "quillon: the replay was stopped at frame %llu\n", static_cast<unsigned long long>(s.frames));
    } else {
      std::fprintf(stderr, "quillon: the replay matched the recording over %llu frames\n",
                   static_cast<unsigned long long>(s.frames));
    }
    std::fflush(stderr);
  }
  // differsAt survives the Reset so ReplayDifferingFrame still answers after the run.
  int64_t differs = s.differsAt;
  Reset();
  g_session.differsAt = differs;
  return status;
}

int64_t ReplayDifferingFrame() { return g_session.differsAt; }
