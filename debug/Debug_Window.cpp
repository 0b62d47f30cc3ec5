/*
 * Runs the single debug form held in g_form and connects it to the game loop, the window's events
 * and the scripted answers. DebugWindowStart creates the form and installs StepUpdate, so
 * DebugUpdate runs inside each step; DebugIdle drives turns of the outer loop while the game is
 * paused. Clicks returned by DebugGuiFrame are merged into g_pending by Take. Apply carries them
 * out after a draw or at the next DebugUpdate. Run, step or restart clicked during a paused step
 * wait there for the outer loop.
 */
#include "debug/Debug_Window.h"

#include <SDL2/SDL_timer.h>

#include <cstdio>
#include <memory>

#include "data/Data_Text.h"
#include "debug/Debug_Gui.h"
#include "debug/Debug_Text.h"
#include "dialogs/Dialog_Answer.h"
#include "dialogs/Dialog_Choosers.h"
#include "platform/Platform_MessageBox.h"
#include "platform/Platform_Window.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Function_Debug.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"

namespace {

// Holds one entry per EDebugAction, in the enum's order, because DebugActionInfo and the script
// lookup index this table by the action's value. The first field is the word a scripted "debug"
// line uses.
const RDebugActionInfo kActions[DA_COUNT] = {
    {"run", "&Run", "Run or resume the game", "Ctrl+Alt+R"},
    {"pause", "&Pause", "Pause the game", "Ctrl+Alt+P"},
    {"step", "&Step", "Take a single step", "Ctrl+Alt+S"},
    {"restart", "R&estart", "Restart the game", "Ctrl+Alt+N"},
    {"stop", "Stop", "Ends the game", "Alt+F4"},
    {"add", "&Add", "Add an expression to watch", "Ctrl+A"},
    {"change", "C&hange", "Change the selected watch expression", "Ctrl+H"},
    {"delete", "&Delete", "Delete the selected watch expression", "Delete"},
    {"clear", "&Clear", "Clear all watch expressions", "Ctrl+C"},
    {"load", "&Load ...", "Load the watch expressions from a file", "Ctrl+L"},
    {"save", "Sa&ve ...", "Save the watched expressions to a file", "Ctrl+S"},
    {"execute", "&Execute Code ...", "Execute a piece of code", "Ctrl+E"},
    {"speed", "&Set Speed ...", "Set the speed of the game", ""},
    {"global", "Show &Global Variables", "Show the most important global variables", ""},
    {"local", "Show &Local Variables", "Show the variables local to an instance", ""},
    {"instances", "Show &Instances", "Shows all the instances", ""},
    {"messages", "Show &Messages", "", ""},
};

const char16_t* kWatchFilter = u"Text Files|*.txt|All Files|*.*";

RDebugLoopHooks g_loop;
std::unique_ptr<TDebugForm> g_form;
// Set while DebugUpdate runs, so calls reached from it, such as AddWatch started by a scripted
// line, return at once instead of nesting.
bool g_updating = false;
int g_waitSteps = 0;        // scripted: steps that take no line
uint32_t g_lastTimer = 0;   // the 50 ms timer
uint32_t g_lastDraw = 0;

bool Running() { return RunState().running; }
bool Paused() { return RunState().paused; }

// Optional sign and decimal digits, spaces around allowed.
std::optional<int32_t> ParseInteger(const std::u16string& text) {
  // Only spaces are trimmed. An empty or all-space text, a lone sign, or any other character gives
  // nullopt; for example, " +7 " gives 7 and "7a" gives nothing.
  size_t a = text.find_first_not_of(u' '), b = text.find_last_not_of(u' ');
  if (a == std::u16string::npos) return std::nullopt;
  std::u16string t = text.substr(a, b - a + 1);
  size_t i = (t[0] == u'-' || t[0] == u'+') ? 1 : 0;
  if (i == t.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < u'0' || t[i] > u'9') return std::nullopt;
    v = v * 10 + (t[i] - u'0');
    // Stops as soon as the magnitude passes 2^31, so a long digit string cannot overflow v; 2^31
    // itself is let through so that "-2147483648" parses, and the range check below rejects
    // "2147483648".
    if (v > 2147483648LL) return std::nullopt;
  }
  if (t[0] == u'-') v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(v);
}

std::u16string Ascii(const char* s) { return Latin1ToUtf16(s); }

std::u16string Decimal(int64_t v) { return Ascii(std::to_string(v).c_str()); }

