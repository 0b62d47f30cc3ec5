// Tiles of a live room and the views that follow instances.
#include <algorithm>
#include <cstdlib>

#include "world/Room_Main.h"
#include "world/World_Game.h"

namespace {
// The right and bottom edges are left out: a tile at x 10, width 16, xscale 1 covers 10 <= x < 26,
// so x 26 misses.
bool InsideHalfOpen(const RTile& t, double x, double y) {
  return x >= t.x && x < t.x + t.w * t.xscale && y >= t.y && y < t.y + t.h * t.yscale;
}
// Edges included: the same tile also hits at x 26. Only DeleteTilesAt uses this test.
bool InsideClosed(const RTile& t, double x, double y) {
  return x >= t.x && x <= t.x + t.w * t.xscale && y >= t.y && y <= t.y + t.h * t.yscale;
}
template <class F>
void EraseTiles(std::vector<RTile>& tiles, F remove) {
  // Erase-remove keeps the survivors in their order, so a depth-sorted list stays sorted.
  tiles.erase(std::remove_if(tiles.begin(), tiles.end(), remove), tiles.end());
}
}  // namespace

int32_t CLiveRoom::AddTile(const RTile& tile) {
  r_room.r_tile.push_back(tile);
  // The new id comes from the shared counter and replaces any id the given tile carried.
  r_room.r_tile.back().id = ++LastTileId();
  r_lasttile = static_cast<int32_t>(r_room.r_tile.size()) - 1;
  return r_lasttile;
}

int32_t CLiveRoom::FindTile(int32_t id) {
  const std::vector<RTile>& t = r_room.r_tile;
  // The remembered index is trusted only while it is in range and still holds that id, since
  // deletions and SortTiles move tiles.
  if (r_lasttile >= 0 && r_lasttile < static_cast<int32_t>(t.size()) && t[r_lasttile].id == id) return r_lasttile;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i].id == id) return r_lasttile = static_cast<int32_t>(i);
  return -1;
}

void CLiveRoom::DeleteTile(int32_t index) {
  // An index out of range deletes nothing.
  if (index >= 0 && index < static_cast<int32_t>(r_room.r_tile.size())) r_room.r_tile.erase(r_room.r_tile.begin() + index);
}

int32_t CLiveRoom::FindTileAt(double x, double y, bool foreground) {
  const std::vector<RTile>& t = r_room.r_tile;
  for (size_t i = 0; i < t.size(); ++i)
    if (InsideHalfOpen(t[i], x, y) && (foreground ? t[i].depth < 0 : t[i].depth >= 0))
      return r_lasttile = static_cast<int32_t>(i);
  return -1;
}

void CLiveRoom::DeleteTilesAt(double x, double y, bool foreground) {
  EraseTiles(r_room.r_tile, [&](const RTile& t) {
    // Here foreground means depth 0 or below, so depth-0 tiles go for either value of foreground.
    return InsideClosed(t, x, y) && (foreground ? t.depth <= 0 : t.depth >= 0);
  });
}

void CLiveRoom::HideTilesDepth(double d) {
  for (RTile& t : r_room.r_tile)
    if (t.depth == d) t.visible = false;
}
void CLiveRoom::ShowTilesDepth(double d) {
  for (RTile& t : r_room.r_tile)
    if (t.depth == d) t.visible = true;
}
void CLiveRoom::DeleteTilesDepth(double d) {
  EraseTiles(r_room.r_tile, [&](const RTile& t) { return t.depth == d; });
}
void CLiveRoom::ShiftTilesDepth(double d, double dx, double dy) {
  for (RTile& t : r_room.r_tile)
    if (t.depth == d) {
      t.x += dx;
      t.y += dy;
    }
}
int32_t CLiveRoom::FindTileAtDepth(double d, double x, double y) {
  const std::vector<RTile>& t = r_room.r_tile;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i].depth == d && InsideHalfOpen(t[i], x, y)) return r_lasttile = static_cast<int32_t>(i);
  return -1;
}
void CLiveRoom::DeleteTilesAtDepth(double d, double x, double y) {
  EraseTiles(r_room.r_tile, [&](const RTile& t) { return t.depth == d && InsideHalfOpen(t, x, y); });
}
void CLiveRoom::ChangeTilesDepth(double from, double to) {
  for (RTile& t : r_room.r_tile)
    if (t.depth == from) t.depth = to;
}
void CLiveRoom::SortTiles() {
  auto deeper = [](const RTile& a, const RTile& b) { return a.depth > b.depth; };
  // Already ordered lists are left alone; stable_sort keeps tiles of equal depth in their existing
  // order, largest depth first.
  if (!std::is_sorted(r_room.r_tile.begin(), r_room.r_tile.end(), deeper))
    std::stable_sort(r_room.r_tile.begin(), r_room.r_tile.end(), deeper);
}

namespace {
// One axis of view following: the new view start.
int Follow(int pos, int border, int start, int size, int roomsize, int speed) {
  // Example: pos 300, border 32, start 0, size 320: 332 passes the view end 320, so next is 300 +
  // 32 - 320 = 12; with speed 5 the view moves only to 5.
  int next;
  if (2 * border < size) {
    if (pos - border < start) next = pos - border;
    else if (start + size < pos + border) next = pos + border - size;
    else next = start;
  } else {
    // Borders that cover half the view or more centre the view on the position.
    next = pos - size / 2;
  }
  if (next < 0) next = 0;
  // Applied after the zero clamp, so the room's far edge is the last limit.
  if (next + size > roomsize) next = roomsize - size;
  // A negative speed means no limit on the move per step.
  if (speed >= 0 && std::abs(next - start) > speed) next = next < start ? start - speed : start + speed;
  return next;
}
}  // namespace

void CLiveRoom::FollowViews() {
  for (CView& v : r_room.r_view) {
    if (!v.visible) continue;
    CInstance* target = nullptr;
    // Indices of 100000 and up are taken as instance ids, smaller ones as object indices.
    if (v.index >= 100000) {
      for (CInstance* i : r_instance)
        if (i->i_id == v.index && !i->i_marked) {
          target = i;
          break;
        }
    } else if (ObjectGet(v.index)) {
      // The first unmarked instance of the object or its descendants is followed.
      for (int32_t k = 0; k < Obj_Number_Recursive(v.index) && !target; ++k)
        if (!Obj_Instance_Recursive(v.index, k)->i_marked) target = Obj_Instance_Recursive(v.index, k);
    }
    if (!target) continue;
    // Each axis moves on its own, with the rounded position, its border and its speed.
    v.xview = Follow(RoundEven(target->i_x), v.hborder, v.xview, v.wview, r_room.r_width, v.hspeed);
    v.yview = Follow(RoundEven(target->i_y), v.vborder, v.yview, v.hview, r_room.r_height, v.vspeed);
  }
}
