// Script functions of motion planning: grids and the potential-field
// settings here, the functions that need instances in Motion_Instance.
#include "effects/Function_Motion.h"
#include "effects/Motion_Grid.h"
#include "effects/Motion_Potential.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"
#include "world/Path_Main.h"

// Defined elsewhere; RegisterMotionPlanningFunctions calls it at its end.
void RegisterMotionInstanceFunctions();

namespace {
int Int(const RValue& v) { return RoundToInt(v.val); }
bool Flag(const RValue& v) { return v.val >= 0.5; }
// Null when the rounded index is out of range or names a destroyed grid, as GridGet decides.
CGrid* Grid(const RValue& v) { return GridGet(Int(v)); }
void Reg(const char* name, TRoutine routine, int argnumb) { FunctionRegisterAscii(name, routine, argnumb); }
}  // namespace

void RegisterMotionPlanningFunctions() {
  // The first three settings are passed as raw reals and the fourth as a flag.
  Reg("mp_potential_settings", QL_HANDLER { PotentialSetSettings(a[0].val, a[1].val, a[2].val, Flag(a[3])); }, 4);
  Reg("mp_grid_create", QL_HANDLER {
    r.SetReal(GridCreate(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4]), Int(a[5])));
  }, 6);
  Reg("mp_grid_destroy", QL_HANDLER { GridDestroy(Int(a[0])); }, 1);
  Reg("mp_grid_clear_all", QL_HANDLER { if (CGrid* g = Grid(a[0])) g->ClearAll(); }, 1);
  Reg("mp_grid_clear_cell", QL_HANDLER { if (CGrid* g = Grid(a[0])) g->ClearCell(Int(a[1]), Int(a[2])); }, 3);
  Reg("mp_grid_clear_rectangle", QL_HANDLER {
    if (CGrid* g = Grid(a[0])) g->ClearRectangle(Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4]));
  }, 5);
  Reg("mp_grid_add_cell", QL_HANDLER { if (CGrid* g = Grid(a[0])) g->AddCell(Int(a[1]), Int(a[2])); }, 3);
  Reg("mp_grid_add_rectangle", QL_HANDLER {
    if (CGrid* g = Grid(a[0])) g->AddRectangle(Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4]));
  }, 5);
  // A missing grid returns silently and leaves r unchanged, while a missing path reports an error.
  // Otherwise r is 1 when FindPath finds a route and 0 when it does not, for example when the
  // start or goal lies outside the grid or on a forbidden cell.
  Reg("mp_grid_path", QL_HANDLER {
    CGrid* g = Grid(a[0]);
    if (!g) return;
    CPath* path = PathGet(Int(a[1]));
    if (!path) {
      ReportError("Trying to assign to a non-existing path.");
      return;
    }
    r.SetReal(g->FindPath(path, Int(a[2]), Int(a[3]), Int(a[4]), Int(a[5]), Flag(a[6])) ? 1 : 0);
  }, 7);
  Reg("mp_grid_draw", QL_HANDLER { if (CGrid* g = Grid(a[0])) g->Draw(); }, 1);
  // The instance-based motion planning functions are registered after the grid ones.
  RegisterMotionInstanceFunctions();
}