// What the player did, waiting for a point where it may act: the end of a
// step, or a turn of the outer loop while paused.
RDebugGuiInput g_pending;
// Inside a step (its refresh of the window): the actions that run frames
// wait for the outer loop, so that no step runs inside another.
bool g_inStep = false;

bool RunsFrames(int action) { return action == DA_RUN || action == DA_STEP || action == DA_RESTART; }

// Carries out what the player did in a frame of the window.
void Apply(const RDebugGuiInput& in) {
  if (!g_form) return;
  if (in.g_doubleClick) {
    g_form->Perform(DA_WATCH_CHANGE);
    DebugUpdate();
  }
  for (int a : in.g_actions) {
    if (!g_form) return;
    // Run, step and restart that arrive inside a step while paused go into g_pending, which
    // ApplyPending has just emptied. They wait there for a later ApplyPending outside a step or
    // after the game resumes.
    if (g_inStep && RunsFrames(a) && RunState().paused) g_pending.g_actions.push_back(a);
    else g_form->Perform(static_cast<EDebugAction>(a));
  }
  if (in.g_close && g_form) g_form->Close();
}

void Take(const RDebugGuiInput& in) {
  // Merges rather than replaces, so clicks from several frames drawn for events wait together:
  // actions are appended in order, and each flag stays set once any frame has set it.
  g_pending.g_actions.insert(g_pending.g_actions.end(), in.g_actions.begin(), in.g_actions.end());
  g_pending.g_close = g_pending.g_close || in.g_close;
  g_pending.g_doubleClick = g_pending.g_doubleClick || in.g_doubleClick;
}

void ApplyPending() {
  RDebugGuiInput in;
  // Swapping empties g_pending before Apply, so actions deferred while applying land in a fresh
  // list instead of the one being walked, and nothing is applied twice.
  std::swap(in, g_pending);
  Apply(in);
}

void Draw() {
  if (!g_form || !DebugGuiExists()) return;
  g_lastDraw = SDL_GetTicks();
  Take(DebugGuiFrame(*g_form));
  ApplyPending();
}

// An event of the window drawn at once (the game may be waiting for its next
// frame); what it did acts at the next safe point.
void DrawForEvent() {
  if (!g_form || !DebugGuiExists()) return;
  uint32_t now = SDL_GetTicks();
  // Events that come within 15 ms of the last draw are not drawn; the timer runs before the frame,
  // so the mouse status and the enabled actions are current.
  if (now - g_lastDraw < 15) return;
  g_lastDraw = now;
  g_form->Timer();
  Take(DebugGuiFrame(*g_form));
}

void Dump() {
  if (!g_form) return;
  std::string out = "debug window:\n";
  // The frame rate is left out: it depends on the machine.
  for (int i = 1; i < 3; ++i) out += "  status " + std::to_string(i + 1) + ": " + Utf16ToUtf8(g_form->d_status[i]) + "\n";
  for (int i = 0; i < g_form->WatchGrid.Count(); ++i)
    out += "  watch " + Utf16ToUtf8(g_form->WatchGrid.Watch(i).w_expression) + " = " +
           Utf16ToUtf8(g_form->WatchGrid.Watch(i).w_value) + "\n";
  auto window = [&](const RInfoWindow& w) {
    if (!w.i_visible) return;
    out += "  window \"" + Utf16ToUtf8(w.i_caption) + "\":\n";
    std::string text = Utf16ToUtf8(w.i_text);
    size_t pos = 0;
    // Splits the text at CR LF into indented lines. After the last line pos passes the end and the
    // loop stops, so a trailing CR LF adds no empty line.
    while (pos < text.size()) {
      size_t end = text.find("\r\n", pos);
      if (end == std::string::npos) end = text.size();
      out += "    " + text.substr(pos, end - pos) + "\n";
      pos = end + 2;
    }
  };
  window(g_form->d_global);
  for (const RInfoRec& r : g_form->d_locals) window(r.LocalInfoForm);
  window(g_form->d_instances);
  window(g_form->d_messages);
  std::fputs(out.c_str(), stderr);
  std::fflush(stderr);
}

