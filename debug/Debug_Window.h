#pragma once
// The debug window of a game built for debugging: the watch list, control of
// the main loop (run, pause, single step, restart, stop), code typed by the
// player, the room speed, and the information windows (global values, the
// variables of chosen instances, all instances, the messages of
// show_debug_message). It is its own desktop window beside the game window,
// drawn with Dear ImGui.
//
// Nothing here waits for a person in a test: the window's text queries and
// file dialogs take the dialogs' scripted answers (dialogs/Dialog_Answer.h),
// and where no person can be asked, lines "debug ACTION [ARGUMENT]" of the
// same answers drive the window: one line at the end of every step while the
// game runs, one line per turn while it is paused. ACTION is one of run,
// pause, step, restart, stop, add, change, delete, clear, load, save,
// execute, speed, global, local, instances, messages, close (the window's
// close button), select ROW (a watch row), wait N (the next N steps take no
// line) and dump (writes the window's texts to stderr, all but the frame
// rate). With no line left while the game is paused, the game is stopped.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "debug/Debug_Watch.h"

enum EDebugAction {
  DA_RUN, DA_PAUSE, DA_STEP, DA_RESTART, DA_STOP,
  DA_WATCH_ADD, DA_WATCH_CHANGE, DA_WATCH_DELETE, DA_WATCH_CLEAR, DA_WATCH_LOAD, DA_WATCH_SAVE,
  DA_EXECUTE, DA_SPEED, DA_SHOW_GLOBAL, DA_SHOW_LOCAL, DA_SHOW_INSTANCES, DA_SHOW_MESSAGES,
  DA_COUNT
};

struct RDebugActionInfo {
  const char* a_script;      // its word in the scripted lines
  const char* a_caption;     // "&" marks the short key
  const char* a_hint;        // "" when none
  const char* a_shortcut;    // "" when none
};
const RDebugActionInfo& DebugActionInfo(EDebugAction action);

// An information window (TDebugInfoForm): caption, text, shown or hidden.
struct RInfoWindow {
  bool i_created = false;
  bool i_visible = false;
  std::u16string i_caption;
  std::u16string i_text;
  // The view follows new lines while the caret stands at the end.
  bool i_follow = true;
  bool i_scrollToEnd = false;
};

// One window of the variables of an instance.
struct RInfoRec {
  RInfoWindow LocalInfoForm;
  int32_t localvarid = -1;
  std::u16string localvarname;
};

constexpr int kMaxLocalWindows = 100;

class TDebugForm {
 public:
  CDebugWatches WatchGrid;
  std::u16string d_status[3];  // fps, instance count, instance under the mouse
  bool d_enabled[DA_COUNT] = {};
  bool d_visible = false;
  std::u16string d_lastcode;   // the code of the last Execute
  RInfoWindow d_global, d_instances, d_messages;
  std::vector<RInfoRec> d_locals;

  void Perform(EDebugAction action);
  bool Enabled(EDebugAction action) const { return d_enabled[action]; }
  // The 50 ms timer: the mouse id, then the enabled actions.
  void Timer();
  void UpdateMouse();
  void UpdateActions();
  // Everything shown, refreshed (DebugUpdate).
  void Update();
  void Message(const std::u16string& text);
  // The window's close button: when paused, the game ends.
  void Close();

 private:
  void AddWatch();
  void ChangeWatch();
  void Execute();
  void SetSpeed();
  void ShowLocal();
  void Show(RInfoWindow& window, const char16_t* caption);
};

// What the debug window drives in the main loop; the runner installs them.
struct RDebugLoopHooks {
  void (*h_run)() = nullptr;
  void (*h_pause)() = nullptr;
  void (*h_step)() = nullptr;
  void (*h_stop)() = nullptr;
};
RDebugLoopHooks& DebugLoopHooks();

// At start-up: in debug mode the window is created and shown (with its hooks
// in the step and in show_debug_message); otherwise nothing is created.
void DebugWindowStart(bool debugmode);
// Removes the window and its hooks.
void DebugWindowEnd();
// The window, or null outside debug mode.
TDebugForm* DebugForm();

void DebugUpdate();
void DebugMessage(const std::u16string& text);

// One turn of the runner's outer loop while the main loop has returned but
// the game still runs (paused): events, the timer, the window, or a scripted
// line where nobody can be asked.
void DebugIdle();

// The text query: caption, prompt and prefilled text; nothing when cancelled.
std::optional<std::u16string> DebugQuery(const std::u16string& caption, const std::u16string& prompt,
                                         const std::u16string& text);
