// The motion-planning functions that move or look at instances: stepping,
// routes from steps, grids marked by instances, and starting and ending paths.
#include <cmath>

#include "effects/Motion_Grid.h"
#include "effects/Motion_Potential.h"
#include "script/Code_World.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"
#include "world/Instance_Class.h"
#include "world/Instance_Path.h"
#include "world/Instance_Query.h"
#include "world/Path_Follow.h"

void RegisterMotionInstanceFunctions();

namespace {
// The object argument that means every instance. It sits next to -1 for self and -2 for other, as
// ForChosen and CInstanceAgent read them.
constexpr int32_t kAll = -3;
// ForChosen treats non-negative values below this as object indices and values at or above it as
// instance ids.
constexpr int32_t kFirstId = 100000;

int Int(const RValue& v) { return RoundToInt(v.val); }
// Any value of 0.5 or more is true, so 0.4 reads as false.
bool Flag(const RValue& v) { return v.val >= 0.5; }
void Reg(const char* name, TRoutine routine, int argnumb) { FunctionRegisterAscii(name, routine, argnumb); }

// Every unmarked instance that obj chooses, in list order.
template <class F>
void ForChosen(CInstance* self, CInstance* other, int32_t obj, F visit) {
  // Marked instances and a null from InstanceFind are both skipped by use. Negative values other
  // than -1, -2 and kAll visit nothing.
  CCodeWorld& w = CodeWorld();
  auto use = [&](CInstance* inst) {
    if (inst && !inst->i_marked) visit(*inst);
  };
  if (obj == -1) {
    use(self);
  } else if (obj == -2) {
    use(other);
  } else if (obj == kAll) {
    for (int32_t i = 0; i < w.InstanceCount(); ++i) use(w.InstanceAt(i));
  } else if (obj >= 0 && obj < kFirstId) {
    for (int32_t i = 0; i < w.ObjectInstanceCount(obj); ++i) use(w.ObjectInstanceAt(obj, i));
  } else if (obj >= kFirstId) {
    use(w.InstanceFind(obj));
  }
}

// Lets the stepping code move the real instance. Free decides which obstacles count for a given
// place.
class CInstanceAgent : public CMotionAgent {
 public:
  // obj kAll: free of solid instances, or of all with checkall; else not
  // meeting obj, as place_meeting decides (self and other by their ids).
  CInstanceAgent(CInstance& self, CInstance* other, int32_t obj, bool checkall)
      : a_self(self), a_other(other), a_obj(obj), a_checkall(checkall) {}
  double X() const override { return a_self.i_x; }
  double Y() const override { return a_self.i_y; }
  double Direction() const override { return a_self.i_direction; }
  void SetDirection(double d) override { a_self.Setdirection(d); }
  void MoveTo(double x, double y) override { a_self.SetPosition(x, y); }
  // With kAll, the place must be free of solid instances, or of all instances when checkall is
  // set. Otherwise -1 and -2 become the ids of self and other, and the place is free when
  // InstancePlace finds no meeting with obj. If other is null, -2 is passed to InstancePlace
  // unchanged.
  bool Free(double x, double y) override {
    if (a_obj == kAll) return PlaceFreeOrEmpty(a_self, x, y, a_checkall);
    int32_t obj = a_obj;
    if (obj == -1) obj = a_self.i_id;
    if (obj == -2 && a_other) obj = a_other->i_id;
    return !InstancePlace(a_self, x, y, obj);
  }

