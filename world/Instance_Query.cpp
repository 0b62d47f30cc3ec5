/*
 * Answers instance searches over the current room. Each query turns its obj argument into an
 * RChoice through ChooseInstances, then walks the chosen instances with ScanChosen, or with
 * FirstChosenNear when the test can only pass near a known box area. The place tests move self to
 * the tried spot, search, and put it back. Nearest, furthest, find and distance queries scan in
 * list order and skip marked instances. With no current room, every query returns null or its
 * default value.
 */
#include "world/Instance_Query.h"

#include <algorithm>
#include <cmath>

namespace {
// Values at or above this are instance ids; smaller non-negative values are object indices.
constexpr int32_t kFirstId = 100000;
constexpr double kFarBound = 1e15;  // beyond this a real is no usable room coordinate

// Self tried at (x, y): the first chosen instance that collides with it
// (solid ones only, when asked); self goes back where it was.
CInstance* MeetingAt(CLiveRoom& room, CInstance& self, double x, double y, const RChoice& choice, bool solid_only) {
  // The old position is kept so self ends exactly where it started; i_bbox is read after the move,
  // so the search area is whatever box the move leaves.
  const double ox = self.i_x, oy = self.i_y;
  self.SetPosition(x, y);
  CInstance* hit = FirstChosenNear(room, choice, AreaOfBox(self.i_bbox), &self, [&](CInstance& i) {
    return (!solid_only || i.i_solid) && self.Collision_Instance(i, true);
  });
  self.SetPosition(ox, oy);
  return hit;
}

RChoice Everything() {
  RChoice c;
  c.c_kind = RChoice::ALL;
  return c;
}

// Only `all` and object indices choose anything.
RChoice AllOrObject(CLiveRoom& room, int32_t obj) {
  RChoice c = ChooseInstances(room, nullptr, nullptr, obj, false);
  // Without self_and_other, a ONE choice can only come from an instance id, so ids choose nothing
  // here: AllOrObject(room, 100005) gives NOTHING.
  if (c.c_kind == RChoice::ONE) c.c_kind = RChoice::NOTHING;
  return c;
}

// Unlike FindLiveId, this returns the first match in list order even when it is marked; the caller
// checks i_marked.
CInstance* FirstWithId(CLiveRoom& room, int32_t id) {
  for (CInstance* i : room.r_instance)
    if (i && i->i_id == id) return i;
  return nullptr;
}

// Gap between two inclusive boxes along one axis (0 when they overlap).
double Gap(int lo1, int hi1, int lo2, int hi2) {
  // Example: boxes 0..10 and 15..20 give 15 - 10 = 5. The second case is negative, which does not
  // matter once it is squared.
  if (hi1 < lo2) return double(lo2) - hi1;
  if (hi2 < lo1) return double(hi2) - lo1;
  return 0;
}
}  // namespace

std::vector<CInstance*>& QueryCandidates() {
  // One static list shared by every search; a search started inside a test would overwrite the
  // outer search's candidates.
  static std::vector<CInstance*> found;
  return found;
}

CInstance* FindLiveId(CLiveRoom& room, int32_t id) {
  CInstance* i = room.FindId(id);
  // The room's own lookup wins unless it is marked; then the list is scanned for another, unmarked
  // instance with the same id.
  if (!i || !i->i_marked) return i;
  for (CInstance* j : room.r_instance)
    if (j && j->i_id == id && !j->i_marked) return j;
  return nullptr;
}

RChoice ChooseInstances(CLiveRoom& room, CInstance* self, CInstance* other, int32_t obj, bool self_and_other) {
  RChoice c;
  // -1 is self and -2 is other only with self_and_other; -3 is all; ids pick one live instance;
  // other non-negative values pick an object and its descendants. kNoone and other negatives leave
  // NOTHING.
  if (obj == -1 || obj == -2) {
    if (!self_and_other) return c;
    c.c_kind = RChoice::ONE;
    c.c_one = obj == -1 ? self : other;
  } else if (obj == -3) {
    c.c_kind = RChoice::ALL;
  } else if (obj >= kFirstId) {
    c.c_kind = RChoice::ONE;
    c.c_one = FindLiveId(room, obj);
  } else if (obj >= 0) {
    c.c_kind = RChoice::OBJECT;
    c.c_object = obj;
  }
  return c;
}

std::optional<RIndexArea> AreaOfBounds(double minx, double miny, double maxx, double maxy) {
  // The negated comparison also rejects NaN, because every comparison with NaN is false;
  // infinities fail too. With no area, callers scan the list instead.
  for (double v : {minx, miny, maxx, maxy})
    if (!(std::fabs(v) < kFarBound)) return std::nullopt;
  // Floor, not truncation: -0.5 becomes -1, so a point just left of 0 covers pixel -1.
  return RIndexArea{static_cast<int64_t>(std::floor(minx)), static_cast<int64_t>(std::floor(miny)),
                    static_cast<int64_t>(std::floor(maxx)), static_cast<int64_t>(std::floor(maxy))};
}

bool PlaceFree(CInstance& self, double x, double y) {
  CLiveRoom* room = CurrentRoom();
  // With no room, every place counts as free. PlaceFree tests only solid instances, PlaceEmpty
  // tests all of them.
  return !room || !MeetingAt(*room, self, x, y, Everything(), true);
}

bool PlaceEmpty(CInstance& self, double x, double y) {
  CLiveRoom* room = CurrentRoom();
  return !room || !MeetingAt(*room, self, x, y, Everything(), false);
}

