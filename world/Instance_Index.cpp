/*
 * Keeps a hashed grid of 64-pixel cells over the active instances' boxes so that searches test
 * only nearby instances. Each slot holds a copy of one instance's box, its list position and its
 * cells, and the instance's RIndexLink points back at that slot. Touch only queues a slot;
 * FlushMoved refiles queued slots at the start of each Gather. Resync reads the room list again
 * whenever the index is marked stale or its live count differs from the list's size. Gather looks
 * up the cells, sorts the hits by list position and checks them against the list, and if they
 * don't match it resyncs once and tries again.
 */
#include "world/Instance_Index.h"

#include <algorithm>

#include "world/Instance_Class.h"

namespace {
// Cells of 64 x 64 room pixels: most instances cover one to four of them.
constexpr int kCellShift = 6;
// A box over more cells than this is kept aside and offered to every search.
constexpr int64_t kBigCells = 64;
// Below this many instances a scan is as cheap as any index.
constexpr size_t kSmallList = 24;
// Rehash rounds every bucket count up to a power of two from this value, so Bucket can mask with
// size minus one.
constexpr size_t kMinBuckets = 256;

bool g_enabled = true;

// Example: -1 >> 6 is -1, 63 >> 6 is 0 and 64 >> 6 is 1, so a box from -1 to 64 spans cells -1
// through 1.
int64_t Cell(int64_t v) { return v >> kCellShift; }  // arithmetic shift: floor for negatives too
}  // namespace

void InstanceIndexSetEnabled(bool on) { g_enabled = on; }
bool InstanceIndexEnabled() { return g_enabled; }

RIndexLink::~RIndexLink() {
  if (l_index) l_index->Drop(l_slot);
}

void RIndexLink::Touch() {
  if (l_index) l_index->Touch(l_slot);
}

// Clears each linked instance's tie so that the instance's later ~RIndexLink does not call Drop on
// an index that no longer exists.
CInstanceIndex::~CInstanceIndex() {
  for (RSlot& s : x_slots)
    if (s.s_inst) s.s_inst->i_indexlink.l_index = nullptr;
}

// The dirty flag keeps a slot from entering x_moved more than once between flushes.
void CInstanceIndex::Touch(int32_t slot) {
  RSlot& s = x_slots[slot];
  if (s.s_dirty) return;
  s.s_dirty = true;
  x_moved.push_back(slot);
}

// Unfile must run first because it reads the cells recorded in the slot. The freed slot is reused
// by the next Link.
void CInstanceIndex::Drop(int32_t slot) {
  RSlot& s = x_slots[slot];
  Unfile(slot);
  s.s_inst->i_indexlink.l_index = nullptr;
  s.s_inst->i_indexlink.l_slot = -1;
  s.s_inst = nullptr;
  s.s_dirty = false;
  x_free.push_back(slot);
  --x_live;
}

// Takes the cheap path only when the index is current, the instance is unlinked and it lands
// exactly at x_live. Example: with 30 linked, position 30 is linked directly, but position 29
// marks the index stale.
void CInstanceIndex::Appended(CInstance* inst, int32_t position) {
  if (x_stale || !inst || inst->i_indexlink.l_index || position != x_live) {
    x_stale = true;
    return;
  }
  Link(inst, position);
}

// Resetting the slot clears old flags. Stamping it with x_stamp lets a Resync that is still
// running count it as seen. The first link finds no buckets and calls Rehash(256); with 256
// buckets, the 257th live instance triggers Rehash(512), which files every slot, this one
// included.
void CInstanceIndex::Link(CInstance* inst, int32_t position) {
  int32_t slot;
  if (!x_free.empty()) {
    slot = x_free.back();
    x_free.pop_back();
  } else {
    slot = static_cast<int32_t>(x_slots.size());
    x_slots.emplace_back();
  }
  RSlot& s = x_slots[slot];
  s = RSlot{};
  s.s_inst = inst;
  s.s_order = position;
  s.s_seen = x_stamp;
  inst->i_indexlink.l_index = this;
  inst->i_indexlink.l_slot = slot;
  ++x_live;
  if (x_buckets.size() < std::max(kMinBuckets, static_cast<size_t>(x_live)))
    Rehash(std::max(kMinBuckets, x_buckets.size() * 2));
  else
    File(slot);
}

// A fresh stamp marks every instance found in this reading. Null entries are skipped, and any slot
// the reading did not reach is dropped by the sweep after it.
void CInstanceIndex::Resync(const std::vector<CInstance*>& list) {
  const uint32_t stamp = ++x_stamp;
  for (size_t p = 0; p < list.size(); ++p) {
    CInstance* inst = list[p];
    if (!inst) continue;
    RIndexLink& link = inst->i_indexlink;
    if (link.l_index == this) {
      x_slots[link.l_slot].s_order = static_cast<int32_t>(p);
      x_slots[link.l_slot].s_seen = stamp;
      continue;
    }
    if (link.l_index) link.l_index->Drop(link.l_slot);  // moved here from another room's list
    Link(inst, static_cast<int32_t>(p));
  }
  // Instances that left the list (deactivated ones) leave the index.
  for (size_t k = 0; k < x_slots.size(); ++k)
    if (x_slots[k].s_inst && x_slots[k].s_seen != stamp) Drop(static_cast<int32_t>(k));
  x_stale = false;
}

