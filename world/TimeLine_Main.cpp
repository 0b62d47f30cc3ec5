/*
 * Runs instance time lines and triggers each step. Moments are inserted in ascending step order,
 * and both search helpers rely on that order to turn a position into an index. TimeLineAdvance
 * uses those indices to find the moments crossed since the last step and runs each one through
 * TimeLineRunMoment. Triggers need TriggerPrepareAll to compile their conditions into g_conditions
 * before TriggerCheck can test them; a trigger left without compiled code is skipped.
 */
#include "world/TimeLine_Main.h"

#include <memory>
#include <vector>

#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "world/Event_Perform.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"
#include "world/TimeLine_Class.h"
#include "world/Trigger_Class.h"
#include "world/World_Game.h"

namespace {
// Compiled trigger conditions by trigger index.
std::vector<std::unique_ptr<CCode>> g_conditions;
}  // namespace

// Gives the index of the first moment whose step is at least p. It returns n when p is past the
// last step and -1 for an empty time line. Example with steps {0, 10, 20}: p = 5 gives 1, and p =
// 25 gives 3.
int32_t TimeLineFindLarger(const CTimeLine& t, double p) {
  int32_t n = t.Count();
  if (n == 0) return -1;
  // When p is past the last step, no moment can match, so n is returned without scanning.
  if (t.s_step[n - 1] < p) return n;
  for (int32_t i = 0; i < n; ++i)
    if (t.s_step[i] >= p) return i;
  return n;
}

// Gives the index of the last moment whose step is at most p, or -1 when there is none. Example
// with steps {0, 10, 20}: p = 15 gives 1, and p = -1 gives -1.
int32_t TimeLineFindSmaller(const CTimeLine& t, double p) {
  int32_t n = t.Count();
  if (n == 0 || t.s_step[0] > p) return -1;
  for (int32_t i = n - 1; i >= 0; --i)
    if (t.s_step[i] <= p) return i;
  return -1;
}

// Inserts an empty moment while keeping steps ascending. An existing step is left untouched, so
// each step appears at most once.
void TimeLineAddMoment(CTimeLine& t, int32_t step) {
  int32_t i = 0;
  while (i < t.Count() && t.s_step[i] < step) ++i;
  if (i < t.Count() && t.s_step[i] == step) return;
  t.s_step.insert(t.s_step.begin() + i, step);
  t.s_event.insert(t.s_event.begin() + i, CEvent());
}

// Removes the moment at exactly step, if there is one.
void TimeLineDeleteMoment(CTimeLine& t, int32_t step) {
  if (t.Count() == 0) return;
  int32_t i = 0;
  while (i < t.Count() && t.s_step[i] < step) ++i;
  // When every step is smaller, i points at the last moment, which cannot equal step. This keeps i
  // in range for the read below.
  if (i == t.Count()) i = t.Count() - 1;
  if (t.s_step[i] != step) return;
  t.s_step.erase(t.s_step.begin() + i);
  t.s_event.erase(t.s_event.begin() + i);
}

// Compiles every moment's actions and stops at the first failure. Before each moment, the error
// place is set to that moment (event type 100000, its step as number), so a compile error names
// it. The caller's place is restored afterwards.
bool TimeLineCompileAll() {
  RErrorPlace saved = ErrorPlace();
  bool ok = true;
  for (int32_t l = 0; ok && l < TimeLineCount(); ++l) {
    CTimeLine* t = TimeLineGet(l);
    if (!t) continue;
    for (int32_t m = 0; m < t->Count(); ++m) {
      ErrorPlace() = RErrorPlace{true, 100000, t->s_step[m], l, 0};
      if (!EventCompile(t->s_event[m])) {
        ok = false;
        break;
      }
    }
  }
  ErrorPlace() = saved;
  return ok;
}

void TimeLineRunMoment(CInstance* instance, int32_t timeline, int32_t moment) {
  // While a request is pending, no moment runs.
  if (RequestPending()) return;
  CTimeLine* t = TimeLineGet(timeline);
  if (!t || moment < 0 || moment >= t->Count()) return;
  RErrorPlace& place = ErrorPlace();
  RErrorPlace saved = place;
  // Only these four fields are changed and restored. During the actions, errors point at this
  // moment; afterwards they point back at the caller's event.
  place.p_active = true;
  place.p_event_object = timeline;
  place.p_event_type = 100000;
  place.p_event_number = t->s_step[moment];
  // The instance is both self and other.
  ExecuteActions(t->s_event[moment], instance, instance);
  place.p_active = saved.p_active;
  place.p_event_object = saved.p_event_object;
  place.p_event_type = saved.p_event_type;
  place.p_event_number = saved.p_event_number;
}