CInstance* InstancePlace(CInstance& self, double x, double y, int32_t obj) {
  CLiveRoom* room = CurrentRoom();
  if (!room) return nullptr;
  RChoice c = ChooseInstances(*room, nullptr, nullptr, obj, false);
  // Negative obj values, -1 and -2 included, choose nothing here, so no search runs.
  if (c.c_kind == RChoice::NOTHING) return nullptr;
  return MeetingAt(*room, self, x, y, c, false);
}

CInstance* InstancePosition(double x, double y, int32_t obj) {
  CLiveRoom* room = CurrentRoom();
  if (!room) return nullptr;
  RChoice c = ChooseInstances(*room, nullptr, nullptr, obj, false);
  return FirstChosenNear(*room, c, AreaOfBounds(x, y, x, y), nullptr,
                         [&](CInstance& i) { return i.Collision_Point(true, x, y); });
}

CInstance* CollisionSearch(CInstance* self, CInstance* other, EShape shape, double x1, double y1, double x2,
                           double y2, int32_t obj, bool precise, bool notme) {
  CLiveRoom* room = CurrentRoom();
  if (!room) return nullptr;
  RChoice c = ChooseInstances(*room, self, other, obj, true);
  // The bounds are sorted so the area is valid whichever corner comes first; the shape tests still
  // get the coordinates as passed.
  auto area = AreaOfBounds(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  return FirstChosenNear(*room, c, area, nullptr, [&](CInstance& i) {
    // notme compares addresses, so it also applies when obj chooses all or self's object.
    if (notme && &i == self) return false;
    switch (shape) {
      case EShape::POINT: return i.Collision_Point(precise, x1, y1);
      case EShape::RECTANGLE: return i.Collision_Rectangle(precise, x1, y1, x2, y2);
      case EShape::ELLIPSE: return i.Collision_Ellipse(precise, x1, y1, x2, y2);
      case EShape::LINE: return i.Collision_Line(precise, x1, y1, x2, y2);
    }
    return false;
  });
}

// Ties keep the earlier instance: only a strictly better distance replaces it.
// Nearest starts at 10^10, so instances 100000 pixels away or further are never found.
CInstance* InstanceNearest(double x, double y, int32_t obj) {
  CLiveRoom* room = CurrentRoom();
  if (!room) return nullptr;
  double best = 1e10;
  CInstance* found = nullptr;
  ScanChosen(*room, AllOrObject(*room, obj), [&](CInstance& i) {
    // Squared distances are compared; they order the instances the same as real distances, with no
    // square root.
    double d = (i.i_x - x) * (i.i_x - x) + (i.i_y - y) * (i.i_y - y);
    if (d < best) {
      best = d;
      found = &i;
    }
    return false;
  });
  return found;
}

CInstance* InstanceFurthest(double x, double y, int32_t obj) {
  CLiveRoom* room = CurrentRoom();
  if (!room) return nullptr;
  // Starting at -1 lets a lone instance at distance 0 win; ties keep the earlier instance.
  double best = -1;
  CInstance* found = nullptr;
  ScanChosen(*room, AllOrObject(*room, obj), [&](CInstance& i) {
    double d = (i.i_x - x) * (i.i_x - x) + (i.i_y - y) * (i.i_y - y);
    if (d > best) {
      best = d;
      found = &i;
    }
    return false;
  });
  return found;
}

CInstance* InstanceFind(int32_t obj, int32_t n) {
  CLiveRoom* room = CurrentRoom();
  if (!room || n < 0) return nullptr;
  // An id names at most one instance, so only n == 0 can find it.
  if (obj >= kFirstId) return n == 0 ? FindLiveId(*room, obj) : nullptr;
  int32_t count = 0;
  // The count is compared before it is raised, so n = 2 returns the third instance visited.
  return ScanChosen(*room, AllOrObject(*room, obj), [&](CInstance&) { return count++ == n; });
}

double DistanceToPoint(const CInstance& self, double x, double y) {
  const RBox& b = self.i_bbox;
  // Offset from the point to the nearest edge, 0 inside: a box with right 10 and x = 13 gives dx =
  // 3.
  double dx = x > b.right ? x - b.right : x < b.left ? x - b.left : 0;
  double dy = y > b.bottom ? y - b.bottom : y < b.top ? y - b.top : 0;
  return std::sqrt(dx * dx + dy * dy);
}

double DistanceToObject(CInstance& self, CInstance* other, int32_t obj) {
  // This value is returned when nothing gets measured.
  double best = 1000000;
  CLiveRoom* room = CurrentRoom();
  if (!room) return best;
  auto measure = [&](CInstance* i) {
    if (!i || i == &self || i->i_marked) return;
    const RBox &a = self.i_bbox, &b = i->i_bbox;
    double dx = Gap(a.left, a.right, b.left, b.right), dy = Gap(a.top, a.bottom, b.top, b.bottom);
    best = std::min(best, std::sqrt(dx * dx + dy * dy));
  };
  // -2 measures other and ids measure FirstWithId's result, which measure skips if marked; -1
  // chooses nothing and so returns 1000000.
  if (obj == -2) measure(other);
  else if (obj >= kFirstId) measure(FirstWithId(*room, obj));
  else
    ScanChosen(*room, AllOrObject(*room, obj), [&](CInstance& i) {
      measure(&i);
      return false;
    });
  return best;
}
