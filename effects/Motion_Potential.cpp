/*
 * Moves a CMotionAgent towards a goal in one of two ways: straight, or by trying directions that
 * fan out from the direct one. It can also record such moves as a path. Both steppers return true
 * once the goal lies within one step. The path builders call them again and again on the agent
 * itself, store each position as a waypoint of speed 100, and then put the agent back with
 * CRestore. The fanning stepper reads the shared settings from PotentialSettings. Routes end at
 * the goal, when the agent stops moving, when they grow too long, or at kMaxRoutePoints.
 */
#include "effects/Motion_Potential.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "script/Function_Math.h"
#include "world/Path_Class.h"

namespace {
constexpr double kPi = 3.1415926535897932385;
// A route of more points than this is given up: only absurdly small steps
// against far goals get there, and they would otherwise run for hours.
constexpr size_t kMaxRoutePoints = 1000000;

double Rad(double degrees) { return degrees * kPi / 180; }

// A direction is rejected if it turns more than p_maxrot from the current one. Two points must be
// free: the one p_ahead steps out and the one a single step out. Only then does the agent turn and
// move. With stepsize 4 and p_ahead 3, it checks 12 pixels ahead and then 4. Y is subtracted
// because directions count anticlockwise on a screen whose y grows downward.
bool TryDirection(CMotionAgent& agent, double dir, double stepsize) {
  const RPotentialSettings& s = PotentialSettings();
  if (AngleDifference(agent.Direction(), dir) > s.p_maxrot) return false;
  double c = std::cos(Rad(dir)), sn = std::sin(Rad(dir));
  double x = agent.X(), y = agent.Y();
  double ahead = stepsize * s.p_ahead;
  if (!agent.Free(x + c * ahead, y - sn * ahead)) return false;
  if (!agent.Free(x + c * stepsize, y - sn * stepsize)) return false;
  agent.SetDirection(dir);
  agent.MoveTo(x + c * stepsize, y - sn * stepsize);
  return true;
}

// Puts the agent back where it was when the route search began.
class CRestore {
 public:
  // Captures the place and direction on construction. The destructor restores them on every return
  // path, so the trial moves of a route search never stay behind.
  explicit CRestore(CMotionAgent& agent) : r_agent(agent), r_x(agent.X()), r_y(agent.Y()), r_dir(agent.Direction()) {}
  ~CRestore() {
    r_agent.MoveTo(r_x, r_y);
    r_agent.SetDirection(r_dir);
  }

 private:
  CMotionAgent& r_agent;
  double r_x, r_y, r_dir;
};

// The old path contents are cleared before the points are moved in. The path is then made an open
// path of kind 0, and PathRebuild runs after the new points are in place.
void WriteRoute(CPath& path, std::vector<RWayPoint> points) {
  path.Clear();
  path.i_kind = 0;
  path.i_closed = false;
  path.i_points = std::move(points);
  path.PathRebuild();
}
}  // namespace

RPotentialSettings& PotentialSettings() {
  static RPotentialSettings settings;
  return settings;
}

void PotentialSetSettings(double maxrot, double rotstep, double ahead, bool onspot) {
  RPotentialSettings& s = PotentialSettings();
  s.p_maxrot = maxrot < 1 ? 1 : maxrot;
  s.p_rotstep = rotstep < 1 ? 1 : rotstep;
  s.p_ahead = ahead < 1 ? 1 : ahead;
  s.p_onspot = onspot;
}

// fmod keeps the sign of a - b, so fabs folds both signs together. For a = 350 and b = 10, d is
// 340, and the result is 20.
double AngleDifference(double a, double b) {
  double d = std::fabs(std::fmod(a - b, 360.0));
  return d > 180 ? 360 - d : d;
}

// If the goal is farther than stepsize, the target is the point stepsize along the line. From
// (0,0) towards (10,0) with step 4, the target is (4,0) and the result is false. A blocked target
// leaves the agent in place, but the return value still reports only whether the goal was within
// reach.
bool MotionLinearStep(CMotionAgent& agent, double x, double y, double stepsize) {
  double px = agent.X(), py = agent.Y();
  if (px == x && py == y) return true;
  double d = std::hypot(x - px, y - py);
  double tx = x, ty = y;
  bool within = !(d > stepsize);
  if (!within) {
    tx = px + (x - px) * stepsize / d;
    ty = py + (y - py) * stepsize / d;
  }
  if (agent.Free(tx, ty)) {
    agent.SetDirection(PointDirection(px, py, tx, ty));
    agent.MoveTo(tx, ty);
  }
  return within;
}

