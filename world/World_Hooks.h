#pragma once
// What the world needs from the layers above it. Graphics installs these
// when the part they reach first exists: the sprite hooks with the sprite
// table, the window hooks with the window, the drawing hook with the drawing
// functions. An empty hook answers as if that part were absent: no sprites,
// messages only pumped, the mouse at (0, 0), nothing drawn.
#include <cstdint>
#include <vector>

#include "data/BM32_Rect.h"
#include "world/Sprite_Mask.h"

class CPath;

// What collisions and animation need of a sprite: its images' count, origin,
// box and masks. The sprite class of graphics is one of these.
class CSpriteShape {
 public:
  int i_numb = 0;  // number of images
  int i_xorig = 0, i_yorig = 0;
  RRect i_bbox;  // union of the masks' boxes, in image pixels
  std::vector<TMask> i_mask;  // one per image with i_sepmasks, else one; none without images
  bool i_sepmasks = false;
};

struct RWorldHooks {
  // The sprite with that index, or null.
  const CSpriteShape* (*h_sprite)(int32_t index) = nullptr;
  // The size of a sprite's first image (1 x 1 without images).
  void (*h_sprite_size)(const CSpriteShape& sprite, int& width, int& height) = nullptr;
  // Whether a background with that index exists (installed with the background table).
  bool (*h_background_exists)(int32_t index) = nullptr;
  // Processes the window's pending messages and repaints it if needed (waits
  // for a key or a button).
  void (*h_process_messages)() = nullptr;
  // The mouse in room coordinates, through the views.
  void (*h_views_mouse)(double& x, double& y) = nullptr;
  // Draws a path as line strips in the current colour.
  void (*h_draw_path)(const CPath& path, double x, double y, bool absolute) = nullptr;
};
inline RWorldHooks g_world_hooks;
inline RWorldHooks& WorldHooks() { return g_world_hooks; }
