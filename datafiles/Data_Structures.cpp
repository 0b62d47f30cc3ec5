/*
 * Implements the script's data structures over RValue: stack, queue, list, sorted map, priority
 * queue and a two-dimensional grid. They share one tolerant comparison, in which reals within
 * g_precision of each other are equal and any real sorts before any string. The stack, queue, list
 * and priority queue keep a count apart from their value arrays, which Reserve grows 16 slots at a
 * time, so slots past the count can hold stale values. The map keeps sorted entries in blocks with
 * cached key heads, and the priority queue keeps a std::set index beside its arrays for fast
 * extremes.
 */
#include "datafiles/Data_Structures.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "script/Function_Random.h"

namespace {
// Tolerance of the real comparison. DSSetPrecision stores its absolute value, and zero makes
// Compare use a relative tolerance instead.
double g_precision = 0.00000001;

// Grows a value array by 16 slots when `used` has reached its capacity.
void Reserve(RValues& values, int used) {
  // Callers write at index used right after this call, so the array must already reach past it.
  if (used >= static_cast<int>(values.size())) values.resize(values.size() + 16);
}
}  // namespace

double DSPrecision() { return g_precision; }
void DSSetPrecision(double precision) { g_precision = std::fabs(precision); }

namespace {
// Ordinal comparison of the code units; a proper prefix is smaller.
inline int CompareText(const RValue& a, const RValue& b) {
  if (a.SharesText(b)) return 0;
  const std::u16string &x = a.Text(), &y = b.Text();
  size_t n = std::min(x.size(), y.size());
  const char16_t *p = x.data(), *q = y.data();
  for (size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  // With the shared part equal, the shorter text is smaller. Example: "ab" against "abc" gives -1.
  return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

// ValueCompare, inlined into the searches of this file.
inline int Compare(const RValue& a, const RValue& b) {
  if (a.IsReal() && b.IsReal()) {
    double tolerance = g_precision;
    // Example with precision 0: comparing 1e6 with 1e6 + 1e-7 gives tolerance 1e-6, so the two
    // compare equal.
    if (tolerance == 0) tolerance = std::max(std::min(std::fabs(a.val), std::fabs(b.val)) * 1e-12, 1e-12);
    if (std::fabs(a.val - b.val) <= tolerance) return 0;
    return a.val < b.val ? -1 : 1;
  }
  if (a.IsString() && b.IsString()) return CompareText(a, b);
  // A real is smaller than a string, whichever side it is on.
  return a.IsReal() ? -1 : 1;
}
}  // namespace

int ValueCompare(const RValue& a, const RValue& b) { return Compare(a, b); }

// ADD with mismatched types replaces the cell with the value. MULTIPLY leaves the cell unchanged
// unless both are reals.
void ValueOperation(RGridOp op, RValue& cell, const RValue& value) {
  switch (op) {
    case GRID_SET:
      cell = value;
      break;
    case GRID_ADD:
      if (cell.IsReal() && value.IsReal()) cell.SetReal(cell.val + value.val);
      else if (cell.IsString() && value.IsString()) cell.SetString(cell.Text() + value.Text());
      else cell = value;
      break;
    case GRID_MULTIPLY:
      if (cell.IsReal() && value.IsReal()) cell.SetReal(cell.val * value.val);
      break;
  }
}

// ---- stack ----

void CDS_Stack::Push(const RValue& v) {
  Reserve(i_val, i_numb);
  i_val[i_numb++] = v;
}

RValue CDS_Stack::Pop() {
  // An empty stack returns a default value and stays empty.
  if (i_numb == 0) return {};
  return i_val[--i_numb];
}

RValue CDS_Stack::Top() const { return i_numb == 0 ? RValue() : i_val[i_numb - 1]; }

// ---- queue ----

void CDS_Queue::Enqueue(const RValue& v) {
  // i_last is the head slot and i_first is one past the tail, so a value is appended at i_first.
  Reserve(i_val, i_first);
  i_val[i_first++] = v;
}

RValue CDS_Queue::Dequeue() {
  if (Size() <= 0) return {};
  RValue v = i_val[i_last++];
  // Once most of the array lies before the live range, move it down so the
  // array does not grow for a queue of constant size.
  if (i_last > 16 && i_last > i_first / 2) {
    for (int k = 0; k < i_first - i_last; ++k) i_val[k] = i_val[k + i_last];
    i_first -= i_last;
    i_last = 0;
  }
  return v;
}

RValue CDS_Queue::Head() const { return Size() <= 0 ? RValue() : i_val[i_last]; }
RValue CDS_Queue::Tail() const { return Size() <= 0 ? RValue() : i_val[i_first - 1]; }

// ---- list ----

void CDS_List::Add(const RValue& v) {
  Reserve(i_val, i_numb);
  i_val[i_numb++] = v;
}

void CDS_List::Insert(int pos, const RValue& v) {
  // pos may equal the count, which appends; any other out-of-range position is ignored.
  if (pos < 0 || pos > i_numb) return;
  Reserve(i_val, i_numb);
  // Shifting starts from the end so that no value is overwritten before it moves.
  for (int k = i_numb; k > pos; --k) i_val[k] = i_val[k - 1];
  i_val[pos] = v;
  ++i_numb;
}

void CDS_List::Replace(int pos, const RValue& v) {
  if (pos >= 0 && pos < i_numb) i_val[pos] = v;
}

void CDS_List::Delete(int pos) {
  if (pos < 0 || pos >= i_numb) return;
  for (int k = pos; k < i_numb - 1; ++k) i_val[k] = i_val[k + 1];
  --i_numb;
}

int CDS_List::FindIndex(const RValue& v) const {
  // Uses the tolerant comparison and returns the first match.
  for (int k = 0; k < i_numb; ++k)
    if (Compare(i_val[k], v) == 0) return k;
  return -1;
}

RValue CDS_List::FindValue(int pos) const { return (pos >= 0 && pos < i_numb) ? i_val[pos] : RValue(); }

namespace {
// Exact order of values: reals by value, then strings by their characters.
bool ExactLess(const RValue& a, const RValue& b) {
  // Exact order: reals by value with no tolerance, then strings by code units, the same order
  // CompareText gives.
  if (a.IsReal() != b.IsReal()) return a.IsReal();
  if (a.IsReal()) return a.val < b.val;
  return a.Text() < b.Text();
}
bool ExactEqual(const RValue& a, const RValue& b) { return !ExactLess(a, b) && !ExactLess(b, a); }
}  // namespace

void CDS_List::InsertionSort(bool ascending) {
  // Stable when ascending; descending reverses equal values.
  for (int k = 1; k < i_numb; ++k) {
    RValue moving = std::move(i_val[k]);
    int j = k;
    while (j > 0) {
      int c = ValueCompare(i_val[j - 1], moving);
      // Ascending stops at a neighbour that is not greater, so equal values keep their order.
      // Descending stops only at a strictly greater neighbour, so the moving value passes its
      // equals.
      if (ascending ? c <= 0 : c > 0) break;
      i_val[j] = std::move(i_val[j - 1]);
      --j;
    }
    i_val[j] = std::move(moving);
  }
}

// The insertion sort's result through a merge sort, when that is certain to be
// the same: the tolerant comparison must agree with the exact order on every
// pair. It does when neighbours in exact order are either exactly equal or
// compare unequal (tolerances only widen towards neighbours). Descending
// insertion puts each value before its equals, which a stable sort of the
// reversed list does too.
bool CDS_List::MergeSort(bool ascending) {
  // A NaN precision or non-finite reals can make the tolerant comparison disagree with exact
  // order, so the caller falls back to insertion.
  if (std::isnan(DSPrecision())) return false;
  for (int k = 0; k < i_numb; ++k)
    if (i_val[k].IsReal() && !std::isfinite(i_val[k].val)) return false;
  RValues sorted(i_val.begin(), i_val.begin() + i_numb);
  if (ascending) {
    std::stable_sort(sorted.begin(), sorted.end(), ExactLess);
  } else {
    // Reversing first makes the stable descending sort put later equal values first, as descending
    // insertion does.
    std::reverse(sorted.begin(), sorted.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const RValue& a, const RValue& b) { return ExactLess(b, a); });
  }
  // Example with precision 0.01: 1.0 and 1.005 are not exactly equal but compare equal, so the
  // result is rejected and the insertion sort decides.
  for (int k = 1; k < i_numb; ++k)
    if (!ExactEqual(sorted[k - 1], sorted[k]) && ValueCompare(sorted[k - 1], sorted[k]) == 0) return false;
  std::move(sorted.begin(), sorted.end(), i_val.begin());
  return true;
}

void CDS_List::Sort(bool ascending) {
  // Either way the list ends in the order the insertion sort would give.
  if (!MergeSort(ascending)) InsertionSort(ascending);
}

void CDS_List::Shuffle() {
  if (i_numb <= 0) return;
  // Performs 8 times the count of random swaps of two positions, which may be the same position.
  for (int k = 0; k < 8 * i_numb; ++k) {
    uint32_t a = RandomBelow(i_numb), b = RandomBelow(i_numb);
    std::swap(i_val[a], i_val[b]);
  }
}

// ---- map ----

size_t CDS_Map::BlockOf(int index) const {
  // m_start holds each block's first index in ascending order, so this finds the last block
  // starting at or before index. Example: starts {0, 100, 250} and index 120 give block 1 at
  // offset 20.
  auto after = std::upper_bound(m_start.begin(), m_start.end(), index);
  return static_cast<size_t>(after - m_start.begin()) - 1;
}

const CDS_Map::REntry& CDS_Map::Entry(int index) const {
  size_t b = BlockOf(index);
  return m_blocks[b][index - m_start[b]];
}

// hint is the block of the previous lookup. Searches probe nearby indexes, so the binary search in
// BlockOf runs only when index falls outside that block.
const CDS_Map::REntry& CDS_Map::EntryNear(int index, size_t& hint) const {
  int offset = index - m_start[hint];
  if (offset < 0 || offset >= static_cast<int>(m_blocks[hint].size())) {
    hint = BlockOf(index);
    offset = index - m_start[hint];
  }
  return m_blocks[hint][offset];
}

// After a block gains or loses one entry, every later block's start moves by the same amount.
void CDS_Map::ShiftStarts(size_t after, int by) {
  for (size_t b = after + 1; b < m_start.size(); ++b) m_start[b] += by;
}

void CDS_Map::InsertAt(int index, REntry entry) {
  if (m_blocks.empty()) {
    m_blocks.emplace_back();
    m_start.push_back(0);
  }
  // An index at the very end belongs to the last block.
  size_t b = index == i_numb ? m_blocks.size() - 1 : BlockOf(index);
  auto& block = m_blocks[b];
  block.insert(block.begin() + (index - m_start[b]), std::move(entry));
  ShiftStarts(b, 1);
  ++i_numb;
  // An oversized block is split at its midpoint. The upper half becomes a new block starting half
  // entries after this one.
  if (block.size() > kBlockMax) {
    size_t half = block.size() / 2;
    std::vector<REntry> upper(std::make_move_iterator(block.begin() + half), std::make_move_iterator(block.end()));
    block.resize(half);
    m_blocks.insert(m_blocks.begin() + b + 1, std::move(upper));
    m_start.insert(m_start.begin() + b + 1, m_start[b] + static_cast<int>(half));
  }
}

void CDS_Map::EraseAt(int index) {
  size_t b = BlockOf(index);
  auto& block = m_blocks[b];
  block.erase(block.begin() + (index - m_start[b]));
  ShiftStarts(b, -1);
  --i_numb;
  // An emptied block is removed, so no two blocks share a start and BlockOf never lands on an
  // empty one.
  if (block.empty()) {
    m_blocks.erase(m_blocks.begin() + b);
    m_start.erase(m_start.begin() + b);
  }
}

void CDS_Map::Clear() {
  i_numb = 0;
  m_blocks.clear();
  m_start.clear();
}

// values must have at least as many entries as keys. The entries keep the given order, and the
// searches rely on that order being sorted.
void CDS_Map::Assign(const RValues& keys, const RValues& values) {
  Clear();
  for (size_t k = 0; k < keys.size(); ++k) {
    if (k % kBlockMax == 0) {
      m_blocks.emplace_back();
      m_start.push_back(static_cast<int>(k));
    }
    m_blocks.back().push_back({keys[k], values[k], HeadOf(keys[k])});
  }
  i_numb = static_cast<int>(keys.size());
}

// The first 8 code units are packed 16 bits each, units 0 to 3 into high and 4 to 7 into low,
// earliest unit highest and missing units as 0. Comparing high and then low as unsigned numbers
// follows code unit order. Non-string keys get the default head.
CDS_Map::RKeyHead CDS_Map::HeadOf(const RValue& key) {
  RKeyHead head;
  if (!key.IsString()) return head;
  const std::u16string& text = key.Text();
  head.length = text.size();
  for (size_t k = 0; k < 8; ++k) {
    uint64_t unit = k < text.size() ? text[k] : 0;
    (k < 4 ? head.high : head.low) |= unit << (16 * (3 - k % 4));
  }
  return head;
}

// Compare(entry.key, key), mostly without touching the key texts.
int CDS_Map::CompareEntry(const REntry& entry, const RValue& key, const RKeyHead& head) {
  // Keys that are not both strings use the full comparison, heads unused.
  if (!entry.key.IsString() || !key.IsString()) return Compare(entry.key, key);
  const RKeyHead& mine = entry.head;
  if (mine.high != head.high) return mine.high < head.high ? -1 : 1;
  if (mine.low != head.low) return mine.low < head.low ? -1 : 1;
  // Equal heads: a text within 8 units is a prefix of the other (missing
  // units pack as 0 but length tells them apart).
  if (mine.length <= 8 && head.length <= 8) return mine.length < head.length ? -1 : (mine.length > head.length ? 1 : 0);
  // Equal heads with either text longer than 8 units need the full text comparison.
  return CompareText(entry.key, key);
}

// Ranges of more than 8 keys are halved; shorter ones are scanned.
int CDS_Map::LowerBound(const RValue& key) const {
  RKeyHead head = HeadOf(key);
  size_t block = 0;
  int low = 0, high = i_numb;
  // Halves down to a window of at most 8 entries, then scans it. Returns the first index whose key
  // is not less than key, or the count if none is.
  while (high - low > 8) {
    int mid = (low + high) / 2;
    if (CompareEntry(EntryNear(mid, block), key, head) < 0) low = mid + 1;
    else high = mid;
  }
  for (int k = low; k < high; ++k)
    if (CompareEntry(EntryNear(k, block), key, head) >= 0) return k;
  return high;
}

// Returns the last index whose key is not greater than key, or -1 if none is.
int CDS_Map::UpperIndex(const RValue& key) const {
  RKeyHead head = HeadOf(key);
  size_t block = 0;
  int low = 0, high = i_numb;
  while (high - low > 8) {
    int mid = (low + high) / 2;
    if (CompareEntry(EntryNear(mid, block), key, head) <= 0) low = mid + 1;
    else high = mid;
  }
  for (int k = high - 1; k >= low; --k)
    if (CompareEntry(EntryNear(k, block), key, head) <= 0) return k;
  return low - 1;
}

int CDS_Map::Find(const RValue& key) const {
  int at = LowerBound(key);
  // LowerBound gives the first entry not less than key, so only that entry can be the first equal
  // one.
  return (at < i_numb && Compare(Key(at), key) == 0) ? at : -1;
}

// Inserts after all entries equal to key, so duplicates are kept in insertion order and Find
// returns the earliest of them.
void CDS_Map::Add(const RValue& key, const RValue& v) { InsertAt(UpperIndex(key) + 1, {key, v, HeadOf(key)}); }

void CDS_Map::Replace(const RValue& key, const RValue& v) {
  if (int at = Find(key); at >= 0) Entry(at).val = v;
}

void CDS_Map::Delete(const RValue& key) {
  if (int at = Find(key); at >= 0) EraseAt(at);
}

bool CDS_Map::Exists(const RValue& key) const { return Find(key) >= 0; }

RValue CDS_Map::FindValue(const RValue& key) const {
  int at = Find(key);
  return at >= 0 ? Value(at) : RValue();
}

// Returns the last key strictly less than key, or a default value when none is.
RValue CDS_Map::FindPrevious(const RValue& key) const {
  int at = LowerBound(key);
  if (at >= i_numb) return i_numb > 0 ? Key(i_numb - 1) : RValue();
  return at > 0 ? Key(at - 1) : RValue();
}

// Returns the first key strictly greater than key, or a default value when none is.
RValue CDS_Map::FindNext(const RValue& key) const {
  int at = UpperIndex(key) + 1;
  return at < i_numb ? Key(at) : RValue();
}

RValue CDS_Map::FindFirst() const { return i_numb > 0 ? Key(0) : RValue(); }
RValue CDS_Map::FindLast() const { return i_numb > 0 ? Key(i_numb - 1) : RValue(); }

// ---- priority queue ----

namespace {
// Strings and finite reals go into the ordered index; NaN and infinite priorities are only counted
// in p_unordered.
bool Ordered(const RValue& priority) { return priority.IsString() || std::isfinite(priority.val); }
}  // namespace

bool CDS_Priority::ROrderLess::operator()(const ROrderKey& a, const ROrderKey& b) const {
  const RValue &x = a.priority, &y = b.priority;
  if (x.IsReal() != y.IsReal()) return x.IsReal();
  if (x.IsReal()) {
    if (x.val != y.val) return x.val < y.val;
  } else if (int c = x.Text().compare(y.Text()); c != 0) {
    return c < 0;
  }
  // Ties are broken by storage index, so each stored entry is a distinct member of the set.
  return a.index < b.index;
}

void CDS_Priority::Index(int index) {
  // Must see the same priority as when the entry was indexed, which is why ChangePriority
  // unindexes before it changes the priority.
  if (Ordered(i_priority[index])) p_order.insert({i_priority[index], index});
  else ++p_unordered;
}

void CDS_Priority::Unindex(int index) {
  if (Ordered(i_priority[index])) p_order.erase({i_priority[index], index});
  else --p_unordered;
}

void CDS_Priority::RebuildOrder() {
  p_order.clear();
  p_unordered = 0;
  for (int k = 0; k < i_numb; ++k) Index(k);
}

void CDS_Priority::Clear() {
  i_numb = 0;
  p_order.clear();
  p_unordered = 0;
}

void CDS_Priority::Add(const RValue& v, const RValue& priority) {
  Reserve(i_val, i_numb);
  Reserve(i_priority, i_numb);
  i_val[i_numb] = v;
  i_priority[i_numb] = priority;
  Index(i_numb);
  ++i_numb;
}

int CDS_Priority::Find(const RValue& v) const {
  for (int k = 0; k < i_numb; ++k)
    if (ValueCompare(i_val[k], v) == 0) return k;
  return -1;
}

void CDS_Priority::ChangePriority(const RValue& v, const RValue& priority) {
  int at = Find(v);
  if (at < 0) return;
  Unindex(at);
  i_priority[at] = priority;
  Index(at);
}

RValue CDS_Priority::FindPriority(const RValue& v) const {
  int at = Find(v);
  return at >= 0 ? i_priority[at] : RValue();
}

void CDS_Priority::RemoveAt(int index) {
  // Removal moves the last entry into the hole and reindexes it under its new index. This changes
  // the storage order that ScanExtreme's tie choice depends on.
  Unindex(index);
  --i_numb;
  if (index == i_numb) return;
  Unindex(i_numb);
  i_val[index] = i_val[i_numb];
  i_priority[index] = i_priority[i_numb];
  Index(index);
}

void CDS_Priority::DeleteValue(const RValue& v) {
  if (int at = Find(v); at >= 0) RemoveAt(at);
}

int CDS_Priority::ScanExtreme(int direction) const {
  if (i_numb == 0) return -1;
  int best = 0;
  for (int k = 1; k < i_numb; ++k)
    if (ValueCompare(i_priority[k], i_priority[best]) == direction) best = k;
  return best;
}

// The comparison's tolerance makes "equal" intransitive, so the scan's pick
// can depend on storage order. The index answers only when that cannot
// happen: the exactly equal extreme priorities are separated by more than
// the tolerance from all others. Then every other priority compares strictly
// past them and they compare equal among themselves, so the scan settles on
// the first of them in storage order, which is the first of their run in the
// index. Otherwise the scan itself decides.
int CDS_Priority::ExtremeIndex(int direction) const {
  if (i_numb == 0) return -1;
  if (p_unordered > 0 || std::isnan(g_precision)) return ScanExtreme(direction);
  if (direction < 0) {
    auto first = p_order.begin();
    // upper_bound with the largest index skips the whole run of exactly equal minima. Example with
    // precision 0.01: priorities 1.0, 1.0 and 1.005 make beyond 1.005, which compares equal to
    // 1.0, so the scan decides.
    auto beyond = p_order.upper_bound({first->priority, INT32_MAX});
    if (beyond == p_order.end() || ValueCompare(beyond->priority, first->priority) > 0) return first->index;
  } else {
    // lower_bound with the smallest index finds the first entry of the run of exactly equal
    // maxima, which is also its lowest storage index.
    auto run = p_order.lower_bound({std::prev(p_order.end())->priority, INT32_MIN});
    if (run == p_order.begin() || ValueCompare(std::prev(run)->priority, run->priority) < 0) return run->index;
  }
  return ScanExtreme(direction);
}

RValue CDS_Priority::Take(int index, bool remove) {
  // A negative index, as from an empty queue, gives a default value.
  if (index < 0) return {};
  RValue v = i_val[index];
  if (remove) RemoveAt(index);
  return v;
}

// ---- grid ----

bool CDS_Grid::Resize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  // Negative sizes become 0, and the cell count is checked in 64 bits. A refused size returns
  // false with the grid unchanged.
  if (static_cast<int64_t>(w) * h > kMaxCells) return false;
  RValues cells(static_cast<size_t>(w) * h);
  for (int x = 0; x < std::min(w, i_w); ++x)
    for (int y = 0; y < std::min(h, i_h); ++y) cells[static_cast<size_t>(x) * h + y] = Cell(x, y);
  i_val = std::move(cells);
  i_w = w;
  i_h = h;
  return true;
}