// Takes one "debug ..." line of the scripted answers, if the next line is one.
bool TakeScriptedLine() {
  std::optional<std::u16string> next = DialogScriptedPeek();
  // Only a next line starting with "debug " is consumed; anything else is left for the dialogs.
  if (!next || next->rfind(u"debug ", 0) != 0) return false;
  DialogScriptedAnswer();
  std::string line = Utf16ToUtf8(next->substr(6));
  // The first word picks the command and the text after one space is its argument; for example,
  // "debug wait 3" gives the word "wait" and the argument "3".
  std::string word = line.substr(0, line.find(' '));
  std::string arg = line.size() > word.size() ? line.substr(word.size() + 1) : std::string();
  std::fprintf(stderr, "debug window: %s\n", line.c_str());
  std::fflush(stderr);
  // A line counts as taken even when there is no form or its word is unknown, so the caller moves
  // on past it.
  if (!g_form) return true;
  if (word == "wait") {
    g_waitSteps = std::atoi(arg.c_str());
    return true;
  }
  if (word == "select") {
    g_form->WatchGrid.w_selected = std::atoi(arg.c_str());
    return true;
  }
  if (word == "dump") {
    Dump();
    return true;
  }
  if (word == "close") {
    g_form->Close();
    return true;
  }
  for (int a = 0; a < DA_COUNT; ++a) {
    if (word == kActions[a].a_script) {
      g_form->Perform(static_cast<EDebugAction>(a));
      return true;
    }
  }
  std::fprintf(stderr, "debug window: unknown action \"%s\"\n", word.c_str());
  return true;
}

void StepUpdate() {
  bool outer = g_inStep;
  // The previous flag is restored rather than cleared, so a nested step update leaves the outer
  // one still marked as inside a step.
  g_inStep = true;
  DebugUpdate();
  g_inStep = outer;
}

void MessageHook(const std::u16string& text) { DebugMessage(text); }

}  // namespace

const RDebugActionInfo& DebugActionInfo(EDebugAction action) { return kActions[action]; }

RDebugLoopHooks& DebugLoopHooks() { return g_loop; }

std::optional<std::u16string> DebugQuery(const std::u16string& caption, const std::u16string& prompt,
                                         const std::u16string& text) {
  std::optional<std::u16string> answer;
  // A scripted answer comes first, and the text "<cancel>" stands for cancelling. Without one the
  // window asks when it can, and otherwise the query counts as cancelled and is logged.
  if (std::optional<std::u16string> scripted = DialogScriptedAnswer()) {
    if (*scripted != u"<cancel>") answer = *scripted;
  } else if (!DialogHeadless() && DebugGuiExists()) {
    return DebugGuiQuery(caption, prompt, text);
  }
  DialogLog("query", caption + u" " + prompt, answer ? *answer : u"<cancel>");
  return answer;
}

void TDebugForm::Perform(EDebugAction action) {
  switch (action) {
    case DA_RUN:
      // Each run-control action acts only in the run state its enabled flag allows, and only if
      // the loop supplied the hook.
      if (Running() && Paused() && g_loop.h_run) g_loop.h_run();
      break;
    case DA_PAUSE:
      if (Running() && !Paused()) {
        if (g_loop.h_pause) g_loop.h_pause();
        UpdateActions();
      }
      break;
    case DA_STEP:
      if (Running() && Paused() && g_loop.h_step) g_loop.h_step();
      break;
    case DA_RESTART:
      if (Running()) {
        RunState().room_request = REQUEST_RESTART;
        if (Paused() && g_loop.h_run) g_loop.h_run();
      }
      break;
    case DA_STOP:
      if (Running() && g_loop.h_stop) g_loop.h_stop();
      break;
    case DA_WATCH_ADD: AddWatch(); break;
    case DA_WATCH_CHANGE: ChangeWatch(); break;
    case DA_WATCH_DELETE: WatchGrid.Delete(WatchGrid.w_selected); break;
    case DA_WATCH_CLEAR: WatchGrid.Clear(); break;
    case DA_WATCH_LOAD: {
      std::u16string path = FileBrowse(BROWSE_OPEN, u"", kWatchFilter, u"");
      if (path.empty()) break;
      WatchGrid.Load(path);
      // Loaded watches are evaluated at once; saving changes no values, so it needs no update.
      DebugUpdate();
      break;
    }
    case DA_WATCH_SAVE: {
      std::u16string path = FileBrowse(BROWSE_SAVE, u"", kWatchFilter, u"");
      if (!path.empty()) WatchGrid.Save(path);
      break;
    }
    case DA_EXECUTE: Execute(); break;
    case DA_SPEED: SetSpeed(); break;
    case DA_SHOW_GLOBAL: Show(d_global, u"Global Variables"); break;
    case DA_SHOW_INSTANCES: Show(d_instances, u"All Instances"); break;
    case DA_SHOW_MESSAGES: Show(d_messages, u"Messages"); break;
    case DA_SHOW_LOCAL: ShowLocal(); break;
    case DA_COUNT: break;
  }
}

