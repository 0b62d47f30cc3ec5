#pragma once
// The interpreter's mutable state in one object: the running script call
// (its argument slots, their count, its name), the argument frames of calls
// in progress, the step budget, the error channel and the place of the
// running code. Code reaches it in one way, Interpreter(). Whatever a call
// changes is put back by a guard on every way out, exceptions included, so
// a frame that throws leaves the interpreter as it found it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/Code_Function.h"
#include "script/Code_Value.h"

// Frames of 16 argument slots, reused from call to call so that calls do not
// construct and destroy argument arrays. Slots up to `a_hw` may hold old values.
struct RArgFrame {
  RValue a_slots[MAX_ARGUMENTS];
  int32_t a_hw = 0;
};

// The running script call; all null outside scripts.
struct RScriptCall {
  RValue* c_args = nullptr;
  int32_t c_argc = 0;
  const std::u16string* c_name = nullptr;
};

// The place of the running code, kept by the event and action executor.
struct RErrorPlace {
  bool p_active = false;     // false outside events: messages carry no place
  int32_t p_event_type = 0;  // 100000 for a time line moment
  int32_t p_event_number = 0;
  int32_t p_event_object = 0;
  int32_t p_event_action = 0;
};

struct RErrorChannel {
  bool e_flag = false;  // set by the first recorded error; cleared on every execution
  std::u16string e_message;
  // Scripts the recorded error passed through, innermost first; joined to the
  // message once, when it is read (joining at every level costs the square of the depth).
  std::vector<std::u16string> e_callers;
  std::u16string e_last;
  bool e_occurred = false;
  bool e_aborting = false;
  bool e_firstLog = true;
  int32_t e_shown = 0;
};

struct RInterpreterState {
  RScriptCall i_call;
  int32_t i_depth = 0;  // script calls in progress
  // Counts writes to argument slots, so callers know when slots beyond the count changed.
  uint64_t i_argWrites = 0;
  std::vector<std::unique_ptr<RArgFrame>> i_argFrames;
  size_t i_argDepth = 0;
  bool i_budgetOn = false;
  int64_t i_budgetLeft = 0;
  RErrorChannel i_error;
  RErrorPlace i_place;
};

inline RInterpreterState g_interpreter;
inline RInterpreterState& Interpreter() { return g_interpreter; }

// Back to the state of a fresh process (between runs and tests).
inline void InterpreterReset() { g_interpreter = RInterpreterState(); }

// Makes a script call the running one for its lifetime, and counts its depth.
class CScriptCallScope {
 public:
  CScriptCallScope(RValue* args, int32_t argc, const std::u16string* name) : s_saved(Interpreter().i_call) {
    Interpreter().i_call = {args, argc, name};
    ++Interpreter().i_depth;
  }
  ~CScriptCallScope() {
    Interpreter().i_call = s_saved;
    --Interpreter().i_depth;
  }
  CScriptCallScope(const CScriptCallScope&) = delete;
  CScriptCallScope& operator=(const CScriptCallScope&) = delete;

 private:
  RScriptCall s_saved;
};

// Takes the next argument frame for its lifetime.
class CArgFrameScope {
 public:
  CArgFrameScope() {
    RInterpreterState& s = Interpreter();
    if (s.i_argDepth == s.i_argFrames.size()) s.i_argFrames.push_back(std::make_unique<RArgFrame>());
    a_frame = s.i_argFrames[s.i_argDepth++].get();
  }
  ~CArgFrameScope() { --Interpreter().i_argDepth; }
  CArgFrameScope(const CArgFrameScope&) = delete;
  CArgFrameScope& operator=(const CArgFrameScope&) = delete;
  RArgFrame& Frame() { return *a_frame; }

 private:
  RArgFrame* a_frame;
};