void CDS_Grid::Clear(const RValue& v) { std::fill(i_val.begin(), i_val.end(), v); }

void CDS_Grid::Apply(RGridOp op, int x, int y, const RValue& v) {
  if (Inside(x, y)) ValueOperation(op, Cell(x, y), v);
}

RGridRect CDS_Grid::Region(int x1, int y1, int x2, int y2) const {
  // Normalizes the corners and clips them to the grid. A region wholly outside comes out with x1 >
  // x2 or y1 > y2, so loops over it do nothing. Example: x1 -5, x2 3 and width 10 give columns 0
  // to 3.
  return {std::max(std::min(x1, x2), 0), std::max(std::min(y1, y2), 0), std::min(std::max(x1, x2), i_w - 1),
          std::min(std::max(y1, y2), i_h - 1)};
}

void CDS_Grid::ApplyRegion(RGridOp op, int x1, int y1, int x2, int y2, const RValue& v) {
  RGridRect r = Region(x1, y1, x2, y2);
  for (int x = r.x1; x <= r.x2; ++x)
    for (int y = r.y1; y <= r.y2; ++y) ValueOperation(op, Cell(x, y), v);
}

template <class F>
void CDS_Grid::ForDisk(double x, double y, double r, F&& visit) const {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r)) return;
  // Visits each cell whose integer coordinates lie within or on the circle, inside the clipped
  // bounding box. Example: centre (2, 2) and r 1 give five cells, the centre and its four
  // neighbours.
  double left = std::max(std::floor(x - r), 0.0), right = std::min(std::ceil(x + r), i_w - 1.0);
  double top = std::max(std::floor(y - r), 0.0), bottom = std::min(std::ceil(y + r), i_h - 1.0);
  for (double i = left; i <= right; ++i)
    for (double j = top; j <= bottom; ++j)
      if ((i - x) * (i - x) + (j - y) * (j - y) <= r * r) visit(static_cast<int>(i), static_cast<int>(j));
}

