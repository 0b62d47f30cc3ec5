/*
 * Runs one game step: a fixed order of phases, each sending events to the instances of the objects
 * that handle them. BuildDispatchLists works out, for every event type and number, the ascending
 * list of objects with a handler, plus the object pairs that may collide; it then swaps the new
 * snapshot in. Every walk holds a shared pointer to the snapshot it began with, so an event that
 * rebuilds the lists does not disturb a walk already under way. Step saves previous positions,
 * then runs step moment 1, time lines, alarms, keyboard, joystick, mouse, step moment 0, motion,
 * area events, collisions, step moment 2, particles, removal of marked instances, drawing,
 * background scrolling and animation. Between phases it returns as soon as a room request is
 * pending. Hooks in g_hooks can replace or add host parts such as joystick reading, drawing and
 * the special keys' actions.
 */
#include "world/Step_Main.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>

#include "platform/Platform_Joystick.h"
#include "data/Data_Resource.h"
#include "data/Data_Settings.h"
#include "world/Event_Perform.h"
#include "world/Input_Functions.h"
#include "world/Input_Joystick.h"
#include "world/Input_State.h"
#include "world/Object_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/TimeLine_Main.h"
#include "world/World_Game.h"
#include "world/World_Data.h"

namespace {

constexpr int kTypes = 12;
// Count of event numbers per type, by the EV_ order; collision has no lists (pairs serve instead),
// and the trigger count comes from TriggerCount.
constexpr int32_t kRange[kTypes] = {1, 1, 13, 17, 0, 129, 129, 129, 1, 129, 129, 0};
// The lists and pairs as one snapshot. Game code may rebuild them from inside
// an event (object_event_add, object_set_parent) while a walk is going on over
// them: every walk holds the snapshot it started with.
struct RDispatch {
  std::array<std::vector<std::vector<int32_t>>, kTypes> lists;
  std::vector<std::pair<int32_t, int32_t>> pairs;
};
// Starts as an empty snapshot, so DispatchList answers with g_none before the first build.
std::shared_ptr<const RDispatch> g_dispatch = std::make_shared<const RDispatch>();
const std::vector<int32_t> g_none;
RStepHooks g_hooks;

enum { EV_CREATE, EV_DESTROY, EV_ALARM, EV_STEP, EV_COLLISION, EV_KEYBOARD, EV_MOUSE, EV_OTHER, EV_DRAW,
       EV_KEYPRESS, EV_KEYRELEASE, EV_TRIGGER };

bool HasDirectOrInherited(int32_t o, int32_t type, int32_t number) { return FindEvent(o, type, number) != nullptr; }

void DispatchWhere(int32_t type, int32_t number, bool (*test)(const CInstance&)) {
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  // Keeps the walked snapshot alive if an event swaps g_dispatch.
  std::shared_ptr<const void> hold = DispatchHold();
  const std::vector<int32_t>& list = DispatchList(type, number);
  for (int32_t o : list) {
    // The count is taken once per object, so instances added to the list during the walk are not
    // reached in it.
    int32_t n = room->Obj_Number(o);
    for (int32_t k = 0; k < n; ++k) {
      // A pending request stops dispatch at once, before any further instance gets the event.
      if (RequestPending()) return;
      CInstance* inst = room->Obj_Instance(o, k);
      if (inst && !inst->i_marked && (!test || test(*inst))) PerformInstanceEvent(inst, inst, type, number);
    }
  }
}

void Moment(int32_t m) {
  // Triggers for a moment are checked before that moment's step events.
  TriggerCheck(m);
  Dispatch(EV_STEP, m);
}

void Alarms() {
  CLiveRoom* room = CurrentRoom();
  std::shared_ptr<const void> hold = DispatchHold();
  for (int32_t a = 0; a < CInstance::kAlarms; ++a) {
    for (int32_t o : DispatchList(EV_ALARM, a)) {
      int32_t n = room->Obj_Number(o);
      for (int32_t k = 0; k < n; ++k) {
        CInstance* inst = room->Obj_Instance(o, k);
        // Negative timers are off. A timer at 1 drops to 0 and fires. On the next step, 0 is not
        // negative, so it drops to -1 without firing.
        if (!inst || inst->i_marked || inst->i_timer[a] < 0) continue;
        if (--inst->i_timer[a] == 0) PerformInstanceEvent(inst, inst, EV_ALARM, a);
      }
    }
  }
}

void KeyPhase(int32_t type, bool (CInputState::*held)(int) const) {
  const CInputState& in = InputState();
  bool any = false;
  // Keys 8 to 255 are scanned; only 8 to 128 get events of their own, but any held key counts for
  // number 1.
  for (int k = 8; k <= 255; ++k) {
    if ((in.*held)(k)) {
      any = true;
      if (k <= 128) Dispatch(type, k);
    }
  }
  // Number 1 when some key in the range is in this state, number 0 when none is.
  Dispatch(type, any ? 1 : 0);
}

void Keyboard() {
  KeyPhase(EV_KEYBOARD, &CInputState::KeyIsHeld);
  KeyPhase(EV_KEYPRESS, &CInputState::KeyIsPressed);
  KeyPhase(EV_KEYRELEASE, &CInputState::KeyIsReleased);
}

void Joystick() {
  for (int id = 1; id <= 2; ++id) {
    // The centre value is the default, so a hook that leaves x and y alone raises no axis events.
    int x = 32768, y = 32768;
    uint32_t buttons = 0;
    bool answered;
    if (g_hooks.h_joystick) {
      answered = g_hooks.h_joystick(id, x, y, buttons);
    } else {
      RJoyPosition pos;
      answered = JoystickReadAll(id, pos);
      x = static_cast<int>(pos.j_axis[0]);
      y = static_cast<int>(pos.j_axis[1]);
      buttons = pos.j_buttons;
    }
    if (!answered) continue;
    // Axes give base to base + 3 and button b gives base + 4 + b: joystick 1 uses 16 to 19 and 21
    // to 28, joystick 2 uses 31 to 34 and 36 to 43.
    int base = id == 1 ? 16 : 31;
    if (x < 20000) Dispatch(EV_MOUSE, base);
    if (x > 44000) Dispatch(EV_MOUSE, base + 1);
    if (y < 20000) Dispatch(EV_MOUSE, base + 2);
    if (y > 44000) Dispatch(EV_MOUSE, base + 3);
    for (int b = 1; b <= 8; ++b)
      if (buttons & (1u << (b - 1))) Dispatch(EV_MOUSE, base + 4 + b);
  }
}

bool UnderMouse(const CInstance& i) {
  const CInputState& in = InputState();
  return i.Collision_Point(true, in.in_mouseX, in.in_mouseY);
}
bool MouseEntered(const CInstance& i) {
  const CInputState& in = InputState();
  // True only on the step the point moves onto the instance: inside now, outside at the previous
  // mouse position.
  return i.Collision_Point(true, in.in_mouseX, in.in_mouseY) && !i.Collision_Point(true, in.in_mousePrevX, in.in_mousePrevY);
}
bool MouseLeft(const CInstance& i) {
  const CInputState& in = InputState();
  return !i.Collision_Point(true, in.in_mouseX, in.in_mouseY) && i.Collision_Point(true, in.in_mousePrevX, in.in_mousePrevY);
}

void Mouse() {
  // Runs first, so every test below reads this step's mouse state.
  InputStepMouse();
  const CInputState& in = InputState();
  bool anybutton = false;
  for (int b = 1; b <= 3; ++b) {
    // A held or pressed button gives number b - 1 to the instances under the mouse and 49 + b to
    // every handler.
    if (in.ButtonIsDown(b) || in.ButtonIsPressed(b)) {
      anybutton = true;
      DispatchWhere(EV_MOUSE, b - 1, UnderMouse);
      Dispatch(EV_MOUSE, 49 + b);
    }
  }
  // Number 3 goes to the instances under the mouse only when no button is down or pressed.
  if (!anybutton) DispatchWhere(EV_MOUSE, 3, UnderMouse);
  for (int b = 1; b <= 3; ++b) {
    if (!in.ButtonIsPressed(b)) continue;
    // Presses give 3 + b under the mouse, then 12 and 52 + b to all; releases below give 6 + b, 13
    // and 55 + b.
    DispatchWhere(EV_MOUSE, 3 + b, UnderMouse);
    Dispatch(EV_MOUSE, 12);
    Dispatch(EV_MOUSE, 52 + b);
  }
  for (int b = 1; b <= 3; ++b) {
    if (!in.ButtonIsReleased(b)) continue;
    DispatchWhere(EV_MOUSE, 6 + b, UnderMouse);
    Dispatch(EV_MOUSE, 13);
    Dispatch(EV_MOUSE, 55 + b);
  }
  DispatchWhere(EV_MOUSE, 10, MouseEntered);
  DispatchWhere(EV_MOUSE, 11, MouseLeft);
  if (in.in_wheelUp) Dispatch(EV_MOUSE, 60);
  if (in.in_wheelDown) Dispatch(EV_MOUSE, 61);
}

void Motion() {
  CLiveRoom* room = CurrentRoom();
  int32_t n = room->Number();
  // Bound by the count at the start and the live count, so instances created in path events are
  // not moved this step and removals cannot run past the end.
  for (int32_t k = 0; k < n && k < room->Number(); ++k) {
    CInstance* inst = room->r_instance[k];
    inst->Adapt_Speed();
    // Other event 8 goes to an instance when Adapt_Path returns true, before its speed moves it.
    if (inst->Adapt_Path()) PerformInstanceEvent(inst, inst, EV_OTHER, 8);
    inst->SetPosition(inst->i_x + inst->i_hspeed, inst->i_y + inst->i_vspeed);
  }
}

// The area test of outside (touch) and boundary (inside) events.
struct RArea {
  double l, t, r, b;
};
bool Outside(const CInstance& i, const RArea& a) {
  // With a box sprite: true when the box misses the area entirely. Without one, both tests use the
  // position alone.
  if (i.HasBoxSprite())
    return !(i.i_bbox.right >= a.l && i.i_bbox.left <= a.r && i.i_bbox.bottom >= a.t && i.i_bbox.top <= a.b);
  return !(a.l <= i.i_x && i.i_x <= a.r && a.t <= i.i_y && i.i_y <= a.b);
}
bool Crosses(const CInstance& i, const RArea& a) {
  // With a box sprite: true when any part of the box lies outside the area.
  if (i.HasBoxSprite())
    return !(i.i_bbox.left >= a.l && i.i_bbox.right <= a.r && i.i_bbox.top >= a.t && i.i_bbox.bottom <= a.b);
  return !(a.l <= i.i_x && i.i_x <= a.r && a.t <= i.i_y && i.i_y <= a.b);
}

void AreaEvent(int32_t number, const RArea& area, bool (*test)(const CInstance&, const RArea&)) {
  CLiveRoom* room = CurrentRoom();
  std::shared_ptr<const void> hold = DispatchHold();
  for (int32_t o : DispatchList(EV_OTHER, number)) {
    int32_t n = room->Obj_Number(o);
    for (int32_t k = 0; k < n; ++k) {
      if (RequestPending()) return;
      CInstance* inst = room->Obj_Instance(o, k);
      if (inst && !inst->i_marked && test(*inst, area)) PerformInstanceEvent(inst, inst, EV_OTHER, number);
    }
  }
}

void OutsideAndBoundary() {
  CLiveRoom* room = CurrentRoom();
  const CRoom& r = room->r_room;
  // Numbers 0 and 1 test against the whole room.
  RArea whole{0, 0, double(r.r_width), double(r.r_height)};
  AreaEvent(0, whole, Outside);
  AreaEvent(1, whole, Crosses);
  if (!r.r_enableviews) return;
  // Two passes, so every view's 40 + v event runs before any 50 + v event.
  for (int pass = 0; pass < 2; ++pass) {
    for (int v = 0; v < CRoom::kLayers; ++v) {
      const CView& view = room->r_room.r_view[v];
      if (!view.visible) continue;
      RArea a{double(view.xview), double(view.yview), double(view.xview + view.wview), double(view.yview + view.hview)};
      if (pass == 0) AreaEvent(40 + v, a, Outside);
      else AreaEvent(50 + v, a, Crosses);
    }
  }
}

void PutBack(CInstance& i) {
  // Back to the position and path position saved at the start of the step.
  i.SetPosition(i.i_xprevious, i.i_yprevious);
  i.Setpathposition(i.i_pathpositionprevious);
}

void CollideOnce(CInstance* i, CInstance* j) {
  bool solid = i->i_solid || j->i_solid;
  // A solid side puts both instances back before the events, so handlers see them apart.
  if (solid) {
    PutBack(*i);
    PutBack(*j);
  }
  PerformEvent(i, j, i->i_object_index, EV_COLLISION, j->i_object_index);
  PerformEvent(j, i, j->i_object_index, EV_COLLISION, i->i_object_index);
  // After the events, solid instances take their path and speed again; if they still touch, both
  // go back once more.
  if (solid) {
    i->Adapt_Path();
    j->Adapt_Path();
    i->SetPosition(i->i_x + i->i_hspeed, i->i_y + i->i_vspeed);
    j->SetPosition(j->i_x + j->i_hspeed, j->i_y + j->i_vspeed);
    if (i->Collision_Instance(*j, true)) {
      PutBack(*i);
      PutBack(*j);
    }
  }
}

// Boxes of the second object's instances, taken once per pair and again after any
// collision event (only events can move instances during this phase), so the
// inner loop reads a compact array. Kept between steps to avoid allocating.
std::vector<RBox> g_boxes;

void SnapshotBoxes(const CLiveRoom& room, int32_t b, int32_t nb) {
  g_boxes.resize(static_cast<size_t>(nb));
  for (int32_t m = 0; m < nb; ++m) {
    const CInstance* j = room.Obj_Instance(b, m);
    if (j && !j->i_marked) g_boxes[m] = j->i_bbox;
    else g_boxes[m] = RBox{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};  // overlaps nothing
  }
}

void Collisions() {
  CLiveRoom* room = CurrentRoom();
  std::shared_ptr<const RDispatch> hold = g_dispatch;
  // Each pair has a <= b, as BuildDispatchLists makes them.
  for (const auto& [a, b] : hold->pairs) {
    int32_t na = room->Obj_Number(a);
    int32_t nb = room->Obj_Number(b);
    if (na == 0 || nb == 0) continue;
    SnapshotBoxes(*room, b, nb);
    for (int32_t k = 0; k < na; ++k) {
      CInstance* i = room->Obj_Instance(a, k);
      if (!i || i->i_marked) continue;
      // With one object on both sides, m starts after k, so each two instances meet once and none
      // meets itself.
      for (int32_t m = a == b ? k + 1 : 0; m < nb; ++m) {
        const RBox& jb = g_boxes[m];
        const RBox& box = i->i_bbox;
        // Boxes are inclusive: box.right 10 and jb.left 11 give 11 >= 11, so that pair is skipped;
        // jb.left 10 overlaps.
        if (jb.left >= box.right + 1 || box.left >= jb.right + 1 || jb.top >= box.bottom + 1 ||
            box.top >= jb.bottom + 1)
          continue;
        CInstance* j = room->Obj_Instance(b, m);
        // The box test used the snapshot; the instance itself is fetched again for the precise
        // test.
        if (!j || j == i || j->i_marked || !i->Collision_Instance(*j, true)) continue;
        CollideOnce(i, j);
        // Events may have moved instances, so the boxes are taken again before the next test.
        SnapshotBoxes(*room, b, nb);
        // An instance marked by the events takes part in no further collisions in this pair.
        if (i->i_marked) break;
      }
    }
  }
}

void Animate() {
  CLiveRoom* room = CurrentRoom();
  int32_t n = room->Number();
  // Bound by both counts, as in Motion.
  for (int32_t k = 0; k < n && k < room->Number(); ++k) {
    CInstance* inst = room->r_instance[k];
    inst->i_imageindex += inst->i_imagespeed;
    int count = inst->Getimagenumber();
    // Count 4, index 3.6 and speed 0.5: 4.1 floors to 4, so the index becomes 0.1 and other event
    // 7 runs.
    if (std::floor(inst->i_imageindex) >= count) {
      inst->i_imageindex -= count;
      // Without a sprite this happens to every instance in every step.
      if (DispatchHas(EV_OTHER, 7, inst->i_object_index)) PerformInstanceEvent(inst, inst, EV_OTHER, 7);
    }
  }
}

bool SpecialKey(bool enabled, int key) {
  CInputState& in = InputState();
  if (!enabled || in.in_lastKey != key) return false;
  // The key is consumed, so one press acts once.
  in.in_lastKey = 0;
  return true;
}

void SpecialKeys() {
  const RGameSettings* s = WorldGame() ? &WorldGame()->g_settings : nullptr;
  if (!s) return;
  // The else-if chain acts on at most one special key per step.
  if (SpecialKey(s->KeyHelp, 112)) {
    if (g_hooks.h_show_info) g_hooks.h_show_info();
    ClearInput();
  } else if (SpecialKey(s->KeyEscape, 27)) {
    // The end request is seen by the next RequestPending check in Step.
    RunState().room_request = REQUEST_END;
  } else if (SpecialKey(s->KeyFullscreen, 115)) {
    if (g_hooks.h_toggle_fullscreen) g_hooks.h_toggle_fullscreen();
  } else if (SpecialKey(s->KeySaveLoad, 116)) {
    if (g_hooks.h_save) g_hooks.h_save();
  } else if (SpecialKey(s->KeySaveLoad, 117)) {
    if (g_hooks.h_load) g_hooks.h_load();
  } else if (SpecialKey(s->KeyScreenshot, 120)) {
    if (g_hooks.h_screenshot) g_hooks.h_screenshot();
  }
}

// Without a hook the application counts as active.
bool AppActive() { return g_hooks.h_app_active ? g_hooks.h_app_active() : true; }

}  // namespace