void TimeLineAdvance() {
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  int32_t n = room->Number();
  // n is read once, so instances created by moments during this step are not advanced. The second
  // test ends the loop if moments removed instances.
  for (int32_t k = 0; k < n && k < room->Number(); ++k) {
    CInstance* inst = room->r_instance[k];
    if (inst->i_marked || inst->i_timelineindex < 0 || !inst->i_timelinerunning || inst->i_timelinespeed == 0) continue;
    int32_t index = inst->i_timelineindex;
    CTimeLine* t = TimeLineGet(index);
    if (!t || t->Count() == 0) continue;
    if (inst->i_timelinespeed > 0) {
      // The moments from b to c - 1 are those with steps in [old position, new position). Example
      // with steps {0, 10, 20}, position 5 and speed 10: b = 1, the position becomes 15, c = 2, so
      // only the moment at step 10 runs.
      int32_t b = TimeLineFindLarger(*t, inst->i_timelineposition);
      inst->i_timelineposition += inst->i_timelinespeed;
      int32_t c = TimeLineFindLarger(*t, inst->i_timelineposition);
      for (int32_t m = b; m < c; ++m) TimeLineRunMoment(inst, index, m);
      // The moments may have changed the time line; look it up again.
      t = TimeLineGet(index);
      // A looping time line restarts at 0 once the position passes the last step. Without loop,
      // the position keeps growing and later steps run nothing.
      if (t && t->Count() > 0 && t->s_step[t->Count() - 1] < inst->i_timelineposition && inst->i_timelineloop)
        inst->i_timelineposition = 0;
    } else {
      // Backwards, the moments with steps in (new position, old position] run from the highest
      // down. Example with steps {0, 10, 20}, position 15 and speed -10: b = 1, the position
      // becomes 5, c = 0, so the step-10 moment runs.
      int32_t b = TimeLineFindSmaller(*t, inst->i_timelineposition);
      inst->i_timelineposition += inst->i_timelinespeed;
      int32_t c = TimeLineFindSmaller(*t, inst->i_timelineposition);
      for (int32_t m = b; m > c; --m) TimeLineRunMoment(inst, index, m);
      t = TimeLineGet(index);
      // A looping time line whose position goes below 0 jumps to its last step.
      if (t && t->Count() > 0 && inst->i_timelineposition < 0 && inst->i_timelineloop)
        inst->i_timelineposition = t->s_step[t->Count() - 1];
    }
  }
}

// Slots stay null for missing triggers. The first compile error is shown and returns false, which
// leaves every later slot null.
bool TriggerPrepareAll() {
  g_conditions.clear();
  g_conditions.resize(static_cast<size_t>(TriggerCount()));
  for (int32_t t = 0; t < TriggerCount(); ++t) {
    CTrigger* trig = TriggerGet(t);
    if (!trig) continue;
    auto code = std::make_unique<CCode>();
    code->Create(trig->i_condition, false);
    if (!code->Compile()) {
      ErrorShow(u"COMPILATION ERROR in condition of trigger " + trig->i_name + u"\r" + ErrorMessage(), true);
      ErrorClearFlag();
      return false;
    }
    g_conditions[t] = std::move(code);
  }
  return true;
}

// Gives the first trigger whose constant name matches, or -1.
int32_t TriggerFindConstant(const std::u16string& name) {
  for (int32_t t = 0; t < TriggerCount(); ++t) {
    CTrigger* trig = TriggerGet(t);
    if (trig && trig->i_constname == name) return t;
  }
  return -1;
}

// Only triggers whose moment matches are tested. Each one is tested on every unmarked instance of
// each object in the dispatch list for (11, t). A real result of at least 0.5 fires (11, t) on
// that instance; a string never fires.
void TriggerCheck(int32_t moment) {
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  // This is held for the whole walk, since fired events may rebuild the lists that objects refers
  // to.
  std::shared_ptr<const void> hold = DispatchHold();
  for (int32_t t = 0; t < TriggerCount(); ++t) {
    CTrigger* trig = TriggerGet(t);
    const std::vector<int32_t>& objects = DispatchList(11, t);
    if (!trig || objects.empty() || trig->i_moment != moment) continue;
    if (t >= static_cast<int32_t>(g_conditions.size()) || !g_conditions[t]) continue;
    for (int32_t o : objects) {
      int32_t n = room->Obj_Number(o);
      for (int32_t k = 0; k < n; ++k) {
        CInstance* inst = room->Obj_Instance(o, k);
        if (!inst || inst->i_marked) continue;
        RValue value;
        // A failing condition is reported and its error flag cleared, and the walk goes on with
        // the next instance.
        if (!ExecuteCode(inst, inst, g_conditions[t].get(), value)) {
          ErrorReport(u"ERROR in trigger " + trig->i_name + u"\r\n" + ErrorMessage(), false);
          ErrorClearFlag();
          continue;
        }
        if (!value.IsString() && value.val >= 0.5) PerformInstanceEvent(inst, inst, 11, t);
      }
    }
  }
}
