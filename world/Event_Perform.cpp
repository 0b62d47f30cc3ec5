/*
 * Performs events by running their action lists. PerformEvent finds the event with FindEvent,
 * saves the error place, points it at this event and calls ExecuteActions. ExecuteActions raises
 * the event's e_running count for the length of the run and drives a CActionRunner. The runner
 * walks the list by index: Execute runs the structure at an index and returns the next index or
 * kStop, and Skip returns the index past a structure without running it. RequestPending is checked
 * throughout so a pending request abandons the run.
 */
#include "world/Event_Perform.h"

#include <cmath>

#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Code_Script.h"
#include "world/Event_Class.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

namespace {

// Larger than any list index, so returning it ends Run's loop; it is returned by exit, by bad
// indexes and when a request is pending.
constexpr int32_t kStop = 10000000;
bool g_argument_relative = false;

class CActionRunner {
 public:
  CActionRunner(const CEvent& ev, CInstance* self, CInstance* other)
      : a_actions(ev.e_actions), a_self(self), a_other(other) {}

  void Run() {
    int32_t i = 0;
    while (i < Count()) i = Execute(i);
  }

 private:
  // A reference to the event's own vector, not a copy; the raised e_running count tells code that
  // edits lists to leave this vector to the run.
  const std::vector<CAction>& a_actions;
  CInstance* a_self;
  CInstance* a_other;

  int32_t Count() const { return static_cast<int32_t>(a_actions.size()); }

  int32_t Execute(int32_t i) {
    // An index past the end ends the run. This happens, for example, when a question is the last
    // action and Execute(i + 1) is asked for a missing action.
    if (i < 0 || i >= Count() || RequestPending()) return kStop;
    const CAction& a = a_actions[i];
    // Kind 1 opens a block, run action by action up to the first kind 2, and the index after that
    // closing action is returned. For [1, A, B, 2, C] from 0, A and B run and 4 (C) comes next.
    if (a.act_kind == 1) {
      int32_t j = i + 1;
      while (j < Count() && a_actions[j].act_kind != 2) {
        j = Execute(j);
        if (j >= kStop || RequestPending()) return kStop;
      }
      return j + 1;
    }
    // Records the running action for error messages; block openings never set it.
    ErrorPlace().p_event_action = i;
    if (a.act_kind == 5) {
      RValue count = Argument(a, 0, a_self, a_other);
      if (RequestPending()) return kStop;
      // The repeat count is argument 0 rounded to nearest, and a string counts as 0. A value of
      // 2.6 runs 3 times; 0 or negative runs none.
      int64_t n = static_cast<int64_t>(std::nearbyint(count.IsString() ? 0 : count.val));
      for (int64_t k = 0; k < n; ++k) {
        // Each pass runs the next action or structure. Afterwards Skip moves past it, even when n
        // was 0.
        if (Execute(i + 1) >= kStop || RequestPending()) return kStop;
      }
      return Skip(i + 1);
    }
    if (a.act_isquestion) {
      bool yes = Ask(a);
      // A true answer runs the governed action and a false one skips it. If an else (kind 3)
      // follows, the opposite happens to the action after the else. For [Q, A, 3, B] with Q true,
      // A runs, Execute returns 2, and Skip(3) returns 4.
      int32_t r = yes ? Execute(i + 1) : Skip(i + 1);
      if (r < Count() && a_actions[r].act_kind == 3) r = yes ? Skip(r + 1) : Execute(r + 1);
      return RequestPending() ? kStop : r;
    }
    // Exit ends the whole run of this list, blocks included.
    if (a.act_kind == 4) return kStop;
    // The answer is discarded for actions that are not questions.
    RunApplied(a);
    return RequestPending() ? kStop : i + 1;
  }

  int32_t Skip(int32_t i) {
    if (i < 0 || i >= Count()) return kStop;
    const CAction& a = a_actions[i];
    if (a.act_kind == 1) {
      int32_t j = i + 1;
      while (j < Count() && a_actions[j].act_kind != 2) j = Skip(j);
      return j >= kStop ? kStop : j + 1;
    }
    // A question or a repeat is skipped together with the action it governs, so the whole
    // structure is passed as one.
    if (a.act_isquestion || a.act_kind == 5) return Skip(i + 1);
    return i + 1;
  }

  static RValue Argument(const CAction& a, int i, CInstance* self, CInstance* other) {
    // Only kind-0 arguments with compiled code are evaluated, fresh for each call in the given
    // self and other. Every other argument returns its precomputed value.
    if (a.act_argtype[i] != 0 || !a.act_argcode[i]) return a.act_argvalue[i];
    RValue v;
    ExecuteCodeReport(self, other, a.act_argcode[i].get(), v);
    return v;
  }

  // Runs the action for each instance it applies to. Applied to an object, a
  // question is true unless some instance answers false (the first false ends
  // the loop), and its NOT turns that whole answer, so no instances give true.
  bool RunApplied(const CAction& a) {
    // With apply-to off or set to self (-1), the action runs once. With -2, other becomes self and
    // self becomes other.
    if (!a.act_useapplyto || a.act_who == -1) return RunOne(a, a_self, a_other) != a.act_isnot;
    if (a.act_who == -2) return RunOne(a, a_other, a_self) != a.act_isnot;
    CLiveRoom* room = CurrentRoom();
    bool all = true;
    // Any other act_who is an object index covering instances of that object and of its
    // descendants. With no room or a negative index, n is 0 and the answer stays true before NOT.
    int32_t n = room && a.act_who >= 0 ? room->Obj_Number_Recursive(a.act_who) : 0;
    for (int32_t k = 0; k < n; ++k) {
      CInstance* inst = room->Obj_Instance_Recursive(a.act_who, k);
      // Missing and marked instances are passed over.
      if (!inst || inst->i_marked) continue;
      // Non-question actions run on every instance; only a question's false answer stops the loop.
      if (!RunOne(a, inst, a_other) && a.act_isquestion) {
        all = false;
        break;
      }
      if (RequestPending()) break;
    }
    return all != a.act_isnot;
  }

