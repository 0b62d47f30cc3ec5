// Script functions over the data structures.
#include <algorithm>
#include <cmath>

#include "datafiles/Data_Structures.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"

// The function-local static gives each structure type one table, built on first use and shared by
// every handler below.
template <class T>
CDSTable<T>& DSTable() {
  static CDSTable<T> table;
  return table;
}
// These explicit instantiations make the six tables available to other translation units that
// declare DSTable.
template CDSTable<CDS_Stack>& DSTable<CDS_Stack>();
template CDSTable<CDS_Queue>& DSTable<CDS_Queue>();
template CDSTable<CDS_List>& DSTable<CDS_List>();
template CDSTable<CDS_Map>& DSTable<CDS_Map>();
template CDSTable<CDS_Priority>& DSTable<CDS_Priority>();
template CDSTable<CDS_Grid>& DSTable<CDS_Grid>();

namespace {

// Kept out of line and marked cold so that the lookup path stays small; every structure type
// reports the same message.
[[gnu::noinline, gnu::cold]] void ReportMissing() { ReportError("Data structure with index does not exist."); }

template <class T>
inline T* Lookup(const RValue& id) {
  // Ids are rounded from the script's real value, so 2.4 finds structure 2; an unknown id yields
  // null, and each handler then does nothing beyond what it set in r beforehand.
  T* s = DSTable<T>().Find(RoundToInt(id.val));
  if (!s) [[unlikely]] ReportMissing();
  return s;
}

// Cell coordinates and positions; kept well inside int so offsets cannot overflow.
int Pos(const RValue& v) { return std::clamp(RoundToInt(v.val), -(1 << 30), 1 << 30); }
// The 0.5 threshold makes 0.4 false and 0.5 true.
bool Flag(const RValue& v) { return v.val >= 0.5; }

void Reg(const std::string& name, TRoutine routine, int argnumb) { FunctionRegisterAscii(name.c_str(), routine, argnumb); }

// The functions that stacks, queues, lists, maps and priority queues share.
template <class T>
void RegisterCommon(const std::string& prefix) {
  // The new id is returned to the script as a real.
  Reg(prefix + "_create", QL_HANDLER { r.SetReal(DSTable<T>().Create()); }, 0);
  // Lookup runs first so that a missing id produces the error message instead of a silent Destroy.
  Reg(prefix + "_destroy", QL_HANDLER {
    if (Lookup<T>(a[0])) DSTable<T>().Destroy(RoundToInt(a[0].val));
  }, 1);
  Reg(prefix + "_clear", QL_HANDLER { if (T* s = Lookup<T>(a[0])) s->Clear(); }, 1);
  Reg(prefix + "_copy", QL_HANDLER {
    // One message at most: the source is looked at only when the target exists.
    T* to = Lookup<T>(a[0]);
    if (T* from = to ? Lookup<T>(a[1]) : nullptr) *to = *from;
  }, 2);
  Reg(prefix + "_size", QL_HANDLER { if (T* s = Lookup<T>(a[0])) r.SetReal(s->Size()); }, 1);
  // Gives 1 for an empty structure and 0 otherwise.
  Reg(prefix + "_empty", QL_HANDLER { if (T* s = Lookup<T>(a[0])) r.SetReal(s->Size() == 0 ? 1 : 0); }, 1);
  // r is set to the empty string first, so a missing structure still returns a string rather than
  // whatever r held before.
  Reg(prefix + "_write", QL_HANDLER {
    r.SetString(std::u16string());
    if (T* s = Lookup<T>(a[0])) r.SetString(DSWrite(*s));
  }, 1);
  // The second argument is taken as text and parsed by DSRead into the existing structure.
  Reg(prefix + "_read", QL_HANDLER { if (T* s = Lookup<T>(a[0])) DSRead(*s, a[1].Text()); }, 2);
}

void RegisterStack() {
  RegisterCommon<CDS_Stack>("ds_stack");
  Reg("ds_stack_push", QL_HANDLER { if (auto* s = Lookup<CDS_Stack>(a[0])) s->Push(a[1]); }, 2);
  // The value is copied into r through CopyValue, so both real and string entries come back with
  // their own type.
  Reg("ds_stack_pop", QL_HANDLER { if (auto* s = Lookup<CDS_Stack>(a[0])) CopyValue(r, s->Pop()); }, 1);
  Reg("ds_stack_top", QL_HANDLER { if (auto* s = Lookup<CDS_Stack>(a[0])) CopyValue(r, s->Top()); }, 1);
}

void RegisterQueue() {
  RegisterCommon<CDS_Queue>("ds_queue");
  Reg("ds_queue_enqueue", QL_HANDLER { if (auto* s = Lookup<CDS_Queue>(a[0])) s->Enqueue(a[1]); }, 2);
  Reg("ds_queue_dequeue", QL_HANDLER { if (auto* s = Lookup<CDS_Queue>(a[0])) CopyValue(r, s->Dequeue()); }, 1);
  Reg("ds_queue_head", QL_HANDLER { if (auto* s = Lookup<CDS_Queue>(a[0])) CopyValue(r, s->Head()); }, 1);
  Reg("ds_queue_tail", QL_HANDLER { if (auto* s = Lookup<CDS_Queue>(a[0])) CopyValue(r, s->Tail()); }, 1);
}

void RegisterList() {
  RegisterCommon<CDS_List>("ds_list");
  Reg("ds_list_add", QL_HANDLER { if (auto* s = Lookup<CDS_List>(a[0])) s->Add(a[1]); }, 2);
  // The index goes through Pos, so a huge script number is clamped to plus or minus 2^30 before it
  // reaches the list.
  Reg("ds_list_insert", QL_HANDLER { if (auto* s = Lookup<CDS_List>(a[0])) s->Insert(Pos(a[1]), a[2]); }, 3);
  Reg("ds_list_replace", QL_HANDLER { if (auto* s = Lookup<CDS_List>(a[0])) s->Replace(Pos(a[1]), a[2]); }, 3);
  Reg("ds_list_delete", QL_HANDLER { if (auto* s = Lookup<CDS_List>(a[0])) s->Delete(Pos(a[1])); }, 2);
  // The position found by FindIndex is returned as a real.
  Reg("ds_list_find_index", QL_HANDLER { if (auto* s = Lookup<CDS_List>(a[0])) r.SetReal(s->FindIndex(a[1])); }, 2);
  Reg("ds_list_find_value", QL_HANDLER {
    if (auto* s = Lookup<CDS_List>(a[0])) CopyValue(r, s->FindValue(Pos(a[1])));
  }, 2);
  // The second argument is read with Flag, so 0.5 and above count as true.
  Reg("ds_list_sort", QL_HANDLER { if (auto* s = Lookup<CDS_List>(a[0])) s->Sort(Flag(a[1])); }, 2);
  Reg("ds_list_shuffle", QL_HANDLER { if (auto* s = Lookup<CDS_List>(a[0])) s->Shuffle(); }, 1);
}

void RegisterMap() {
  RegisterCommon<CDS_Map>("ds_map");
  // Both the key and the value are passed as script values, so keys may be reals or strings.
  Reg("ds_map_add", QL_HANDLER { if (auto* s = Lookup<CDS_Map>(a[0])) s->Add(a[1], a[2]); }, 3);
  Reg("ds_map_replace", QL_HANDLER { if (auto* s = Lookup<CDS_Map>(a[0])) s->Replace(a[1], a[2]); }, 3);
  Reg("ds_map_delete", QL_HANDLER { if (auto* s = Lookup<CDS_Map>(a[0])) s->Delete(a[1]); }, 2);
  Reg("ds_map_exists", QL_HANDLER { if (auto* s = Lookup<CDS_Map>(a[0])) r.SetReal(s->Exists(a[1]) ? 1 : 0); }, 2);
  Reg("ds_map_find_value", QL_HANDLER { if (auto* s = Lookup<CDS_Map>(a[0])) CopyValue(r, s->FindValue(a[1])); }, 2);
  Reg("ds_map_find_previous", QL_HANDLER {
    if (auto* s = Lookup<CDS_Map>(a[0])) CopyValue(r, s->FindPrevious(a[1]));
  }, 2);
  Reg("ds_map_find_next", QL_HANDLER { if (auto* s = Lookup<CDS_Map>(a[0])) CopyValue(r, s->FindNext(a[1])); }, 2);
  // FindFirst and FindLast take only the map id; the found key is copied into r.
  Reg("ds_map_find_first", QL_HANDLER { if (auto* s = Lookup<CDS_Map>(a[0])) CopyValue(r, s->FindFirst()); }, 1);
  Reg("ds_map_find_last", QL_HANDLER { if (auto* s = Lookup<CDS_Map>(a[0])) CopyValue(r, s->FindLast()); }, 1);
}

void RegisterPriority() {
  RegisterCommon<CDS_Priority>("ds_priority");
  // The second argument is the value and the third its priority.
  Reg("ds_priority_add", QL_HANDLER { if (auto* s = Lookup<CDS_Priority>(a[0])) s->Add(a[1], a[2]); }, 3);
  Reg("ds_priority_change_priority", QL_HANDLER {
    if (auto* s = Lookup<CDS_Priority>(a[0])) s->ChangePriority(a[1], a[2]);
  }, 3);
  Reg("ds_priority_find_priority", QL_HANDLER {
    if (auto* s = Lookup<CDS_Priority>(a[0])) CopyValue(r, s->FindPriority(a[1]));
  }, 2);
  Reg("ds_priority_delete_value", QL_HANDLER { if (auto* s = Lookup<CDS_Priority>(a[0])) s->DeleteValue(a[1]); }, 2);
  // DeleteMin removes the entry and copies its value into r; FindMin only copies it.
  Reg("ds_priority_delete_min", QL_HANDLER {
    if (auto* s = Lookup<CDS_Priority>(a[0])) CopyValue(r, s->DeleteMin());
  }, 1);
  Reg("ds_priority_find_min", QL_HANDLER { if (auto* s = Lookup<CDS_Priority>(a[0])) CopyValue(r, s->FindMin()); }, 1);
  Reg("ds_priority_delete_max", QL_HANDLER {
    if (auto* s = Lookup<CDS_Priority>(a[0])) CopyValue(r, s->DeleteMax());
  }, 1);
  Reg("ds_priority_find_max", QL_HANDLER { if (auto* s = Lookup<CDS_Priority>(a[0])) CopyValue(r, s->FindMax()); }, 1);
}

// This message is shared by grid creation and grid resizing.
constexpr const char* kGridTooLarge = "Data structure grid too large.";

// Each call registers four script functions with op fixed at compile time. For example, "add"
// yields ds_grid_add, ds_grid_add_region, ds_grid_add_disk and ds_grid_add_grid_region.
template <RGridOp op>
void RegisterGridOps(const std::string& verb) {
  Reg("ds_grid_" + verb, QL_HANDLER {
    if (auto* g = Lookup<CDS_Grid>(a[0])) g->Apply(op, Pos(a[1]), Pos(a[2]), a[3]);
  }, 4);
  Reg("ds_grid_" + verb + "_region", QL_HANDLER {
    if (auto* g = Lookup<CDS_Grid>(a[0])) g->ApplyRegion(op, Pos(a[1]), Pos(a[2]), Pos(a[3]), Pos(a[4]), a[5]);
  }, 6);
  // The disk centre and radius are passed as raw doubles and are not clamped by Pos.
  Reg("ds_grid_" + verb + "_disk", QL_HANDLER {
    if (auto* g = Lookup<CDS_Grid>(a[0])) g->ApplyDisk(op, a[1].val, a[2].val, a[3].val, a[4]);
  }, 5);
  // The source is looked up only when the target exists, so two bad ids give a single message.
  Reg("ds_grid_" + verb + "_grid_region", QL_HANDLER {
    auto* g = Lookup<CDS_Grid>(a[0]);
    auto* source = g ? Lookup<CDS_Grid>(a[1]) : nullptr;
    if (source)
      g->ApplyGridRegion(op, *source, Pos(a[2]), Pos(a[3]), Pos(a[4]), Pos(a[5]), Pos(a[6]), Pos(a[7]));
  }, 8);
}

// For "sum" this registers ds_grid_get_sum over a rectangle and ds_grid_get_disk_sum over a
// circle.
template <CDS_Grid::RStat stat>
void RegisterGridStat(const std::string& name) {
  Reg("ds_grid_get_" + name, QL_HANDLER {
    if (auto* g = Lookup<CDS_Grid>(a[0])) r.SetReal(g->RegionStat(stat, Pos(a[1]), Pos(a[2]), Pos(a[3]), Pos(a[4])));
  }, 5);
  Reg("ds_grid_get_disk_" + name, QL_HANDLER {
    if (auto* g = Lookup<CDS_Grid>(a[0])) r.SetReal(g->DiskStat(stat, a[1].val, a[2].val, a[3].val));
  }, 4);
}

// 0: exists, 1: column, 2: row.
template <int what>
double FoundResult(bool found, int x, int y) {
  // For what 0 the result is 1 or 0. For 1 or 2, a find at cell (3, 7) gives 3 or 7, and a failed
  // search gives 0.
  if (what == 0) return found ? 1 : 0;
  if (!found) return 0;
  return what == 1 ? x : y;
}

// Registers a region search and a disk search; what selects whether the script gets existence, the
// column or the row.
template <int what>
void RegisterGridSearch(const std::string& suffix) {
  Reg("ds_grid_value_" + suffix, QL_HANDLER {
    int x = 0, y = 0;
    if (auto* g = Lookup<CDS_Grid>(a[0])) {
      // FindInRegion writes the found cell into x and y, which start at 0.
      bool found = g->FindInRegion(Pos(a[1]), Pos(a[2]), Pos(a[3]), Pos(a[4]), a[5], x, y);
      r.SetReal(FoundResult<what>(found, x, y));
    }
  }, 6);
  Reg("ds_grid_value_disk_" + suffix, QL_HANDLER {
    int x = 0, y = 0;
    if (auto* g = Lookup<CDS_Grid>(a[0])) {
      bool found = g->FindInDisk(a[1].val, a[2].val, a[3].val, a[4], x, y);
      r.SetReal(FoundResult<what>(found, x, y));
    }
  }, 5);
}

// Create, destroy, copy, size queries and cell reads are written out here rather than shared,
// because grids take sizes and coordinates.
void RegisterGrid() {
  Reg("ds_grid_create", QL_HANDLER {
    CDS_Grid grid;
    if (!grid.Resize(Pos(a[0]), Pos(a[1]))) {
      ReportError(kGridTooLarge);
      r.SetReal(-1);
      return;
    }
    int id = DSTable<CDS_Grid>().Create();
    *DSTable<CDS_Grid>().Find(id) = std::move(grid);
    r.SetReal(id);
  }, 2);
  Reg("ds_grid_destroy", QL_HANDLER {
    if (Lookup<CDS_Grid>(a[0])) DSTable<CDS_Grid>().Destroy(RoundToInt(a[0].val));
  }, 1);
  Reg("ds_grid_copy", QL_HANDLER {
    auto* to = Lookup<CDS_Grid>(a[0]);
    if (auto* from = to ? Lookup<CDS_Grid>(a[1]) : nullptr) *to = *from;
  }, 2);
  // The grid is looked up in the if-initializer, so the error is reported only when the grid
  // exists and Resize fails.
  Reg("ds_grid_resize", QL_HANDLER {
    if (auto* g = Lookup<CDS_Grid>(a[0]); g && !g->Resize(Pos(a[1]), Pos(a[2]))) ReportError(kGridTooLarge);
  }, 3);
  // The width is read straight from the grid's i_w field.
  Reg("ds_grid_width", QL_HANDLER { if (auto* g = Lookup<CDS_Grid>(a[0])) r.SetReal(g->i_w); }, 1);
  Reg("ds_grid_height", QL_HANDLER { if (auto* g = Lookup<CDS_Grid>(a[0])) r.SetReal(g->i_h); }, 1);
  Reg("ds_grid_clear", QL_HANDLER { if (auto* g = Lookup<CDS_Grid>(a[0])) g->Clear(a[1]); }, 2);
  RegisterGridOps<GRID_SET>("set");
  RegisterGridOps<GRID_ADD>("add");
  RegisterGridOps<GRID_MULTIPLY>("multiply");
  Reg("ds_grid_get", QL_HANDLER {
    if (auto* g = Lookup<CDS_Grid>(a[0])) {
      int x = Pos(a[1]), y = Pos(a[2]);
      // Reading outside the grid returns 0 instead of reporting an error.
      if (g->Inside(x, y)) CopyValue(r, g->Cell(x, y));
      else r.SetReal(0);
    }
  }, 3);
  RegisterGridStat<CDS_Grid::STAT_SUM>("sum");
  RegisterGridStat<CDS_Grid::STAT_MAX>("max");
  RegisterGridStat<CDS_Grid::STAT_MIN>("min");
  RegisterGridStat<CDS_Grid::STAT_MEAN>("mean");
  RegisterGridSearch<0>("exists");
  RegisterGridSearch<1>("x");
  RegisterGridSearch<2>("y");
  Reg("ds_grid_shuffle", QL_HANDLER { if (auto* g = Lookup<CDS_Grid>(a[0])) g->Shuffle(); }, 1);
  Reg("ds_grid_write", QL_HANDLER {
    r.SetString(std::u16string());
    if (auto* g = Lookup<CDS_Grid>(a[0])) r.SetString(DSWrite(*g));
  }, 1);
  Reg("ds_grid_read", QL_HANDLER { if (auto* g = Lookup<CDS_Grid>(a[0])) DSRead(*g, a[1].Text()); }, 2);
}

}  // namespace

// ds_set_precision is registered directly; each Register function then adds its own family of
// names.
void RegisterDataStructureFunctions() {
  FunctionRegisterAscii("ds_set_precision", QL_HANDLER { DSSetPrecision(a[0].val); }, 1);
  RegisterStack();
  RegisterQueue();
  RegisterList();
  RegisterMap();
  RegisterPriority();
  RegisterGrid();
}
