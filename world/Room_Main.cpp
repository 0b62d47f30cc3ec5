/*
 * Runs the live room. It owns the active and deactivated instances through raw pointers, keeps
 * per-object lists of them, both direct and through each parent chain, and records room change
 * requests in the shared run state. Each change to the membership or order of r_instance made here
 * is followed by RebuildLists, or by AppendToLists for a single appended instance, so the
 * per-object lists and the find cache match the list. The request functions only set fields of the
 * run state; none of them changes the room itself.
 */
#include "world/Room_Main.h"

#include <algorithm>

#include "world/World_Data.h"
#include "script/Code_Error.h"
#include "world/Object_Class.h"
#include "world/World_Game.h"

namespace {
// AddInstance increments first, so the first id it hands out is 100001; ids from stored rooms
// leave this counter as it is.
int32_t g_lastinstanceid = 100000;
int32_t g_lasttileid = 10000000;
}  // namespace

int32_t& LastInstanceId() { return g_lastinstanceid; }
int32_t& LastTileId() { return g_lasttileid; }

RRunState* g_run_state = nullptr;

// There is a single static state, and every call points g_run_state at it again.
RRunState& RunStateMake() {
  static RRunState state;
  g_run_state = &state;
  return state;
}

// The room owns its instances in both lists and deletes them here.
void CLiveRoom::Clear() {
  for (CInstance* i : r_instance) delete i;
  for (CInstance* i : r_instance_deact) delete i;
  r_instance.clear();
  r_instance_deact.clear();
  r_room.Clear();
  r_lasttile = -1;
  RebuildLists();
}

void CLiveRoom::AssignFromResource(const CRoom& source) {
  Clear();
  r_room = source;
  // The resource's instance list is dropped from the copy; the live instances built below stand in
  // for it.
  r_room.r_instances.clear();
  for (const RRoomInstance& d : source.r_instances) {
    // Stored data never names a missing object; such an entry is left out.
    if (!ObjectGet(d.i_objectindex)) continue;
    CInstance* inst = new CInstance();
    // The stored id is kept rather than taken from the counter.
    inst->Create(d.i_id, d.i_objectindex, d.i_x, d.i_y);
    inst->i_initcode = d.i_initcode;
    r_instance.push_back(inst);
  }
  RebuildLists();
}

CInstance* CLiveRoom::AddInstanceWithId(int32_t id, int32_t object, double x, double y) {
  CInstance* inst = new CInstance();
  inst->Create(id, object, x, y);
  r_instance.push_back(inst);
  AppendToLists(inst);
  // The new instance is last in the list, so its position is Number() - 1.
  r_index.Appended(inst, Number() - 1);
  return inst;
}

CInstance* CLiveRoom::AddInstance(int32_t object, double x, double y) {
  return AddInstanceWithId(++g_lastinstanceid, object, x, y);
}

void CLiveRoom::AppendToLists(CInstance* inst) {
  int32_t n = ObjectCount();
  // Objects added since the last rebuild get empty lists before the append.
  if (static_cast<int32_t>(r_obj_instance.size()) < n) {
    r_obj_instance.resize(n);
    r_obj_instance_recursive.resize(n);
  }
  int32_t o = inst->i_object_index;
  // An instance whose object index is outside the table stays in r_instance but goes into no
  // per-object list.
  if (o < 0 || o >= static_cast<int32_t>(r_obj_instance.size())) return;
  r_obj_instance[o].push_back(inst);
  // Each ancestor once; a cycle in the parent chain stops at the table size.
  for (int32_t steps = 0; o >= 0 && o < n && steps <= n; ++steps) {
    const CObject* obj = ObjectGet(o);
    if (!obj) break;
    r_obj_instance_recursive[o].push_back(inst);
    o = obj->o_parent;
  }
}

void CLiveRoom::RebuildLists() {
  // Clearing keeps the capacity, so a rebuild in steady state does not allocate.
  size_t n = static_cast<size_t>(ObjectCount());
  r_obj_instance.resize(n);
  r_obj_instance_recursive.resize(n);
  for (auto& l : r_obj_instance) l.clear();
  for (auto& l : r_obj_instance_recursive) l.clear();
  for (CInstance* i : r_instance) AppendToLists(i);
  // The cache holds list positions, which a rebuild may change.
  r_findcache[0] = r_findcache[1] = -1;
  r_index.ListChanged();
}

int32_t CLiveRoom::Obj_Number(int32_t o) const {
  return o >= 0 && o < static_cast<int32_t>(r_obj_instance.size()) ? static_cast<int32_t>(r_obj_instance[o].size()) : 0;
}
CInstance* CLiveRoom::Obj_Instance(int32_t o, int32_t n) const {
  if (n < 0 || n >= Obj_Number(o)) return nullptr;
  return r_obj_instance[o][n];
}
int32_t CLiveRoom::Obj_Number_Recursive(int32_t o) const {
  return o >= 0 && o < static_cast<int32_t>(r_obj_instance_recursive.size())
             ? static_cast<int32_t>(r_obj_instance_recursive[o].size())
             : 0;
}
CInstance* CLiveRoom::Obj_Instance_Recursive(int32_t o, int32_t n) const {
  if (n < 0 || n >= Obj_Number_Recursive(o)) return nullptr;
  return r_obj_instance_recursive[o][n];
}