RStepHooks& StepHooks() { return g_hooks; }

const std::vector<int32_t>& DispatchList(int32_t type, int32_t number) {
  const auto& lists = g_dispatch->lists;
  // Types or numbers outside the snapshot give the empty list.
  if (type < 0 || type >= kTypes || number < 0 || number >= static_cast<int32_t>(lists[type].size())) return g_none;
  return lists[type][number];
}

bool DispatchHas(int32_t type, int32_t number, int32_t object) {
  const std::vector<int32_t>& list = DispatchList(type, number);
  // The lists hold objects in ascending order, as BuildDispatchLists adds them, which
  // binary_search needs.
  return std::binary_search(list.begin(), list.end(), object);
}

const std::vector<std::pair<int32_t, int32_t>>& CollisionPairs() { return g_dispatch->pairs; }

std::shared_ptr<const void> DispatchHold() { return g_dispatch; }

void BuildDispatchLists() {
  // Built apart and only swapped in at the end, so a walk in progress keeps its old snapshot
  // whole.
  auto made = std::make_shared<RDispatch>();
  auto& lists = made->lists;
  auto& pairs = made->pairs;
  int32_t objects = ObjectCount();
  for (int type = 0; type < kTypes; ++type) {
    int32_t range = type == EV_TRIGGER ? TriggerCount() : kRange[type];
    lists[type].assign(static_cast<size_t>(range), {});
    for (int32_t number = 0; number < range; ++number)
      for (int32_t o = 0; o < objects; ++o)
        if (HasDirectOrInherited(o, type, number)) lists[type][number].push_back(o);
  }
  pairs.clear();
  // Only objects with some collision event (own or inherited) can start a pair.
  std::vector<bool> collides(static_cast<size_t>(objects));
  // Objects with no collision event of their own or inherited cannot start a pair.
  for (int32_t o = 0; o < objects; ++o) collides[o] = ObjectGet(o) && HasEventRecursive(o, EV_COLLISION);
  for (int32_t a = 0; a < objects; ++a) {
    if (!ObjectGet(a)) continue;
    // b starts at a, so each unordered pair is looked at once, a pair of an object with itself
    // included; a pair is kept when either side has an event for the other.
    for (int32_t b = a; b < objects; ++b) {
      if (!ObjectGet(b)) continue;
      if ((collides[a] && FindEvent(a, EV_COLLISION, b)) || (collides[b] && FindEvent(b, EV_COLLISION, a)))
        pairs.emplace_back(a, b);
    }
  }
  // The old snapshot is freed once the last walk holding it lets go.
  g_dispatch = std::move(made);
}