void CDS_Grid::ApplyDisk(RGridOp op, double x, double y, double r, const RValue& v) {
  ForDisk(x, y, r, [&](int i, int j) { ValueOperation(op, const_cast<RValue&>(Cell(i, j)), v); });
}

void CDS_Grid::ApplyGridRegion(RGridOp op, const CDS_Grid& source, int x1, int y1, int x2, int y2, int xpos,
                               int ypos) {
  RGridRect r = source.Region(x1, y1, x2, y2);
  // A negative destination shifts the source start instead. Example: xpos -2 with r.x1 0 gives
  // r.x1 2 and xpos 0.
  if (xpos < 0) { r.x1 -= xpos; xpos = 0; }
  if (ypos < 0) { r.y1 -= ypos; ypos = 0; }
  // Trims the source extent so the destination stays inside this grid.
  r.x2 = std::min(r.x2, r.x1 + (i_w - 1 - xpos));
  r.y2 = std::min(r.y2, r.y1 + (i_h - 1 - ypos));
  if (r.x1 > r.x2 || r.y1 > r.y2) return;
  // Processing away from the destination makes a copy within one grid behave
  // like an overlapping memory move.
  bool backX = xpos > r.x1, backY = ypos > r.y1;
  for (int ci = 0; ci <= r.x2 - r.x1; ++ci) {
    int i = backX ? r.x2 - ci : r.x1 + ci;
    for (int cj = 0; cj <= r.y2 - r.y1; ++cj) {
      int j = backY ? r.y2 - cj : r.y1 + cj;
      // The value is copied first, because source and destination can be cells of the same grid.
      RValue value = source.Cell(i, j);
      ValueOperation(op, Cell(xpos + i - r.x1, ypos + j - r.y1), value);
    }
  }
}