void CLiveRoom::RemoveMarked() {
  // Survivors are compacted to the front in their order, and the lists are rebuilt only when
  // something was deleted.
  size_t kept = 0;
  bool freed = false;
  for (CInstance* i : r_instance) {
    if (i->i_marked) {
      delete i;
      freed = true;
    } else {
      r_instance[kept++] = i;
    }
  }
  r_instance.resize(kept);
  if (freed) RebuildLists();
}

void CLiveRoom::UpdateActive() {
  int j = 0, l = 0;
  for (CInstance* i : r_instance) j += i->i_deactivated ? 1 : 0;
  for (CInstance* i : r_instance_deact) l += i->i_deactivated ? 0 : 1;
  // Counts the instances whose flag disagrees with the list that holds them; when all agree,
  // nothing moves.
  if (j == 0 && l == 0) return;
  if (l > 0) {
    std::vector<CInstance*> stay;
    // Reactivated instances go to the end of r_instance in their order, before the newly
    // deactivated ones are taken out.
    for (CInstance* i : r_instance_deact) (i->i_deactivated ? stay : r_instance).push_back(i);
    r_instance_deact.swap(stay);
  }
  if (j > 0) {
    std::vector<CInstance*> stay;
    for (CInstance* i : r_instance) (i->i_deactivated ? r_instance_deact : stay).push_back(i);
    r_instance.swap(stay);
  }
  RebuildLists();
}

void CLiveRoom::SortInstances() {
  // Greater depth comes first, and the stable sort keeps list order among equal depths, so depths
  // 0, 10a, 10b become 10a, 10b, 0.
  auto deeper = [](const CInstance* a, const CInstance* b) { return a->i_depth > b->i_depth; };
  if (std::is_sorted(r_instance.begin(), r_instance.end(), deeper)) return;
  std::stable_sort(r_instance.begin(), r_instance.end(), deeper);
  RebuildLists();  // the per-object lists follow the list order
}

void CLiveRoom::ScrollBackground() {
  for (CBack& b : r_room.r_background) {
    b.x += b.hspeed;
    b.y += b.vspeed;
  }
}

// The two most recent hit positions are tried first, then a scan from the end, so with a
// duplicated id the latest instance in the list wins.
CInstance* CLiveRoom::FindId(int32_t id) {
  int32_t n = Number();
  // A cached hit on a marked instance may hide the changed instance that now
  // carries the id further back, so it falls through to the scan.
  for (int32_t& c : r_findcache)
    if (c >= 0 && c < n && r_instance[c]->i_id == id && !r_instance[c]->i_marked) return r_instance[c];
  for (int32_t p = n - 1; p >= 0; --p) {
    if (r_instance[p]->i_id == id) {
      // The older hit moves to the second slot.
      r_findcache[1] = r_findcache[0];
      r_findcache[0] = p;
      return r_instance[p];
    }
  }
  return nullptr;
}

// ---- room requests ----

namespace {
const std::vector<int32_t>& RoomOrder() {
  static const std::vector<int32_t> none;
  // The order is empty when no game is loaded, so both previous and next give -1.
  return WorldGame() ? WorldGame()->g_roomorder : none;
}
void FatalRequest(const std::u16string& message) {
  // Reports the message and replaces any pending request with REQUEST_ABORT.
  ErrorReport(message, true);
  RunState().room_request = REQUEST_ABORT;
}
// Decimal digits are ASCII, so widening each char gives the same text.
std::u16string Decimal(int64_t v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}
}  // namespace

void GotoRoom(int32_t index, int32_t transition) {
  RRunState& s = RunState();
  // The request is stored before the check, and for a bad index it is then overwritten with the
  // abort.
  s.room_request = index;
  s.transition_kind = transition;
  if (!RoomGet(index)) FatalRequest(u"Unexisting room number: " + Decimal(index));
}

int32_t RoomPrevious(int32_t room) {
  const std::vector<int32_t>& o = RoomOrder();
  // The search starts at the second entry, so the first room and a room not in the order both give
  // -1.
  for (size_t i = 1; i < o.size(); ++i)
    if (o[i] == room) return o[i - 1];
  return -1;
}

int32_t RoomNext(int32_t room) {
  const std::vector<int32_t>& o = RoomOrder();
  if (o.size() < 2) return -1;
  // Searches back from the next-to-last entry: with the order 3, 5, 7, RoomNext(5) is 7 and
  // RoomNext(7) is -1.
  for (size_t i = o.size() - 1; i-- > 0;)
    if (o[i] == room) return o[i + 1];
  return -1;
}

void GotoPreviousRoom(int32_t transition) {
  const std::vector<int32_t>& o = RoomOrder();
  // Only a known first room is caught here; with an empty order, the request for -1 goes on to the
  // check in GotoRoom.
  if (!o.empty() && o.front() == RunState().room_index) {
    FatalRequest(u"Moving to previous room before the first room.");
    return;
  }
  GotoRoom(RoomPrevious(RunState().room_index), transition);
}

void GotoNextRoom(int32_t transition) {
  const std::vector<int32_t>& o = RoomOrder();
  if (!o.empty() && o.back() == RunState().room_index) {
    FatalRequest(u"Moving to next room after the last room.");
    return;
  }
  GotoRoom(RoomNext(RunState().room_index), transition);
}

// The current room is requested again.
void RestartRoom(int32_t transition) { GotoRoom(RunState().room_index, transition); }
void EndGame() { RunState().room_request = REQUEST_END; }
void RestartGame() { RunState().room_request = REQUEST_RESTART; }
void LoadGameRequest(const std::u16string& file) {
  // The file is stored before the request is set.
  RunState().load_file = file;
  RunState().room_request = REQUEST_LOAD;
}