void Dispatch(int32_t type, int32_t number) { DispatchWhere(type, number, nullptr); }

void DrawEventsInDepthOrder() {
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  // Views follow their targets only when views are enabled, before the instances are sorted for
  // drawing.
  if (room->r_room.r_enableviews) room->FollowViews();
  room->SortInstances();
  int32_t n = room->Number();
  // Draw events go in list order after SortInstances, bound by both counts.
  for (int32_t k = 0; k < n && k < room->Number(); ++k) {
    CInstance* inst = room->r_instance[k];
    if (inst->i_visible && !inst->i_marked) PerformInstanceEvent(inst, inst, EV_DRAW, 0);
  }
}

void Step() {
  // Nothing of the game runs between steps: what it changed away can go now.
  RetiredRelease();
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  const RGameSettings* s = WorldGame() ? &WorldGame()->g_settings : nullptr;
  // The skip hook is asked before the focus freeze, and both come before the special keys.
  if (g_hooks.h_skip_step && g_hooks.h_skip_step()) return;
  if (s && s->FreezeOnFocusLoss && !AppActive()) return;
  SpecialKeys();
  // The load key replaces every live room, this one included.
  room = CurrentRoom();
  if (!room) return;
  InputStepFocus();
  // These saved values are what PutBack restores during collisions.
  for (CInstance* inst : room->r_instance) {
    inst->i_xprevious = inst->i_x;
    inst->i_yprevious = inst->i_y;
    inst->Setpathpositionprevious(inst->i_pathposition);
  }
  Moment(1);
  if (RequestPending()) return;
  TimeLineAdvance();
  if (RequestPending()) return;
  Alarms();
  if (RequestPending()) return;
  Keyboard();
  if (RequestPending()) return;
  Joystick();
  if (RequestPending()) return;
  Mouse();
  if (RequestPending()) return;
  Moment(0);
  if (RequestPending()) return;
  // Motion has no check of its own; AreaEvent checks for requests as it walks.
  Motion();
  OutsideAndBoundary();
  if (RequestPending()) return;
  Collisions();
  if (RequestPending()) return;
  Moment(2);
  if (RequestPending()) return;
  if (g_hooks.h_particles) g_hooks.h_particles();
  // Marked instances leave the room only here, after step moment 2 and particles and before
  // drawing; earlier phases skip them.
  room->RemoveMarked();
  if (RunState().automatic_draw) {
    if (g_hooks.h_draw_room) g_hooks.h_draw_room();
    else DrawEventsInDepthOrder();
  }
  room->ScrollBackground();
  // Animation runs after drawing, so this step's frame shows the image index before it advances.
  Animate();
  ++RunState().step_counter;
  if (g_hooks.h_debug_update) g_hooks.h_debug_update();
  // Pressed and released states are cleared last, so every phase of this step saw them.
  ClearPressed();
}