 private:
  CInstance& a_self;
  CInstance* a_other;
  int32_t a_obj;
  bool a_checkall;
};

// For an unknown path index this reports an error and returns null. The handlers then return
// without setting a result.
CPath* RoutePath(const RValue& v) {
  CPath* p = PathGet(Int(v));
  if (!p) ReportError("Trying to assign to a non-existing path.");
  return p;
}

// The unary + turns the captureless lambda into a plain function pointer of the TRoutine shape, so
// Reg can store it.
#define QL_SELF_HANDLER \
  +[](CInstance* self, [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, RValue* a, RValue& r)

void RegisterStepping() {
  // a[0] and a[1] are the goal, and a[2] is the step size. a[3] is the checkall flag here, but the
  // object in the _object variants. The result is 1 when the goal lay within the step.
  Reg("mp_linear_step", QL_SELF_HANDLER {
    if (!self) return;
    CInstanceAgent agent(*self, other, kAll, Flag(a[3]));
    r.SetReal(MotionLinearStep(agent, a[0].val, a[1].val, a[2].val) ? 1 : 0);
  }, 4);
  Reg("mp_linear_step_object", QL_SELF_HANDLER {
    if (!self) return;
    CInstanceAgent agent(*self, other, Int(a[3]), false);
    r.SetReal(MotionLinearStep(agent, a[0].val, a[1].val, a[2].val) ? 1 : 0);
  }, 4);
  Reg("mp_potential_step", QL_SELF_HANDLER {
    if (!self) return;
    CInstanceAgent agent(*self, other, kAll, Flag(a[3]));
    r.SetReal(MotionPotentialStep(agent, a[0].val, a[1].val, a[2].val) ? 1 : 0);
  }, 4);
  Reg("mp_potential_step_object", QL_SELF_HANDLER {
    if (!self) return;
    CInstanceAgent agent(*self, other, Int(a[3]), false);
    r.SetReal(MotionPotentialStep(agent, a[0].val, a[1].val, a[2].val) ? 1 : 0);
  }, 4);
}

void RegisterRoutes() {
  // a[0] is the path and a[1..3] are the goal and step. The potential variants put their factor at
  // a[4], and the last argument is the flag or the object. The path is checked before self, so a
  // missing path is reported even without self.
  Reg("mp_linear_path", QL_SELF_HANDLER {
    CPath* p = RoutePath(a[0]);
    if (!p || !self) return;
    CInstanceAgent agent(*self, other, kAll, Flag(a[4]));
    r.SetReal(MotionLinearPath(agent, *p, a[1].val, a[2].val, a[3].val) ? 1 : 0);
  }, 5);
  Reg("mp_linear_path_object", QL_SELF_HANDLER {
    CPath* p = RoutePath(a[0]);
    if (!p || !self) return;
    CInstanceAgent agent(*self, other, Int(a[4]), false);
    r.SetReal(MotionLinearPath(agent, *p, a[1].val, a[2].val, a[3].val) ? 1 : 0);
  }, 5);
  Reg("mp_potential_path", QL_SELF_HANDLER {
    CPath* p = RoutePath(a[0]);
    if (!p || !self) return;
    CInstanceAgent agent(*self, other, kAll, Flag(a[5]));
    r.SetReal(MotionPotentialPath(agent, *p, a[1].val, a[2].val, a[3].val, a[4].val) ? 1 : 0);
  }, 6);
  Reg("mp_potential_path_object", QL_SELF_HANDLER {
    CPath* p = RoutePath(a[0]);
    if (!p || !self) return;
    CInstanceAgent agent(*self, other, Int(a[5]), false);
    r.SetReal(MotionPotentialPath(agent, *p, a[1].val, a[2].val, a[3].val, a[4].val) ? 1 : 0);
  }, 6);
}
}  // namespace

// Forbids the cells an instance covers: all of its box, or only the cells
// whose own rectangle touches its mask.
void GridAddInstance(CGrid& grid, const CInstance& inst, bool precise) {
  // Without a sprite the box is only a far-away marker, which clamping would
  // turn into the grid's first cell.
  if (!inst.HasBoxSprite()) return;
  const RBox& b = inst.i_bbox;
  // Without precise, every cell the box touches is forbidden. With it, Collision_Rectangle tests
  // each cell's inclusive rectangle against the instance.
  grid.AddCovered(b.left, b.top, b.right, b.bottom, [&](long long x1, long long y1, long long x2, long long y2) {
    return !precise || inst.Collision_Rectangle(true, double(x1), double(y1), double(x2), double(y2));
  });
}

void RegisterMotionInstanceFunctions() {
  // Installs path following as the advance routine for instance paths, at the same time the
  // functions are registered.
  InstancePathSetAdvance([](CInstance& inst) { return PathFollowAdvance(inst); });
  RegisterStepping();
  RegisterRoutes();
  // a[0] is the grid, a[1] chooses instances as in ForChosen, and a[2] asks for precise cells. An
  // unknown grid does nothing.
  Reg("mp_grid_add_instances", QL_SELF_HANDLER {
    CGrid* g = GridGet(Int(a[0]));
    if (!g) return;
    const bool precise = Flag(a[2]);
    ForChosen(self, other, Int(a[1]), [&](CInstance& inst) { GridAddInstance(*g, inst, precise); });
  }, 3);
  Reg("path_start", QL_SELF_HANDLER {
    if (self) PathFollowAssign(*self, Int(a[0]), a[3].val < 0.5, a[1].val, 1, 0, Int(a[2]));
  }, 4);
  Reg("path_end", QL_SELF_HANDLER {
    if (self) PathFollowAssign(*self, -1, true, 0, 1, 0, 0);
  }, 0);
}