namespace {
struct RStatAccumulator {
  // Cells that are not reals are skipped. With no real cell, sum and mean are 0 and max and min
  // return their starting values.
  double sum = 0, max = -100000000, min = 100000000;
  int count = 0;
  void Add(const RValue& v) {
    if (!v.IsReal()) return;
    sum += v.val;
    ++count;
    if (v.val > max) max = v.val;
    if (v.val < min) min = v.val;
  }
  double Result(CDS_Grid::RStat stat) const {
    switch (stat) {
      case CDS_Grid::STAT_SUM: return sum;
      case CDS_Grid::STAT_MAX: return max;
      case CDS_Grid::STAT_MIN: return min;
      case CDS_Grid::STAT_MEAN: return count > 0 ? sum / count : 0;
    }
    return 0;
  }
};
}  // namespace

double CDS_Grid::RegionStat(RStat stat, int x1, int y1, int x2, int y2) const {
  RStatAccumulator acc;
  RGridRect r = Region(x1, y1, x2, y2);
  for (int x = r.x1; x <= r.x2; ++x)
    for (int y = r.y1; y <= r.y2; ++y) acc.Add(Cell(x, y));
  return acc.Result(stat);
}

double CDS_Grid::DiskStat(RStat stat, double x, double y, double r) const {
  RStatAccumulator acc;
  ForDisk(x, y, r, [&](int i, int j) { acc.Add(Cell(i, j)); });
  return acc.Result(stat);
}

