// Script functions over the path table and its paths.
#include "script/Function_Handler.h"
#include "script/Function_Math.h"
#include "world/Path_Main.h"
#include "world/World_Hooks.h"

namespace {

// Script arguments arrive as reals, and every path or point index goes through RoundToInt here.
int Index(const RValue& v) { return RoundToInt(v.val); }
// Any value from 0.5 up is true, so 0.5 and 1 count as true while 0.4, 0 and negatives count as
// false.
bool Flag(const RValue& v) { return v.val >= 0.5; }
// Null both for an index outside the table and for a deleted slot, because PathGet checks
// PathExists first.
CPath* Path(const RValue& v) { return PathGet(Index(v)); }

void Reg(const char* name, TRoutine routine, int argnumb) { FunctionRegisterAscii(name, routine, argnumb); }

// A getter of a path that does not exist gives -1.
template <class F>
void Getter(RValue& r, const RValue& id, F get) {
  // The callback runs only on an existing path, so the lambdas below read its fields without
  // checks of their own.
  const CPath* p = Path(id);
  r.SetReal(p ? get(*p) : -1);
}

void RegisterQueries() {
  // Answers 1 or 0 rather than the -1 that the getters give for a missing path.
  Reg("path_exists", QL_HANDLER { r.SetReal(PathExists(Index(a[0])) ? 1 : 0); }, 1);
  // One handler serves both script names; a missing path gives the "<undefined>" name rather than
  // an error.
  TRoutine name = QL_HANDLER { r.SetString(PathGetName(Index(a[0]))); };
  Reg("path_name", name, 1);
  Reg("path_get_name", name, 1);
  // The length of the interpolated route, which PathRebuild keeps current whenever points or
  // settings change.
  Reg("path_get_length", QL_HANDLER { Getter(r, a[0], [](const CPath& p) { return p.i_length; }); }, 1);
  Reg("path_get_kind", QL_HANDLER { Getter(r, a[0], [](const CPath& p) { return double(p.i_kind); }); }, 1);
  Reg("path_get_closed", QL_HANDLER { Getter(r, a[0], [](const CPath& p) { return p.i_closed ? 1.0 : 0.0; }); }, 1);
  Reg("path_get_precision", QL_HANDLER {
    Getter(r, a[0], [](const CPath& p) { return double(p.i_precision); });
  }, 1);
  // Counts control points, not interpolated ones.
  Reg("path_get_number", QL_HANDLER { Getter(r, a[0], [](const CPath& p) { return double(p.Count()); }); }, 1);
  // On an existing path, a point index outside its list gives x = 0 from PathGetPoint, not -1;
  // only a missing path gives -1.
  Reg("path_get_point_x", QL_HANDLER {
    Getter(r, a[0], [n = Index(a[1])](const CPath& p) { return p.PathGetPoint(n).x; });
  }, 2);
  Reg("path_get_point_y", QL_HANDLER {
    Getter(r, a[0], [n = Index(a[1])](const CPath& p) { return p.PathGetPoint(n).y; });
  }, 2);
  // Likewise, a point outside the list gives speed 1 rather than -1.
  Reg("path_get_point_speed", QL_HANDLER {
    Getter(r, a[0], [n = Index(a[1])](const CPath& p) { return p.PathGetPoint(n).speed; });
  }, 2);
  // The fraction is passed unrounded to GetPosition, the same kind of fraction that
  // PathFollowAdvance keeps in i_pathposition.
  Reg("path_get_x", QL_HANDLER { Getter(r, a[0], [f = a[1].val](const CPath& p) { return p.XPosition(f); }); }, 2);
  Reg("path_get_y", QL_HANDLER { Getter(r, a[0], [f = a[1].val](const CPath& p) { return p.YPosition(f); }); }, 2);
  Reg("path_get_speed", QL_HANDLER { Getter(r, a[0], [f = a[1].val](const CPath& p) { return p.Speed(f); }); }, 2);
}

void RegisterTable() {
  Reg("path_add", QL_HANDLER { r.SetReal(PathAdd()); }, 0);
  // A missing source reports an error and leaves the result unset.
  Reg("path_duplicate", QL_HANDLER {
    int copy = PathDuplicate(Index(a[0]));
    if (copy < 0) ReportError("Trying to duplicate non-existing path.");
    else r.SetReal(copy);
  }, 1);
  // Fails for a missing source or for a target index outside the table; a deleted target slot
  // inside the table is refilled.
  Reg("path_assign", QL_HANDLER {
    if (!PathAssign(Index(a[0]), Index(a[1]))) ReportError("Error assigning a path.");
  }, 2);
  // The target is checked before the source, so when both are missing only the first error is
  // reported.
  Reg("path_append", QL_HANDLER {
    CPath* to = Path(a[0]);
    CPath* from = Path(a[1]);
    if (!to) ReportError("Appending to non-existing path.");
    else if (!from) ReportError("Appending a non-existing path.");
    else to->Append(from);
  }, 2);
  Reg("path_delete", QL_HANDLER {
    if (!PathDelete(Index(a[0]))) ReportError("Trying to delete non-existing path.");
  }, 1);
}

void RegisterEditing() {
  // The editing functions silently skip a missing path, unlike the table functions above, which
  // report an error.
  Reg("path_set_kind", QL_HANDLER { if (CPath* p = Path(a[0])) p->PathSetKind(Index(a[1])); }, 2);
  Reg("path_set_closed", QL_HANDLER { if (CPath* p = Path(a[0])) p->PathSetClosed(Flag(a[1])); }, 2);
  Reg("path_set_precision", QL_HANDLER { if (CPath* p = Path(a[0])) p->PathSetPrecision(Index(a[1])); }, 2);
  Reg("path_add_point", QL_HANDLER { if (CPath* p = Path(a[0])) p->AddPoint(a[1].val, a[2].val, a[3].val); }, 4);
  Reg("path_insert_point", QL_HANDLER {
    if (CPath* p = Path(a[0])) p->InsertPoint(Index(a[1]), a[2].val, a[3].val, a[4].val);
  }, 5);
  Reg("path_change_point", QL_HANDLER {
    if (CPath* p = Path(a[0])) p->ChangePoint(Index(a[1]), a[2].val, a[3].val, a[4].val);
  }, 5);
  Reg("path_delete_point", QL_HANDLER { if (CPath* p = Path(a[0])) p->DeletePoint(Index(a[1])); }, 2);
  // Clear keeps kind, closed flag and precision; only the points and the route go.
  Reg("path_clear_points", QL_HANDLER { if (CPath* p = Path(a[0])) p->Clear(); }, 1);
  Reg("path_reverse", QL_HANDLER { if (CPath* p = Path(a[0])) p->Reverse(); }, 1);
  Reg("path_mirror", QL_HANDLER { if (CPath* p = Path(a[0])) p->Mirror(); }, 1);
  Reg("path_flip", QL_HANDLER { if (CPath* p = Path(a[0])) p->Flip(); }, 1);
  Reg("path_rotate", QL_HANDLER { if (CPath* p = Path(a[0])) p->Rotate(a[1].val); }, 2);
  Reg("path_scale", QL_HANDLER { if (CPath* p = Path(a[0])) p->Scale(a[1].val, a[2].val); }, 3);
  Reg("path_shift", QL_HANDLER { if (CPath* p = Path(a[0])) p->Shift(a[1].val, a[2].val); }, 3);
}

}  // namespace

void RegisterPathFunctions() {
  RegisterQueries();
  RegisterTable();
  RegisterEditing();
  // The arguments after the path index pass straight to the hook, the last one through Flag.
  Reg("draw_path", QL_HANDLER {
    if (CPath* p = Path(a[0])) {
      // The hook is optional: with none set, drawing an existing path does nothing and reports no
      // error.
      if (auto draw = WorldHooks().h_draw_path) draw(*p, a[1].val, a[2].val, Flag(a[3]));
    }
    else ReportError("Trying to drawn non-existing path.");
  }, 4);
}