bool MotionPotentialStep(CMotionAgent& agent, double x, double y, double stepsize) {
  double px = agent.X(), py = agent.Y();
  if (px == x && py == y) return true;
  // The goal is within this step, so the agent moves straight onto it if that spot is free. The
  // step counts as arrived either way.
  if (!(std::hypot(x - px, y - py) > stepsize)) {
    if (agent.Free(x, y)) {
      agent.SetDirection(PointDirection(px, py, x, y));
      agent.MoveTo(x, y);
    }
    return true;
  }
  const RPotentialSettings& s = PotentialSettings();
  double c = PointDirection(px, py, x, y);
  // The two tries are in order: c - r (clockwise) comes before c + r. With rotstep 10, the
  // directions tried are c, c again, c-10, c+10, and so on up to 170 on each side. The first one
  // TryDirection accepts ends the step.
  for (double r = 0; r < 180; r += s.p_rotstep)
    if (TryDirection(agent, c - r, stepsize) || TryDirection(agent, c + r, stepsize)) return false;
  // No direction worked. With p_onspot set, the agent turns by p_maxrot, so the next call looks at
  // a different range of directions.
  if (s.p_onspot) agent.SetDirection(agent.Direction() + s.p_maxrot);
  return false;
}

bool MotionLinearPath(CMotionAgent& agent, CPath& path, double xgoal, double ygoal, double stepsize) {
  // A step of zero, a negative step or NaN gives false and leaves the path as it was.
  if (!(stepsize > 0)) return false;
  CRestore restore(agent);
  std::vector<RWayPoint> points;
  bool found = false;
  while (points.size() < kMaxRoutePoints) {
    double x = agent.X(), y = agent.Y();
    points.push_back({x, y, 100});
    if (MotionLinearStep(agent, xgoal, ygoal, stepsize)) {
      found = true;
      break;
    }
    // The agent did not move, so the step was blocked and later steps would repeat it. The route
    // ends unfound.
    if (agent.X() == x && agent.Y() == y) break;
  }
  if (found) points.push_back({xgoal, ygoal, 100});
  WriteRoute(path, std::move(points));
  return found;
}

bool MotionPotentialPath(CMotionAgent& agent, CPath& path, double xgoal, double ygoal, double stepsize,
                         double factor) {
  // A factor below 1 is rejected. So is a step that is not positive, and the path is left
  // untouched.
  if (factor < 1 || !(stepsize > 0)) return false;
  // The route may be at most factor times the straight distance. For a factor of 2 and a goal 100
  // away, it is given up once its length passes 200.
  const double limit = factor * std::hypot(xgoal - agent.X(), ygoal - agent.Y());
  // Standing still, the instance only turns; once it has turned full circle
  // (or when it may not turn on the spot) nothing new can happen.
  const RPotentialSettings& s = PotentialSettings();
  // With p_maxrot 30 and turning on the spot allowed, the limit is ceil(12) + 1 = 13 standstills
  // in a row. Without turning on the spot, a single standstill ends the search.
  const double stuck_limit = s.p_onspot ? std::ceil(360 / s.p_maxrot) + 1 : 1;
  CRestore restore(agent);
  std::vector<RWayPoint> points{{agent.X(), agent.Y(), 100}};
  double length = 0;
  int stuck = 0;
  bool found = false;
  while (points.size() < kMaxRoutePoints) {
    if (MotionPotentialStep(agent, xgoal, ygoal, stepsize)) {
      found = true;
      break;
    }
    const RWayPoint& last = points.back();
    double moved = std::hypot(agent.X() - last.x, agent.Y() - last.y);
    // A point is appended even when the agent did not move, so a stuck route holds repeated points
    // until stuck_limit is reached.
    points.push_back({agent.X(), agent.Y(), 100});
    length += moved;
    if (length > limit) break;
    stuck = moved == 0 ? stuck + 1 : 0;
    if (stuck >= stuck_limit) break;
  }
  if (found) points.push_back({xgoal, ygoal, 100});
  WriteRoute(path, std::move(points));
  return found;
}