  bool Ask(const CAction& a) {
    // Nothing to execute gives false, without NOT being applied.
    if (a.act_exetype == 0) return false;
    return RunApplied(a);
  }

  // The action's code with its arguments in the script argument slots, which
  // get their former values back afterwards.
  static void RunWithArguments(const CAction& a, int argc, CInstance* self, CInstance* other, RValue& result) {
    RValue* slots = ScriptArgs();
    RValue saved[CAction::kMaxArguments];
    // Slots are saved before any argument is evaluated. Slot i is written before argument i + 1 is
    // evaluated, so later argument code already sees the new earlier slots.
    for (int i = 0; i < argc; ++i) saved[i] = slots[i];
    for (int i = 0; i < argc; ++i) slots[i] = Argument(a, i, self, other);
    if (a.act_codecode) ExecuteCodeReport(self, other, a.act_codecode.get(), result);
    for (int i = 0; i < argc; ++i) slots[i] = saved[i];
  }

  // The result of the action as a question, before its NOT.
  static bool RunOne(const CAction& a, CInstance* self, CInstance* other) {
    // The count is clamped into 0..8, so 12 uses 8 and -1 uses 0.
    int argc = a.act_argumentcount < 0 ? 0 : a.act_argumentcount > CAction::kMaxArguments ? CAction::kMaxArguments
                                                                                         : a.act_argumentcount;
    RValue result;
    if (a.act_exetype == 2) {
      // The caller's relative flag is kept and put back after the code runs, so nested events see
      // their own flag.
      bool saved_relative = g_argument_relative;
      g_argument_relative = a.act_userelative && a.act_relative;
      if (argc == 0) {
        // A code action, once per instance and step: no argument slots to keep.
        if (a.act_codecode) ExecuteCodeReport(self, other, a.act_codecode.get(), result);
      } else {
        RunWithArguments(a, argc, self, other, result);
      }
      g_argument_relative = saved_relative;
    } else if (a.act_exetype == 1) {
      // Set for the function call; this branch does not put the former value back.
      g_argument_relative = a.act_userelative && a.act_relative;
      RValue args[MAX_ARGUMENTS];
      for (int i = 0; i < argc; ++i) args[i] = Argument(a, i, self, other);
      if (a.act_functionid < 0) {
        ErrorReport(u"Failed to locate action function " + a.act_funcname, false);
      } else if (!FunctionCall(a.act_functionid, self, other, argc, args, result) && ErrorFlag()) {
        ErrorReport(ErrorMessage(), false);
        ErrorClearFlag();
      }
    } else {
      return false;
    }
    // Only a number of at least 0.5 answers true, so 0.4 and strings answer false.
    return !result.IsString() && result.val >= 0.5;
  }
};

}  // namespace

bool& ArgumentRelative() { return g_argument_relative; }

void ExecuteActions(const CEvent& event, CInstance* self, CInstance* other) {
  // The count is raised for the run and lowered on any way out of this scope. Two nested runs of
  // one event leave it at 2 while both are active.
  struct RRunning {
    const CEvent& ev;
    explicit RRunning(const CEvent& e) : ev(e) { ++ev.e_running; }
    ~RRunning() { --ev.e_running; }
  } running(event);
  CActionRunner(event, self, other).Run();
}

void PerformEvent(CInstance* self, CInstance* other, int32_t object, int32_t type, int32_t number) {
  if (RequestPending()) return;
  // Starts as the given object; FindEvent can set it to the object along the parent chain that
  // holds the event.
  int32_t found = object;
  const CEvent* ev = FindEvent(object, type, number, &found);
  if (!ev) return;
  RErrorPlace& place = ErrorPlace();
  // Only the four event fields are restored below; the action index is left as the nested run set
  // it.
  RErrorPlace saved = place;
  place.p_active = true;
  place.p_event_object = found;
  place.p_event_type = type;
  place.p_event_number = number;
  ExecuteActions(*ev, self, other);
  // The action index stays as the nested event left it.
  place.p_active = saved.p_active;
  place.p_event_object = saved.p_event_object;
  place.p_event_type = saved.p_event_type;
  place.p_event_number = saved.p_event_number;
}

void PerformInstanceEvent(CInstance* instance, CInstance* other, int32_t type, int32_t number) {
  if (RequestPending() || !instance) return;
  PerformEvent(instance, other, instance->i_object_index, type, number);
}

void PerformEventAll(int32_t type, int32_t number) {
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  // The count is taken once, so instances added during the loop are not performed. The second
  // bound stops early if instances are removed: with 5 instances and 2 removed, the loop ends at k
  // = 3.
  int32_t n = room->Number();
  for (int32_t k = 0; k < n && k < room->Number(); ++k) {
    if (RequestPending()) return;
    CInstance* inst = room->r_instance[k];
    // Each unmarked instance is both self and other.
    if (!inst->i_marked) PerformEvent(inst, inst, inst->i_object_index, type, number);
  }
}