// The moving instance stays dirty and stays queued, so this search still sees its old box and a
// later flush files its real one. The kept counter compacts x_moved in place.
void CInstanceIndex::FlushMoved(const CInstance* moving) {
  size_t kept = 0;
  for (int32_t slot : x_moved) {
    RSlot& s = x_slots[slot];
    if (!s.s_inst || !s.s_dirty) continue;
    if (s.s_inst == moving) {
      x_moved[kept++] = slot;
      continue;
    }
    s.s_dirty = false;
    const RBox& b = s.s_inst->i_bbox;
    s.s_box[0] = b.left, s.s_box[1] = b.top, s.s_box[2] = b.right, s.s_box[3] = b.bottom;
    // When the cells are unchanged, only the copied box is updated. Example: left moving from 10
    // to 20 stays in cell 0, so no bucket is touched.
    if (s.s_filed && Cell(b.left) == s.s_l && Cell(b.top) == s.s_t && Cell(b.right) == s.s_r &&
        Cell(b.bottom) == s.s_b)
      continue;
    Unfile(slot);
    File(slot);
  }
  x_moved.resize(kept);
}

// Needs a nonzero power-of-two bucket count. Different cells can share a bucket, and the box test
// in Gather filters out those strays.
size_t CInstanceIndex::Bucket(int64_t cx, int64_t cy) const {
  uint64_t h = static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<size_t>((h ^ (h >> 29)) & (x_buckets.size() - 1));
}

// Example: a box spanning 9 by 8 cells (72 cells) goes into x_big once instead of being pushed
// into 72 buckets.
void CInstanceIndex::File(int32_t slot) {
  RSlot& s = x_slots[slot];
  const RBox& b = s.s_inst->i_bbox;
  s.s_box[0] = b.left, s.s_box[1] = b.top, s.s_box[2] = b.right, s.s_box[3] = b.bottom;
  s.s_l = static_cast<int32_t>(Cell(b.left));
  s.s_t = static_cast<int32_t>(Cell(b.top));
  s.s_r = static_cast<int32_t>(Cell(b.right));
  s.s_b = static_cast<int32_t>(Cell(b.bottom));
  s.s_filed = true;
  s.s_big = (int64_t(s.s_r) - s.s_l + 1) * (int64_t(s.s_b) - s.s_t + 1) > kBigCells;
  if (s.s_big) {
    x_big.push_back(slot);
    return;
  }
  for (int64_t cx = s.s_l; cx <= s.s_r; ++cx)
    for (int64_t cy = s.s_t; cy <= s.s_b; ++cy) x_buckets[Bucket(cx, cy)].push_back(slot);
}

// Uses the recorded cells rather than the current box, because the box may already have changed.
// Swap-and-pop does not keep bucket order; Gather sorts its results anyway.
void CInstanceIndex::Unfile(int32_t slot) {
  RSlot& s = x_slots[slot];
  if (!s.s_filed) return;
  s.s_filed = false;
  auto remove = [slot](std::vector<int32_t>& v) {
    auto it = std::find(v.begin(), v.end(), slot);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
  };
  if (s.s_big) {
    remove(x_big);
    return;
  }
  for (int64_t cx = s.s_l; cx <= s.s_r; ++cx)
    for (int64_t cy = s.s_t; cy <= s.s_b; ++cy) remove(x_buckets[Bucket(cx, cy)]);
}

// Refiles every live slot from scratch, so x_big is cleared here and File refills it.
void CInstanceIndex::Rehash(size_t buckets) {
  size_t n = kMinBuckets;
  while (n < buckets) n *= 2;
  x_buckets.assign(n, {});
  x_big.clear();
  for (size_t k = 0; k < x_slots.size(); ++k) {
    if (!x_slots[k].s_inst) continue;
    x_slots[k].s_filed = false;
    File(static_cast<int32_t>(k));
  }
}

bool CInstanceIndex::Consistent(const std::vector<CInstance*>& list) const {
  for (const auto& [order, inst] : x_found)
    if (static_cast<size_t>(order) >= list.size() || list[order] != inst) return false;
  return true;
}

bool CInstanceIndex::Gather(const std::vector<CInstance*>& list, const RIndexArea& area, const CInstance* moving,
                            std::vector<CInstance*>& out) {
  if (!g_enabled || list.size() < kSmallList) return false;
  const int64_t cl = Cell(area.left), cr = Cell(area.right), ct = Cell(area.top), cb = Cell(area.bottom);
  if (cr < cl || cb < ct) return false;
  const int64_t cells = (cr - cl + 1) * (cb - ct + 1);
  if (cells > std::max<int64_t>(16, static_cast<int64_t>(list.size()) / 2)) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (x_stale || x_live != static_cast<int32_t>(list.size())) Resync(list);
    // No buckets means nothing was ever linked, and Bucket would then mask with a zero size.
    if (x_buckets.empty()) return false;
    FlushMoved(moving);
    // (list position, instance) of every overlapping box; an instance filed
    // in several of the cells shows up once per cell until the sort.
    x_found.clear();
    auto offer = [&](int32_t slot) {
      const RSlot& s = x_slots[slot];
      // The moving instance may be filed with an older box; the caller's test rejects it anyway.
      const int32_t* b = s.s_box;
      if (b[0] <= area.right && b[2] >= area.left && b[1] <= area.bottom && b[3] >= area.top)
        x_found.emplace_back(s.s_order, s.s_inst);
    };
    for (int64_t cx = cl; cx <= cr; ++cx)
      for (int64_t cy = ct; cy <= cb; ++cy)
        for (int32_t slot : x_buckets[Bucket(cx, cy)]) offer(slot);
    for (int32_t slot : x_big) offer(slot);
    // Sorting orders the pairs by list position, and unique removes the repeats left by instances
    // filed in several cells.
    std::sort(x_found.begin(), x_found.end());
    x_found.erase(std::unique(x_found.begin(), x_found.end()), x_found.end());
    if (!Consistent(list)) {
      x_stale = true;  // the list changed behind the room's back: read it again
      continue;
    }
    out.clear();
    for (const auto& f : x_found) out.push_back(f.second);
    return true;
  }
  return false;
}
