#pragma once
// Drawing the current room into one frame. The views follow their instances;
// then, for every visible view (or once for the whole room when views are
// off), into that view's port with its projection and angle: the room colour,
// the background layers, tiles, instances and particles merged by depth, the
// foreground layers and the cursor sprite. Also the region size of a room and
// the window caption with score, lives and health.
//
// The frame is not presented here; whoever asked for the drawing presents it.
#include <string>

// The part of the room one region shows: left, top, right, bottom.
struct RRoomRect {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// Particle systems take part in the depth merge through these; absent, there
// are none. A depth at or below kNoParticleDepth means "no more particles".
inline constexpr double kNoParticleDepth = -1000000000.0;
struct RParticleDrawHooks {
  double (*h_top_depth)() = nullptr;
  double (*h_next_depth)(double depth) = nullptr;
  void (*h_draw_at_depth)(double depth) = nullptr;
};
RParticleDrawHooks& ParticleDrawHooks();

void DrawRoom();
void DrawRegion(const RRoomRect& rect);
// Views follow their instances, and the view-port table (for the mouse)
// gets the views as they will be drawn.
void UpdateViews();
// At room start: the region becomes the room's size, or the extent of its
// visible views' ports, at most the desktop.
void AdaptRegionToRoom();
// The caption for the current room: its own, then score, lives and health as
// the game asks.
std::u16string RoomWindowCaption();
// Size of the port being drawn (the room's size when views are off).
void RoomDrawPortSize(int& w, int& h);

// Makes this the room drawing of the step and of screen_redraw (the
// transitions draw through the step's).
void RoomDrawInstall();