void TDebugForm::AddWatch() {
  std::optional<std::u16string> text = DebugQuery(u"Provide an expression.", u"Please type in the expression", u"");
  if (text && WatchGrid.Add(*text)) DebugUpdate();
}

void TDebugForm::ChangeWatch() {
  int row = WatchGrid.w_selected;
  if (WatchGrid.IsAddRow(row)) {
    AddWatch();
    return;
  }
  std::optional<std::u16string> text = DebugQuery(u"Provide an expression.", u"Please type in the expression",
                                                  WatchGrid.Watch(row - 1).w_expression);
  if (!text) return;
  // An empty answer is kept as an empty expression, unlike in AddWatch.
  WatchGrid.Change(row, *text);
  DebugUpdate();
}

void TDebugForm::Execute() {
  std::optional<std::u16string> text = DebugQuery(u"Execute some code.", u"Please type in the code", d_lastcode);
  if (!text) return;
  // The text is remembered even when it is empty, so the next query starts from it; cancelling
  // keeps the previous text.
  d_lastcode = *text;
  if (text->empty()) return;
  CCode code;
  code.Create(*text, false);
  if (!code.Compile()) {
    ErrorClearFlag();
    PlatformMessageBox("Debug Information", "COMPILE ERROR");
    return;
  }
  CInstance temp;
  temp.Create(0, 0, 0, 0);
  RValue value;
  // The code runs on a throwaway instance and its value is dropped; only its effects remain.
  ExecuteCodeValue(&temp, &temp, &code, value);
  ErrorClearFlag();
  DebugUpdate();
}

void TDebugForm::SetSpeed() {
  CLiveRoom* room = CurrentRoom();
  std::u16string now = room ? Decimal(room->r_room.r_speed) : u"0";
  std::optional<std::u16string> text = DebugQuery(u"Changing Game Speed.", u"Please provide the new speed", now);
  if (!text) return;
  std::optional<int32_t> speed = ParseInteger(*text);
  // The room is looked up again after the query instead of reusing the earlier pointer. A text
  // that is not an integer, such as "fast", leaves the speed unchanged.
  room = CurrentRoom();
  if (speed && room) room->r_room.r_speed = *speed;
}

void TDebugForm::Show(RInfoWindow& window, const char16_t* caption) {
  if (!window.i_created) {
    window.i_created = true;
    window.i_caption = caption;
  }
  window.i_visible = true;
  DebugUpdate();
}

void TDebugForm::ShowLocal() {
  std::optional<std::u16string> text =
      DebugQuery(u"Showing Local Variables.", u"Please provide the instance id or object name.", u"");
  if (!text) return;
  RInfoRec* rec = nullptr;
  // A hidden local window is reused first. A new one is added only while fewer than
  // kMaxLocalWindows exist; when all are in use, the request is dropped.
  for (RInfoRec& r : d_locals)
    if (!r.LocalInfoForm.i_visible) {
      rec = &r;
      break;
    }
  if (!rec) {
    if (static_cast<int>(d_locals.size()) >= kMaxLocalWindows) return;
    d_locals.emplace_back();
    rec = &d_locals.back();
    rec->LocalInfoForm.i_created = true;
  }
  // An integer text searches by id with a placeholder name, and any other text by object name with
  // id -1; the caption keeps the text as typed, spaces included.
  if (std::optional<int32_t> id = ParseInteger(*text)) {
    rec->localvarid = *id;
    rec->localvarname = u"##########";
  } else {
    rec->localvarid = -1;
    rec->localvarname = *text;
  }
  rec->LocalInfoForm.i_caption = u"Local Variables for " + *text;
  rec->LocalInfoForm.i_visible = true;
  DebugUpdate();
}

void TDebugForm::UpdateMouse() {
  int32_t id = DebugMouseInstance();
  d_status[2] = id >= 0 ? u"mouse id: " + Decimal(id) : u"mouse id: ";
}

void TDebugForm::UpdateActions() {
  bool running = Running(), paused = Paused();
  // Everything else stays enabled. Run and step need a paused game, pause needs a running game
  // that is not paused, and restart and stop need any running game.
  for (bool& e : d_enabled) e = true;
  d_enabled[DA_RUN] = d_enabled[DA_STEP] = running && paused;
  d_enabled[DA_PAUSE] = running && !paused;
  d_enabled[DA_RESTART] = d_enabled[DA_STOP] = running;
}

