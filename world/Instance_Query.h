#pragma once
// Searches over the current room's instances: which instances an obj argument
// chooses, the first chosen one that passes a test (in list order, through the
// room's spatial index when the test can only pass near a known area), free
// places, and the instance queries of the placement functions.
#include <cstdint>
#include <optional>
#include <vector>

#include "world/Instance_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"

constexpr int32_t kNoone = -4;

// The instances an obj argument stands for. -1 and -2 choose self and other
// only where a function takes them that way; elsewhere they choose nothing.
struct RChoice {
  enum EKind { NOTHING, ALL, OBJECT, ONE } c_kind = NOTHING;
  int32_t c_object = -1;
  CInstance* c_one = nullptr;
};
RChoice ChooseInstances(CLiveRoom& room, CInstance* self, CInstance* other, int32_t obj, bool self_and_other);
// The first unmarked instance with that id in the room's list, or null.
CInstance* FindLiveId(CLiveRoom& room, int32_t id);

// Whether an instance of the room belongs to an ALL or OBJECT choice.
inline bool ChoiceHolds(const RChoice& c, const CInstance& inst) {
  if (c.c_kind == RChoice::ALL) return true;
  return inst.i_object_index == c.c_object || IsDecendentOf(inst.i_object_index, c.c_object);
}

// Calls visit for every unmarked chosen instance, in list order, until it returns true; returns that instance.
template <class F>
CInstance* ScanChosen(CLiveRoom& room, const RChoice& c, F visit) {
  switch (c.c_kind) {
    case RChoice::NOTHING:
      return nullptr;
    case RChoice::ONE:
      return c.c_one && !c.c_one->i_marked && visit(*c.c_one) ? c.c_one : nullptr;
    case RChoice::ALL:
      for (size_t k = 0; k < room.r_instance.size(); ++k) {
        CInstance* i = room.r_instance[k];
        if (i && !i->i_marked && visit(*i)) return i;
      }
      return nullptr;
    case RChoice::OBJECT:
      for (int32_t k = 0; k < room.Obj_Number_Recursive(c.c_object); ++k) {
        CInstance* i = room.Obj_Instance_Recursive(c.c_object, k);
        if (i && !i->i_marked && visit(*i)) return i;
      }
      return nullptr;
  }
  return nullptr;
}

// Scratch list of the index's candidates; searches do not nest.
std::vector<CInstance*>& QueryCandidates();

// The first unmarked chosen instance (list order) that passes test, where
// test can only pass for instances whose box overlaps area. `moving` is an
// instance moved just for this search that the test rejects (self).
template <class F>
CInstance* FirstChosenNear(CLiveRoom& room, const RChoice& c, const std::optional<RIndexArea>& area,
                           const CInstance* moving, F test) {
  bool many = c.c_kind == RChoice::ALL || (c.c_kind == RChoice::OBJECT && room.Obj_Number_Recursive(c.c_object) > 8);
  std::vector<CInstance*>& found = QueryCandidates();
  if (!many || !area || !room.r_index.Gather(room.r_instance, *area, moving, found)) return ScanChosen(room, c, test);
  for (CInstance* i : found)
    if (!i->i_marked && ChoiceHolds(c, *i) && test(*i)) return i;
  return nullptr;
}

// The area of room pixels a box test over these real bounds can hit; none
// when a bound is not a usable number (the tests then decide over the list).
std::optional<RIndexArea> AreaOfBounds(double minx, double miny, double maxx, double maxy);
inline RIndexArea AreaOfBox(const RBox& b) { return RIndexArea{b.left, b.top, b.right, b.bottom}; }

// ---- free places: self tried at (x, y) and put back ----
bool PlaceFree(CInstance& self, double x, double y);
bool PlaceEmpty(CInstance& self, double x, double y);
inline bool PlaceFreeOrEmpty(CInstance& self, double x, double y, bool againstall) {
  return againstall ? PlaceEmpty(self, x, y) : PlaceFree(self, x, y);
}

// ---- instance queries; null when none ----
// The first chosen instance (no self or other) that collides with self put at (x, y).
CInstance* InstancePlace(CInstance& self, double x, double y, int32_t obj);
// The first chosen instance (no self or other) whose precise point test at (x, y) holds.
CInstance* InstancePosition(double x, double y, int32_t obj);

enum class EShape { POINT, RECTANGLE, ELLIPSE, LINE };
// The first chosen instance (self and other allowed) hit by the shape; notme skips self.
CInstance* CollisionSearch(CInstance* self, CInstance* other, EShape shape, double x1, double y1, double x2,
                           double y2, int32_t obj, bool precise, bool notme);

CInstance* InstanceNearest(double x, double y, int32_t obj);
CInstance* InstanceFurthest(double x, double y, int32_t obj);
CInstance* InstanceFind(int32_t obj, int32_t n);

double DistanceToPoint(const CInstance& self, double x, double y);
double DistanceToObject(CInstance& self, CInstance* other, int32_t obj);
