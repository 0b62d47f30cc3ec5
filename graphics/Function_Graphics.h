#pragma once
// The drawing function library beside the display functions: saving the
// screen, pixels, colours, sprites, backgrounds, paths, tiles and surfaces.

// What these functions need from the game world; the world installs them,
// and until then the defaults below apply.
struct RDrawWorldHooks {
  int (*h_view_current)() = nullptr;                   // the view being drawn; 0 when absent
  void (*h_room_size)(int& w, int& h) = nullptr;       // the current room; the draw size when absent
};
RDrawWorldHooks& DrawWorldHooks();

// Registers them all, in a fixed order.
void RegisterGraphicsFunctions();
