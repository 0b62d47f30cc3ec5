#pragma once
// One step of the current room, and the dispatch lists (objects that react to
// each event) and collision pairs it walks, built at every game start.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

void BuildDispatchLists();
// Ascending object indices whose objects have the event, directly or inherited;
// empty outside the ranges that have lists.
const std::vector<int32_t>& DispatchList(int32_t type, int32_t number);
// Whether the object is in the list of (type, number): the lists follow every
// change of the objects' events, so this answers like a lookup of the event
// through the parents, without walking them.
bool DispatchHas(int32_t type, int32_t number, int32_t object);
const std::vector<std::pair<int32_t, int32_t>>& CollisionPairs();
// Keeps the current lists and pairs alive, as DispatchList and CollisionPairs
// give them, for as long as it is held: a walk over them that runs events
// holds it, since game code may rebuild them meanwhile.
std::shared_ptr<const void> DispatchHold();
// Runs (type, number) for every unmarked instance of every object in its list.
void Dispatch(int32_t type, int32_t number);

void Step();

// What the step leaves to others; absent hooks are skipped.
struct RStepHooks {
  bool (*h_skip_step)() = nullptr;       // game information or a splash screen is showing
  bool (*h_app_active)() = nullptr;      // null: always active
  void (*h_draw_room)() = nullptr;       // room drawing; it runs the draw events itself
  void (*h_particles)() = nullptr;
  void (*h_debug_update)() = nullptr;
  void (*h_show_info)() = nullptr;       // F1
  void (*h_toggle_fullscreen)() = nullptr;  // F4
  void (*h_save)() = nullptr;            // F5
  void (*h_load)() = nullptr;            // F6
  void (*h_screenshot)() = nullptr;      // F9
  bool (*h_joystick)(int id, int& x, int& y, uint32_t& buttons) = nullptr;  // null: read the platform
};
RStepHooks& StepHooks();
// Without graphics, drawing moves the views and runs the draw events of visible
// instances in depth order.
void DrawEventsInDepthOrder();
