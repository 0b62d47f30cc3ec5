/*
 * Draws the current room into one frame. DrawRoom refreshes the view-port table and sorts
 * instances and tiles. For each visible view it sets the device viewport and projection and calls
 * DrawRegion with the part of the room that view shows; when views are off it does this once for
 * the whole room. DrawRegion clears, draws the background layers, merges tiles, instances and
 * particle hooks by depth, then draws the foreground layers and the cursor sprite.
 */
#include "graphics/Graphics_Room.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "graphics/Background_Main.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Display.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Functions.h"
#include "graphics/Graphics_Util.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Sprite_Main.h"
#include "world/Event_Perform.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"

namespace {

// The draw event's number: an object with a handler for it draws itself instead of getting the
// default sprite drawing.
constexpr int EV_DRAW = 8;
// White, 0xFFFFFF; with alpha 1 it marks an instance whose blend needs no tinting, so the plain
// sprite draw can be used.
constexpr int C_WHITE = 16777215;
// Depths that 3D mode gives the layers drawn outside the depth merge.
constexpr double kBackgroundDepth = 12000, kForegroundDepth = -12000, kCursorDepth = -13000;
// Merged depths are clamped to this, so in 3D mode no tile, instance or particle lands at or
// behind the background layers at 12000.
constexpr double kMergeDepthLimit = 11000;

RParticleDrawHooks g_particles;
int g_portW = 0, g_portH = 0;

std::u16string Decimal(int64_t v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// An image index as the sprite takes it: the floor, kept within int.
int ImageIndex(double index) {
  double f = std::floor(index);
  // NaN fails f == f and gives image 0, and infinities clamp to the int ends. Example: -0.5 floors
  // to -1, and 1e20 becomes INT_MAX.
  if (!(f == f)) return 0;
  return static_cast<int>(std::clamp(f, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Draws each visible layer whose foreground flag matches, tiled as the layer asks but only over
// the region's rectangle; an index with no background is skipped.
void DrawLayers(const CLiveRoom& room, const RRoomRect& rect, bool foregrounds) {
  for (const CBack& b : room.r_room.r_background) {
    if (!b.visible || b.foreground != foregrounds) continue;
    CBackground* back = Backgrounds().Get(b.index);
    if (!back) continue;
    back->DrawTiled(b.x, b.y, b.xscale, b.yscale, b.htiled, b.vtiled, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, b.blend, b.alpha);
  }
}

void DrawTile(const RTile& t, const RRoomRect& rect) {
  SetCurrentDepth(std::min(t.depth, kMergeDepthLimit));
  // A negative scale puts the far corner on the other side. Example: x 100, w 32, xscale -1 give
  // x2 68, so left is 68 and right is 100.
  double x2 = t.x + t.w * t.xscale, y2 = t.y + t.h * t.yscale;
  double left = std::min(t.x, x2), right = std::max(t.x, x2);
  double top = std::min(t.y, y2), bottom = std::max(t.y, y2);
  // Touching the shown rectangle counts as inside.
  if (rect.right < left || rect.bottom < top || rect.left > right || rect.top > bottom) return;
  CBackground* back = Backgrounds().Get(t.index);
  if (!back) return;
  back->DrawPart(t.xo, t.yo, t.w, t.h, t.x, t.y, t.xscale, t.yscale, t.blend, t.alpha);
}

void DrawInstance(CInstance* inst) {
  SetCurrentDepth(std::min(inst->i_depth, kMergeDepthLimit));
  if (DispatchHas(EV_DRAW, 0, inst->i_object_index)) {
    PerformInstanceEvent(inst, inst, EV_DRAW, 0);
    return;
  }
  CSprite* sprite = Sprites().Get(inst->i_spriteindex);
  if (!sprite) return;
  int image = ImageIndex(inst->i_imageindex);
  // Untransformed, untinted, fully opaque instances use DrawSimple; any scale, angle, blend or
  // alpha takes the general Draw.
  if (inst->i_imagescalex == 1 && inst->i_imagescaley == 1 && inst->i_imageangle == 0 &&
      inst->i_imageblend == C_WHITE && inst->i_imagealpha == 1)
    sprite->DrawSimple(image, inst->i_x, inst->i_y);
  else
    sprite->Draw(image, inst->i_x, inst->i_y, inst->i_imagescalex, inst->i_imagescaley, inst->i_imageangle,
                 inst->i_imageblend, inst->i_imagealpha);
}

double ParticleTop() { return g_particles.h_top_depth ? g_particles.h_top_depth() : kNoParticleDepth; }

// The next particle depth below `depth`; a hook that does not go down ends
// the particles so the merge always finishes.
double ParticleNext(double depth) {
  // Example: with top depth 50, a hook that returns 50 again yields kNoParticleDepth, and no more
  // particles are drawn.
  double next = g_particles.h_next_depth ? g_particles.h_next_depth(depth) : kNoParticleDepth;
  return next < depth ? next : kNoParticleDepth;
}

// Tiles, instances and particle systems by non-increasing depth. At equal
// depth particles come first, then instances, then tiles. Draw events may add
// or deactivate instances, so the list is read afresh at every turn.
void DrawMerged(CLiveRoom& room, const RRoomRect& rect) {
  size_t i = 0, j = 0;
  double p = ParticleTop();
  for (;;) {
    const std::vector<CInstance*>& insts = room.r_instance;
    const std::vector<RTile>& tiles = room.r_room.r_tile;
    bool hasInst = i < insts.size(), hasTile = j < tiles.size();
    bool hasParticles = p > kNoParticleDepth;
    if (!hasInst && !hasTile && !hasParticles) break;
    // Instances with i_marked set or not visible, and tiles not visible, are passed over before
    // any depth comparison, so they never hold back the other lists.
    if (hasInst && (insts[i]->i_marked || !insts[i]->i_visible)) {
      ++i;
      continue;
    }
    if (hasTile && !tiles[j].visible) {
      ++j;
      continue;
    }
    // The >= on both sides makes particles win ties with instances and tiles.
    if (hasParticles && (!hasInst || p >= insts[i]->i_depth) && (!hasTile || p >= tiles[j].depth)) {
      SetCurrentDepth(std::min(p, kMergeDepthLimit));
      if (g_particles.h_draw_at_depth) g_particles.h_draw_at_depth(p);
      p = ParticleNext(p);
    } else if (!hasInst || (hasTile && tiles[j].depth > insts[i]->i_depth)) {
      DrawTile(tiles[j++], rect);
    } else {
      DrawInstance(insts[i++]);
    }
  }
}

void DrawCursorSprite() {
  CSprite* cursor = Sprites().Get(RunState().cursor_sprite);
  if (!cursor) return;
  SetCurrentDepth(kCursorDepth);
  double x, y;
  GameWindow().ViewsMouse(x, y);
  int image = static_cast<int>(RunState().step_counter % INT_MAX);
  cursor->Draw(image, x, y, 1, 1, 0, C_WHITE, 1);
}

RRoomRect ViewRect(const CView& v) {
  // Views turned by less than 0.01 show exactly their own rectangle. Example of a turned view:
  // xview 0, yview 0, wview 200, hview 100 give left -50, top -100, right 250, bottom 200.
  if (std::fabs(v.angle) < 0.01) return {double(v.xview), double(v.yview), double(v.xview + v.wview),
                                         double(v.yview + v.hview)};
  // A turned view shows more of the room than its own rectangle.
  return {double(v.xview - v.hview / 2), double(v.yview - v.wview / 2), double(v.xview + v.wview + v.hview / 2),
          double(v.yview + v.hview + v.wview / 2)};
}

void UpdateCaption() {
  std::u16string caption = RoomWindowCaption();
  if (GameWindow().Caption() != caption) GameWindow().SetCaption(caption);
}

}  // namespace

RParticleDrawHooks& ParticleDrawHooks() { return g_particles; }

void RoomDrawPortSize(int& w, int& h) {
  w = g_portW;
  h = g_portH;
}

void DrawRegion(const RRoomRect& rect) {
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  // In 3D mode every region starts with a fresh depth buffer, so an earlier view's depths cannot
  // hide this one's drawing.
  if (Device().Mode3D()) Device().ClearDepth();
  if (room->r_room.r_showcolor) Device().Clear(DeviceColour(room->r_room.r_color, 1.0), false);
  SetCurrentDepth(kBackgroundDepth);
  DrawLayers(*room, rect, false);
  DrawMerged(*room, rect);
  SetCurrentDepth(kForegroundDepth);
  DrawLayers(*room, rect, true);
  DrawCursorSprite();
}

void UpdateViews() {
  CLiveRoom* room = CurrentRoom();
  CGraphicsWindow& window = GameWindow();
  // Without a room, or with views off, every port is cleared so no stale view stays in the table.
  if (!room || !room->r_room.r_enableviews) {
    for (int k = 0; k < CRoom::kLayers; ++k) window.ClearViewPort(k);
    return;
  }
  room->FollowViews();
  for (int k = 0; k < CRoom::kLayers; ++k) {
    const CView& v = room->r_room.r_view[k];
    window.ClearViewPort(k);
    if (!v.visible) continue;
    RViewPort port;
    port.xview = v.xview;
    port.yview = v.yview;
    port.wview = v.wview;
    port.hview = v.hview;
    port.xport = v.xport;
    port.yport = v.yport;
    port.wport = v.wport;
    port.hport = v.hport;
    port.angle = v.angle;
    window.RegisterViewPort(k, port);
  }
}

void DrawRoom() {
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  RRunState& s = RunState();
  UpdateViews();
  room->SortInstances();
  room->SortTiles();
  const CRoom& r = room->r_room;
  if (r.r_enableviews) {
    // With views on, the whole back buffer first takes the window colour, since the ports may not
    // cover all of it.
    Device().Clear(DeviceColour(GameWindow().Colour(), 1.0), false);
    for (int k = 0; k < CRoom::kLayers; ++k) {
      // Read afresh: a draw event of an earlier view may change the views.
      const CView v = room->r_room.r_view[k];
      if (!v.visible) continue;
      s.view_current = k;
      g_portW = v.wport;
      g_portH = v.hport;
      Device().SetViewport(v.xport, v.yport, v.wport, v.hport);
      Device().SetProjection(v.xview, v.yview, v.wview, v.hview, v.angle);
      DrawRegion(ViewRect(v));
    }
    // After the views, the viewport and projection cover the whole window region again for any
    // later drawing.
    int w = GameWindow().RegionWidth(), h = GameWindow().RegionHeight();
    Device().SetViewport(0, 0, w, h);
    Device().SetProjection(0, 0, w, h, 0);
  } else {
    s.view_current = 0;
    g_portW = r.r_width;
    g_portH = r.r_height;
    Device().SetViewport(0, 0, r.r_width, r.r_height);
    Device().SetProjection(0, 0, r.r_width, r.r_height, 0);
    DrawRegion({0, 0, double(r.r_width), double(r.r_height)});
  }
  UpdateCaption();
  s.view_current = 0;
}

std::u16string RoomWindowCaption() {
  const RRunState& s = RunState();
  std::u16string caption = s.room ? s.room->r_room.r_caption : std::u16string();
  // The score shows once it is assigned, or whenever it is positive before that; lives and health
  // show whenever enabled, with health rounded to an integer.
  if (s.show_score && (s.show_score_assigned || s.score > 0)) caption += u" " + s.caption_score + Decimal(s.score);
  if (s.show_lives) caption += u" " + s.caption_lives + Decimal(s.lives);
  if (s.show_health) caption += u" " + s.caption_health + Decimal(RoundInt(s.health));
  return caption;
}

void AdaptRegionToRoom() {
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  const CRoom& r = room->r_room;
  // Example: visible views with ports (0,0,320,240) and (320,0,320,240) give 640 x 240; with no
  // visible view the size stays 8 x 8.
  int w = r.r_width, h = r.r_height;
  if (r.r_enableviews) {
    w = h = 8;
    for (const CView& v : r.r_view) {
      if (!v.visible) continue;
      w = std::max(w, v.xport + v.wport);
      h = std::max(h, v.yport + v.hport);
    }
  }
  w = std::min(w, DisplayWidth());
  h = std::min(h, DisplayHeight());
  CGraphicsWindow& window = GameWindow();
  // The region is resized, and the window set to its default, only when the size changes.
  if (w != window.RegionWidth() || h != window.RegionHeight()) {
    window.SetRegionSize(w, h, true);
    window.Default();
  }
  // Also when only the draw area is off (the device starts at 640 x 480).
  Device().SetDrawSize(w, h);
}

void RoomDrawInstall() {
  StepHooks().h_draw_room = DrawRoom;
  SetRoomDrawHandler(DrawRoom);
}
