#pragma once
// The error channel for problems in game code. Compile and run-time errors
// are recorded with their place in the source (first one only); built-in
// functions call ErrorReport, which adds the place of the running code and
// shows the message; ErrorShow shows a finished message.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/Code_State.h"

class CCode;

// ---- recording errors of code ----
void ErrorRecord(const CCode* code, int32_t position, const std::u16string& message);
// Set by the first recorded error; checked and cleared on every execution.
inline bool ErrorFlag() { return Interpreter().i_error.e_flag; }
inline void ErrorClearFlag() { Interpreter().i_error.e_flag = false; }
// The recorded message; callers complete it with a prefix that names the code.
// It begins with a line "In script NAME:" for each script the error passed
// through, outermost first; of more than twice kErrorCallersShown only that many
// outermost and innermost are shown, with a line counting the rest.
const std::u16string& ErrorMessage();
inline constexpr size_t kErrorCallersShown = 10;
// Notes that the recorded error passed out of the script `script`.
void ErrorAddCaller(const std::u16string& script);
void ErrorSetMessage(std::u16string message);

// ---- showing errors ----
void ErrorShow(const std::u16string& message, bool fatal);
void ErrorReport(const std::u16string& message, bool fatal);
// True when the game is to be aborted.
bool ErrorDialog(const std::u16string& message, bool allowignore);
// A plain message box for internal problems (no place, no log).
void ErrorMessageBox(const std::u16string& message);

// The place of the running code (RErrorPlace), kept by the event and action executor.
inline RErrorPlace& ErrorPlace() { return Interpreter().i_place; }

// What the channel needs from other subsystems; absent hooks are skipped.
struct RErrorHooks {
  std::u16string (*h_event_name)(int32_t type, int32_t number) = nullptr;
  std::u16string (*h_object_name)(int32_t index) = nullptr;
  std::u16string (*h_timeline_name)(int32_t index) = nullptr;
  void (*h_clear_input)() = nullptr;
  void (*h_end_game)() = nullptr;  // a fatal error ends the game
  // The error dialog; returns true when the player chose to abort.
  bool (*h_dialog)(const std::u16string& message, bool allowignore) = nullptr;
};
RErrorHooks& ErrorHooks();

// State readable and writable by game code.
std::u16string& ErrorLast();
bool& ErrorOccurred();
bool ErrorAborting();
// Ends the game as a fatal error does, without a message (the process is
// being ended from outside); later messages are not shown either.
void ErrorAbortQuietly();
// Number of messages shown in this run (tools use it for their exit status).
int32_t ErrorShownCount();
// Back to the state at start-up (tests and tools).
void ErrorChannelReset();