void TDebugForm::Timer() {
  UpdateMouse();
  UpdateActions();
}

void TDebugForm::Update() {
  CLiveRoom* room = CurrentRoom();
  d_status[0] = Decimal(RunState().fps) + u" fps";
  d_status[1] = Decimal(room ? room->Number() : 0) + u" inst";
  UpdateMouse();
  WatchGrid.Refresh();
  // Only visible information windows are refilled; hidden ones keep their last text.
  if (d_global.i_visible) d_global.i_text = DebugGlobalText();
  for (RInfoRec& r : d_locals)
    if (r.LocalInfoForm.i_visible) r.LocalInfoForm.i_text = DebugLocalText(r.localvarid, r.localvarname);
  if (d_instances.i_visible) d_instances.i_text = DebugInstancesText();
}

void TDebugForm::Message(const std::u16string& text) {
  if (!d_messages.i_created) {
    d_messages.i_created = true;
    d_messages.i_caption = u"Messages";
  }
  // Messages accumulate even while the window is hidden; the window gets a caption here but is not
  // made visible.
  d_messages.i_text += text + u"\r\n";
  if (d_messages.i_follow) d_messages.i_scrollToEnd = true;
}

void TDebugForm::Close() {
  // Closing while paused stops the game; otherwise the form is only hidden.
  if (Paused()) {
    if (g_loop.h_stop) g_loop.h_stop();
  } else {
    d_visible = false;
  }
}

TDebugForm* DebugForm() { return g_form.get(); }

void DebugWindowStart(bool debugmode) {
  DebugWindowEnd();
  if (!debugmode) return;
  g_form = std::make_unique<TDebugForm>();
  g_form->d_visible = true;
  g_form->UpdateActions();
  g_waitSteps = 0;
  // Zero stamps make the first DebugUpdate tick the timer and draw at once, unless the tick count
  // is still under 50.
  g_lastTimer = g_lastDraw = 0;
  g_pending = RDebugGuiInput();
  DebugGuiOpen();
  DebugGuiOnEvent() = DrawForEvent;
  StepHooks().h_debug_update = StepUpdate;
  DebugHooks().h_message = MessageHook;
}

void DebugWindowEnd() {
  // Each hook is cleared only while it still points at this file's function, so hooks installed by
  // other code remain.
  if (StepHooks().h_debug_update == StepUpdate) StepHooks().h_debug_update = nullptr;
  if (DebugHooks().h_message == MessageHook) DebugHooks().h_message = nullptr;
  DebugGuiOnEvent() = nullptr;
  DebugGuiClose();
  g_form.reset();
  g_pending = RDebugGuiInput();
}

void DebugUpdate() {
  if (!g_form || g_updating) return;
  g_updating = true;
  // Where nobody can be asked, a scripted line may act first (one per step;
  // while paused, the lines are the outer loop's).
  if (DialogHeadless() && !Paused()) {
    if (g_waitSteps > 0) --g_waitSteps;
    else TakeScriptedLine();
  }
  if (g_form) g_form->Update();
  g_updating = false;
  // The window is redrawn as often as its timer ticks, not at every step.
  uint32_t now = SDL_GetTicks();
  if (g_form && now - g_lastTimer >= 50) {
    g_lastTimer = now;
    g_form->Timer();
  }
  // Pending window events force an early draw; otherwise the clicks kept by DrawForEvent are
  // carried out here.
  if (g_form && (now - g_lastDraw >= 50 || DebugGuiEventsPending())) Draw();
  else ApplyPending();
}

void DebugMessage(const std::u16string& text) {
  if (g_form) g_form->Message(text);
}

void DebugIdle() {
  if (!g_form) {
    if (g_loop.h_stop) g_loop.h_stop();
    return;
  }
  if (DialogHeadless()) {
    // When headless, the next scripted line must drive the pause; if there is none, the game is
    // stopped instead of waiting with nobody to resume it.
    if (!TakeScriptedLine()) {
      std::fputs("debug window: the game is paused and nobody can resume it; it is stopped\n", stderr);
      std::fflush(stderr);
      if (g_loop.h_stop) g_loop.h_stop();
    }
    if (g_form) {
      g_form->Timer();
      Draw();
    }
    return;
  }
  // Blocks for up to 50 ms unless events are already pending, so a paused turn waits for input
  // instead of looping at once.
  if (!DebugGuiEventsPending()) WaitForEvents(50);
  PumpMessages();
  if (!g_form) return;
  g_form->Timer();
  Draw();
}
