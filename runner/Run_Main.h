#pragma once
// The main loop: one step per frame at the room's speed, requests carried out
// between steps, game start and end, and leaving and entering rooms.
#include <cstdint>

void RunGame();
void StopGame();
void PauseGame();
void StepOnce();

void GameStart();
void GameEnd();

// What the loop leaves to others; absent hooks are skipped.
struct RRunHooks {
  void (*h_end_frame)() = nullptr;    // present the frame
  void (*h_begin_frame)() = nullptr;
  void (*h_display_reset)() = nullptr;
  void (*h_room_region)() = nullptr;  // size the region for the room being entered
  void (*h_show_window)() = nullptr;
  void (*h_load_game)(const char16_t* file) = nullptr;  // saved games
  bool (*h_library_init)() = nullptr;  // extension packages; false stops the game start
  void (*h_library_final)() = nullptr;
  void (*h_clear_particles)() = nullptr;
  void (*h_set_cursor)(bool visible) = nullptr;
  // After each frame and its request, before the next input is fetched;
  // `ending` when the game ends with this frame. False ends the game (a replay
  // that is over or went wrong).
  bool (*h_frame_done)(bool ending) = nullptr;
  void (*h_run_start)() = nullptr;  // the loop starts a game (after its preparation)
  void (*h_close)() = nullptr;  // replaces CloseButton as the window's close handler
  bool skip_wait = false;       // frames follow each other at once (a fast replay)
};
RRunHooks& RunHooks();

// The close button of the game window.
void CloseButton();
