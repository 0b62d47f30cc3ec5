#pragma once
// A spatial index of the bounding boxes of a room's active instances, so that
// the placement and collision searches test only the instances near the place
// they ask about instead of the whole list.
//
// The index never decides anything by itself: it only hands out candidates,
// every instance whose box may overlap an area, in the order of the room's
// instance list. The callers run the same tests as a plain scan of the list
// would, over those candidates, so results (and which instance comes first)
// are exactly those of the scan.
//
// Keeping it exact: an instance is linked to the index of its room. Every
// change of its box goes through `CInstance::ComputeBoundingBox` (or `Assign`)
// which marks it as moved; moved instances are put into their new cells just
// before the next search. Any change of the room's lists (adding, removing,
// deactivating, sorting) reaches the index through the room, which makes it
// read the list again at the next search.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CInstance;
class CInstanceIndex;

// The tie between an instance and the index that holds it. Copying an
// instance never copies the tie: a copy is not in any index until a room
// puts it there. Destroying a linked instance takes it out of the index.
struct RIndexLink {
  CInstanceIndex* l_index = nullptr;
  int32_t l_slot = -1;

  RIndexLink() = default;
  RIndexLink(const RIndexLink&) {}
  RIndexLink& operator=(const RIndexLink&) { return *this; }
  ~RIndexLink();
  // The instance's box changed.
  void Touch();
};

// An inclusive area of room pixels (64-bit so that far boxes cannot overflow).
struct RIndexArea {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
};

class CInstanceIndex {
 public:
  CInstanceIndex() = default;
  CInstanceIndex(const CInstanceIndex&) = delete;
  CInstanceIndex& operator=(const CInstanceIndex&) = delete;
  ~CInstanceIndex();

  // The room's list was rebuilt, reordered or shortened: read it again before the next search.
  void ListChanged() { x_stale = true; }
  // An instance was appended at the end of the room's list, at that position.
  void Appended(CInstance* inst, int32_t position);

  // Collects every instance of `list` (the room's active list) whose box
  // overlaps the area, sorted by list position, into `out`. `moving` is an
  // instance the caller has moved only for the duration of the search (and
  // that the search ignores): it is left where it is in the index. False when
  // the area is so large that scanning the list is cheaper; `out` is then
  // undefined and the caller scans.
  bool Gather(const std::vector<CInstance*>& list, const RIndexArea& area, const CInstance* moving,
              std::vector<CInstance*>& out);

  // Counts for tests and measurements.
  int32_t Linked() const { return x_live; }

 private:
  friend struct RIndexLink;
  struct RSlot {
    // What a search reads first, together: box, list position, instance.
    int32_t s_box[4] = {0, 0, 0, 0};  // the box when last filed: searches read it here, not in the instance
    int32_t s_order = 0;  // position in the room's list
    uint32_t s_seen = 0;  // the last reading of the list that found it
    CInstance* s_inst = nullptr;  // null: free slot
    int32_t s_l = 0, s_t = 0, s_r = 0, s_b = 0;  // cells the slot is filed under
    bool s_dirty = false;
    bool s_filed = false;
    bool s_big = false;  // too many cells: always a candidate
  };

  void Touch(int32_t slot);
  void Drop(int32_t slot);
  void Link(CInstance* inst, int32_t position);
  void Resync(const std::vector<CInstance*>& list);
  void FlushMoved(const CInstance* moving);
  void File(int32_t slot);
  void Unfile(int32_t slot);
  void Rehash(size_t buckets);
  size_t Bucket(int64_t cx, int64_t cy) const;
  // Every instance found sits at its position in the list.
  bool Consistent(const std::vector<CInstance*>& list) const;

  std::vector<RSlot> x_slots;
  std::vector<int32_t> x_free;
  std::vector<int32_t> x_moved;
  std::vector<std::vector<int32_t>> x_buckets;
  std::vector<int32_t> x_big;
  std::vector<std::pair<int32_t, CInstance*>> x_found;
  uint32_t x_stamp = 0;
  int32_t x_live = 0;
  bool x_stale = true;
};

// The searches use the index when this is on (the default); off makes them
// scan the lists, which tests and measurements compare against.
void InstanceIndexSetEnabled(bool on);
bool InstanceIndexEnabled();
