// An instance following a path started by script code.
#include <gtest/gtest.h>


#include "runner/Run_Libraries.h"
#include "script/Code_Function.h"
#include "data/Data_Text.h"
#include "world/Instance_Class.h"
#include "world/Path_Main.h"

namespace {

// Registers the builtins, looks up the named one and calls it with self as both instance
// arguments, copying the values in order into a fixed slot array; the result is dropped, so
// callers read the effects off the instance.
void CallOn(CInstance& self, const char* name, std::initializer_list<RValue> args) {
  FunctionsRegisterAll();
  int index = FunctionFindBuiltin(U16(name));
  // A failed ASSERT only leaves this helper, so the calling test goes on.
  ASSERT_GE(index, 0) << name;
  RValue slots[MAX_ARGUMENTS], result;
  int n = 0;
  for (const RValue& v : args) slots[n++] = v;
  FunctionTable()[index].f_routine(&self, &self, n, slots, result);
}

TEST(InstancePath, PathStartAndEnd) {
  PathClearAll();
  double line = PathAdd();
  CPath* p = PathGet(int(line));
  p->PathSetClosed(false);
  // This is an open line of 100 pixels, so at speed 25 the end comes on the fourth step; that is
  // why each case of four or more steps expects exactly one end.
  p->AddPoint(50, 60, 100);
  p->AddPoint(150, 60, 100);

  // In the relative cases the path start lands on the instance at (10, 10), so the end is at (110,
  // 10). Action 1 restarts at 10, action 2 goes on from 110 to 135 and action 3 comes back to 85.
  // The absolute case steps from (50, 60) to 75.
  struct Case {
    double action, absolute;
    int steps;
    double x, y;
    bool following;
  } cases[] = {
      {0, 0, 4, 110, 10, false}, {1, 0, 4, 10, 10, true}, {2, 0, 5, 135, 10, true},
      {3, 0, 5, 85, 10, true},   {0, 1, 1, 75, 60, true},
  };
  for (const Case& c : cases) {
    CInstance inst;
    inst.SetPosition(10, 10);
    CallOn(inst, "path_start", {line, 25, c.action, c.absolute});
    EXPECT_EQ(inst.i_pathindex, int(line));
    int ends = 0;
    for (int k = 0; k < c.steps; ++k) ends += inst.Adapt_Path() ? 1 : 0;
    EXPECT_EQ(ends, c.steps >= 4 ? 1 : 0) << c.action;
    EXPECT_NEAR(inst.i_x, c.x, 1e-9) << c.action;
    EXPECT_NEAR(inst.i_y, c.y, 1e-9) << c.action;
    EXPECT_EQ(inst.i_pathindex >= 0, c.following) << c.action;
    // Following the path leaves i_speed at 0 in every case.
    EXPECT_EQ(inst.i_speed, 0);
  }

  CInstance inst;
  CallOn(inst, "path_start", {line, 25, 0, 0});
  CallOn(inst, "path_end", {});
  EXPECT_EQ(inst.i_pathindex, -1);
  CallOn(inst, "path_start", {99, 25, 0, 0});
  EXPECT_EQ(inst.i_pathindex, -1);
}

TEST(InstanceMotion, StepsAndRoutesInAnEmptyRoom) {
  CInstance inst;
  inst.SetPosition(0, 0);
  CallOn(inst, "mp_linear_step", {0, 10, 4, 0});
  EXPECT_EQ(inst.i_y, 4);
  EXPECT_EQ(inst.i_direction, 270);
  // Facing down, the goal to the right: it turns by at most 30 degrees.
  CallOn(inst, "mp_potential_step", {100, 4, 4, 1});
  // Facing 270 and turned by 30 to 300, a step of 4 moves x by 4 cos 300°, which is 2.
  EXPECT_EQ(inst.i_direction, 300);
  EXPECT_NEAR(inst.i_x, 2, 1e-9);

  PathClearAll();
  double p = PathAdd();
  inst.SetPosition(0, 0);
  CallOn(inst, "mp_linear_path", {p, 0, 14, 4, 0});
  EXPECT_EQ(PathGet(0)->Count(), 5);  // 0, 4, 8, 12, then the goal
  EXPECT_EQ(inst.i_x, 0);             // back where it started
  EXPECT_EQ(inst.i_y, 0);
  CallOn(inst, "mp_potential_path", {p, 0, 40, 4, 2, 0});
  EXPECT_EQ(PathGet(0)->i_points.back(), (RWayPoint{0, 40, 100}));
  EXPECT_EQ(inst.i_y, 0);
}

}  // namespace
