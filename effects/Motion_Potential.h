#pragma once
// Stepping towards a goal, straight (linear) or around obstacles by trying
// directions near the direct one (potential field), and routes built from
// such steps.
class CPath;

struct RPotentialSettings {
  double p_maxrot = 30;  // largest turn in one step, degrees
  double p_rotstep = 10;  // between the directions tried
  double p_ahead = 3;     // steps ahead that must be free
  bool p_onspot = true;   // turn on the spot when no direction works
};
RPotentialSettings& PotentialSettings();
// Values below 1 become 1.
void PotentialSetSettings(double maxrot, double rotstep, double ahead, bool onspot);

// The moving instance as stepping sees it: its place, its direction and
// whether it could stand somewhere (against the obstacles the caller chose).
class CMotionAgent {
 public:
  virtual ~CMotionAgent() = default;
  virtual double X() const = 0;
  virtual double Y() const = 0;
  virtual double Direction() const = 0;
  virtual void SetDirection(double direction) = 0;
  virtual void MoveTo(double x, double y) = 0;
  virtual bool Free(double x, double y) = 0;
};

// The angle between two directions, folded into 0 ... 180.
double AngleDifference(double a, double b);

// True when the goal lay within this step (also when the final move was blocked).
bool MotionLinearStep(CMotionAgent& agent, double x, double y, double stepsize);
bool MotionPotentialStep(CMotionAgent& agent, double x, double y, double stepsize);
// Fill the path with the route the steps would take; the agent ends where it
// started. True when the goal was reached.
bool MotionLinearPath(CMotionAgent& agent, CPath& path, double xgoal, double ygoal, double stepsize);
bool MotionPotentialPath(CMotionAgent& agent, CPath& path, double xgoal, double ygoal, double stepsize,
                         double factor);
