#pragma once
// Room transitions: the last picture of the old room and the first of the new
// one are kept in two surfaces, and a built-in or script-made animation is
// played between them when the new room has been drawn.
//
// The room switch calls, in this order:
//   TransitionPrepare(transition kind)  when leaving the room, before the
//                                       room end events;
//   ... room end, room start, the new room's first drawing (all of it lands
//       on the new picture) ...
//   TransitionShow()                    in place of presenting that frame;
//                                       without a transition it only presents.
#include <string>

// What preparing needs from the runner: drawing the room while a room change
// is pending (the room request is cleared for the duration so that draw
// events run). Absent hooks are skipped.
struct RTransitionHooks {
  void (*h_draw_room)() = nullptr;
  int (*h_get_room_request)() = nullptr;
  void (*h_set_room_request)(int request) = nullptr;
};
RTransitionHooks& TransitionHooks();

constexpr int TRANSITION_BUILTIN_LAST = 21;

void TransitionPrepare(int kind);
void TransitionShow();
// For a switch whose first frame is not presented (another request came, or
// drawing is left to the game): the prepared transition is dropped, so that
// drawing reaches the screen again.
void TransitionDrop();
// Runs the frame of a kind for the fraction f (0 to 1) onto the current
// target, from the surfaces oldPicture and newPicture of w x h pixels.
void TransitionDrawFrame(int kind, int oldPicture, int newPicture, int w, int h, double f);
// True when a function of that name exists (it is stored for kinds 1 to
// 999999 only).
bool TransitionDefine(int kind, const std::u16string& name);
bool TransitionExists(int kind);
// Number of steps; values below 1 store 1.
int TransitionSteps();
void TransitionSetSteps(int steps);
// The kind captured by the last preparation; -1 after a failed one.
int TransitionActiveKind();
// Back to the start state: no pictures, no defined kinds, 80 steps.
void TransitionReset();

// transition_define, transition_exists and the variable transition_steps.
void RegisterTransitionFunctions();