// Scans column by column, so the match returned has the smallest x and then the smallest y.
bool CDS_Grid::FindInRegion(int x1, int y1, int x2, int y2, const RValue& v, int& fx, int& fy) const {
  RGridRect r = Region(x1, y1, x2, y2);
  for (int x = r.x1; x <= r.x2; ++x)
    for (int y = r.y1; y <= r.y2; ++y)
      if (ValueCompare(Cell(x, y), v) == 0) { fx = x; fy = y; return true; }
  return false;
}

bool CDS_Grid::FindInDisk(double x, double y, double r, const RValue& v, int& fx, int& fy) const {
  bool found = false;
  ForDisk(x, y, r, [&](int i, int j) {
    // found keeps the first visited match, while ForDisk still walks the remaining cells.
    if (!found && ValueCompare(Cell(i, j), v) == 0) { fx = i; fy = j; found = true; }
  });
  return found;
}

void CDS_Grid::Shuffle() {
  uint32_t cells = static_cast<uint32_t>(i_val.size());
  if (cells == 0) return;
  // The swap count is 8 times the cell count, computed in 64 bits so it cannot overflow for large
  // grids.
  for (uint64_t k = 0; k < uint64_t{8} * cells; ++k) {
    uint32_t a = RandomBelow(cells), b = RandomBelow(cells);
    std::swap(i_val[a], i_val[b]);
  }
}
