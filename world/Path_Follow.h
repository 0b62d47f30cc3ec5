#pragma once
// Following a path: starting one and advancing along it once per step. Written
// over the instance's path fields and setters so that the instance's own
// Assign_Path and Adapt_Path are one call each:
//   fields  i_x, i_y, i_pathindex, i_pathposition, i_pathpositionprevious,
//           i_pathspeed, i_pathscale, i_pathorientation, i_pathend,
//           i_pathxstart, i_pathystart
//   setters SetPosition(x, y), Sethspeed(h), Setvspeed(v), Setspeed(s)
#include <cmath>

#include "world/Path_Main.h"

enum : int { PATH_END_STOP = 0, PATH_END_RESTART = 1, PATH_END_CONTINUE = 2, PATH_END_REVERSE = 3 };

namespace path_follow {
constexpr double kPi = 3.1415926535897932385;

// An offset from the route's start, turned by the orientation and scaled.
inline void Place(double orientation, double scale, double ox, double oy, double& x, double& y) {
  double a = orientation * kPi / 180, c = std::cos(a), s = std::sin(a);
  x = (c * ox + s * oy) * scale;
  y = (c * oy - s * ox) * scale;
}

inline bool Followable(const CPath* p) { return p && p->i_length > 0; }
}  // namespace path_follow

// Starts following path `index` (a negative index ends following).
template <class I>
void PathFollowAssign(I& inst, int index, bool relative, double speed, double scale, double orientation,
                      int endaction) {
  inst.i_pathindex = index;
  if (index < 0) return;
  const CPath* path = PathGet(index);
  if (!path_follow::Followable(path)) {
    inst.i_pathindex = -1;
    return;
  }
  inst.i_pathspeed = speed;
  inst.i_pathposition = inst.i_pathpositionprevious = speed < 0 ? 1 : 0;
  inst.i_pathscale = scale;
  if (scale < 0) {
    inst.i_pathindex = -1;
    return;
  }
  inst.i_pathorientation = orientation;
  inst.i_pathend = endaction;
  const RPathPosition start = path->GetPosition(0);
  const RPathPosition here = path->GetPosition(inst.i_pathposition);
  if (!relative) inst.SetPosition(here.x, here.y);
  // The anchor is where the route's start lies for this instance. Started
  // backwards from the far end, that is not where the instance stands: the
  // route keeps its place instead of shifting by the distance between its ends.
  double ox, oy;
  path_follow::Place(orientation, scale, here.x - start.x, here.y - start.y, ox, oy);
  inst.i_pathxstart = inst.i_x - ox;
  inst.i_pathystart = inst.i_y - oy;
}

// One step along the path; true when an end was reached.
template <class I>
bool PathFollowAdvance(I& inst) {
  using path_follow::Place;
  if (inst.i_pathindex < 0) return false;
  const CPath* path = PathGet(inst.i_pathindex);
  // A scale of 0 would divide by zero: such a path does not advance.
  if (!path_follow::Followable(path) || inst.i_pathspeed == 0 || inst.i_pathscale == 0) return false;
  double& pos = inst.i_pathposition;
  const double sp = path->GetPosition(pos).speed / (inst.i_pathscale * 100);
  pos += inst.i_pathspeed * sp / path->i_length;
  const bool at_end = pos >= 1 || pos <= 0;
  if (at_end) {
    const bool far_end = pos >= 1;
    switch (inst.i_pathend) {
      case PATH_END_RESTART: pos += far_end ? -1 : 1; break;
      case PATH_END_CONTINUE: {
        const RPathPosition a = path->GetPosition(0), b = path->GetPosition(1);
        double dx, dy;
        Place(inst.i_pathorientation, inst.i_pathscale, b.x - a.x, b.y - a.y, dx, dy);
        const double sign = far_end ? 1 : -1;
        inst.i_pathxstart += sign * dx;
        inst.i_pathystart += sign * dy;
        pos -= sign;
        break;
      }
      case PATH_END_REVERSE:
        if (far_end) {
          pos = 2 - pos;
          inst.i_pathspeed = -std::fabs(inst.i_pathspeed);
        } else {
          pos = -pos;
          inst.i_pathspeed = std::fabs(inst.i_pathspeed);
        }
        break;
      default:
        // Stopping, the instance stays at the end it reached.
        inst.i_pathindex = -1;
        pos = far_end ? 1 : 0;
        break;
    }
  }
  const RPathPosition start = path->GetPosition(0), here = path->GetPosition(pos);
  double ox, oy;
  Place(inst.i_pathorientation, inst.i_pathscale, here.x - start.x, here.y - start.y, ox, oy);
  const double x = ox + inst.i_pathxstart, y = oy + inst.i_pathystart;
  inst.Sethspeed(x - inst.i_x);
  inst.Setvspeed(y - inst.i_y);
  inst.Setspeed(0);
  inst.SetPosition(x, y);
  return at_end;
}
