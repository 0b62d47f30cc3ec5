#pragma once
// The six kinds of data structures that games keep script values in. Each
// kind has its own table; indices of destroyed structures are reused.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "script/Code_Value.h"

// Equality tolerance of real values in every search, sort and ordering here.
double DSPrecision();
void DSSetPrecision(double precision);
// -1, 0 or 1; reals sort before strings.
int ValueCompare(const RValue& a, const RValue& b);

enum RGridOp { GRID_SET = 1, GRID_ADD = 2, GRID_MULTIPLY = 3 };
void ValueOperation(RGridOp op, RValue& cell, const RValue& value);

// Value arrays grow 16 slots at a time; the spare slots are part of a queue's
// stored form, so capacity is kept explicitly as the vector's size.
using RValues = std::vector<RValue>;

class CDS_Stack {
 public:
  int i_numb = 0;
  RValues i_val;
  void Clear() { i_numb = 0; }
  int Size() const { return i_numb; }
  void Push(const RValue& v);
  RValue Pop();
  RValue Top() const;
};

class CDS_Queue {
 public:
  int i_first = 0;  // next write position
  int i_last = 0;   // next read position
  RValues i_val;
  void Clear() { i_first = i_last = 0; }
  int Size() const { return i_first - i_last; }
  void Enqueue(const RValue& v);
  RValue Dequeue();
  RValue Head() const;
  RValue Tail() const;
};

class CDS_List {
 public:
  int i_numb = 0;
  RValues i_val;
  void Clear() { i_numb = 0; }
  int Size() const { return i_numb; }
  void Add(const RValue& v);
  void Insert(int pos, const RValue& v);
  void Replace(int pos, const RValue& v);
  void Delete(int pos);
  int FindIndex(const RValue& v) const;
  RValue FindValue(int pos) const;
  void Sort(bool ascending);
  void Shuffle();
  // The order Sort must give: insertion sort with the tolerant comparison.
  void InsertionSort(bool ascending);

 private:
  bool MergeSort(bool ascending);
};

class CDS_Map {
 public:
  int i_numb = 0;
  void Clear();
  int Size() const { return i_numb; }
  // Keys in ascending order (equal keys may repeat), with their values.
  const RValue& Key(int index) const { return Entry(index).key; }
  const RValue& Value(int index) const { return Entry(index).val; }
  // Replaces the contents with keys already in order and their values.
  void Assign(const RValues& keys, const RValues& values);
  void Add(const RValue& key, const RValue& v);
  void Replace(const RValue& key, const RValue& v);
  void Delete(const RValue& key);
  bool Exists(const RValue& key) const;
  RValue FindValue(const RValue& key) const;
  RValue FindPrevious(const RValue& key) const;
  RValue FindNext(const RValue& key) const;
  RValue FindFirst() const;
  RValue FindLast() const;
  int LowerBound(const RValue& key) const;
  int UpperIndex(const RValue& key) const;

 private:
  // The first 8 code units of a string key packed into two integers, which
  // order strings as their characters do whenever they differ there. Searches
  // compare these beside the entry instead of following the key's text.
  struct RKeyHead {
    uint64_t high = 0, low = 0;
    size_t length = 0;
  };
  struct REntry {
    RValue key, val;
    RKeyHead head;
  };
  static RKeyHead HeadOf(const RValue& key);
  static int CompareEntry(const REntry& entry, const RValue& key, const RKeyHead& head);
  // The ordered entries in consecutive blocks of bounded size, so that an
  // insertion or a deletion moves the entries of one block only. The
  // searches still see one array and probe the same positions.
  static constexpr size_t kBlockMax = 512;
  std::vector<std::vector<REntry>> m_blocks;
  std::vector<int> m_start;  // index of each block's first entry

  const REntry& Entry(int index) const;
  // The same, first trying the block `hint` (updated), as searches probe
  // within one block once their range has narrowed.
  const REntry& EntryNear(int index, size_t& hint) const;
  REntry& Entry(int index) { return const_cast<REntry&>(std::as_const(*this).Entry(index)); }
  size_t BlockOf(int index) const;
  void InsertAt(int index, REntry entry);
  void EraseAt(int index);
  void ShiftStarts(size_t after, int by);
  int Find(const RValue& key) const;
};

class CDS_Priority {
 public:
  int i_numb = 0;
  RValues i_val;
  RValues i_priority;
  void Clear();
  int Size() const { return i_numb; }
  void Add(const RValue& v, const RValue& priority);
  void ChangePriority(const RValue& v, const RValue& priority);
  RValue FindPriority(const RValue& v) const;
  void DeleteValue(const RValue& v);
  RValue DeleteMin() { return Take(ExtremeIndex(-1), true); }
  RValue FindMin() const { return const_cast<CDS_Priority*>(this)->Take(ExtremeIndex(-1), false); }
  RValue DeleteMax() { return Take(ExtremeIndex(1), true); }
  RValue FindMax() const { return const_cast<CDS_Priority*>(this)->Take(ExtremeIndex(1), false); }
  // Builds the order index again after the arrays were filled directly.
  void RebuildOrder();
  // The entry a scan from index 0 picks: the first whose priority compares
  // below (direction -1) or above (1) every earlier pick; -1 when empty.
  int ScanExtreme(int direction) const;

 private:
  // Priorities in exact order (reals, then strings; ties by storage index),
  // so the extremes are found without a scan. Reals that are not finite
  // have no place in an exact order; they are only counted.
  struct ROrderKey {
    RValue priority;
    int index;
  };
  struct ROrderLess {
    bool operator()(const ROrderKey& a, const ROrderKey& b) const;
  };
  std::set<ROrderKey, ROrderLess> p_order;
  int p_unordered = 0;

  int Find(const RValue& v) const;
  void Index(int index);
  void Unindex(int index);
  void RemoveAt(int index);
  int ExtremeIndex(int direction) const;
  RValue Take(int index, bool remove);
};

// A region of grid cells, already ordered and clipped; empty when x1 > x2 or y1 > y2.
struct RGridRect {
  int x1, y1, x2, y2;
};

class CDS_Grid {
 public:
  int i_w = 0, i_h = 0;
  RValues i_val;  // i_w columns of i_h values

  // Grids larger than this many cells are refused: a script could otherwise
  // ask for any amount of memory.
  static constexpr int64_t kMaxCells = int64_t{1} << 24;

  bool Resize(int w, int h);
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < i_w && y < i_h; }
  RValue& Cell(int x, int y) { return i_val[static_cast<size_t>(x) * i_h + y]; }
  const RValue& Cell(int x, int y) const { return i_val[static_cast<size_t>(x) * i_h + y]; }
  RValue Get(int x, int y) const { return Inside(x, y) ? Cell(x, y) : RValue(); }
  void Clear(const RValue& v);
  void Apply(RGridOp op, int x, int y, const RValue& v);
  RGridRect Region(int x1, int y1, int x2, int y2) const;
  void ApplyRegion(RGridOp op, int x1, int y1, int x2, int y2, const RValue& v);
  void ApplyDisk(RGridOp op, double x, double y, double r, const RValue& v);
  void ApplyGridRegion(RGridOp op, const CDS_Grid& source, int x1, int y1, int x2, int y2, int xpos, int ypos);
  enum RStat { STAT_SUM, STAT_MAX, STAT_MIN, STAT_MEAN };
  double RegionStat(RStat stat, int x1, int y1, int x2, int y2) const;
  double DiskStat(RStat stat, double x, double y, double r) const;
  // Finds the first equal value column by column; false when there is none.
  bool FindInRegion(int x1, int y1, int x2, int y2, const RValue& v, int& fx, int& fy) const;
  bool FindInDisk(double x, double y, double r, const RValue& v, int& fx, int& fy) const;
  void Shuffle();

 private:
  template <class F> void ForDisk(double x, double y, double r, F&& visit) const;
};

// Text forms: pairs of upper-case hexadecimal digits of the stored bytes.
std::u16string DSWrite(const CDS_Stack& s);
std::u16string DSWrite(const CDS_Queue& s);
std::u16string DSWrite(const CDS_List& s);
std::u16string DSWrite(const CDS_Map& s);
std::u16string DSWrite(const CDS_Priority& s);
std::u16string DSWrite(const CDS_Grid& s);
// Replace the structure with what the text holds; false (and untouched) when
// the text is of another kind or malformed.
bool DSRead(CDS_Stack& s, const std::u16string& text);
bool DSRead(CDS_Queue& s, const std::u16string& text);
bool DSRead(CDS_List& s, const std::u16string& text);
bool DSRead(CDS_Map& s, const std::u16string& text);
bool DSRead(CDS_Priority& s, const std::u16string& text);
bool DSRead(CDS_Grid& s, const std::u16string& text);

// The table of one kind of structure.
template <class T>
class CDSTable {
 public:
  // The first free slot, or a new one at the end. The search starts at the
  // lowest slot that may be free, so creating many structures stays linear.
  int Create() {
    for (size_t i = t_free; i < t_items.size(); ++i)
      if (!t_items[i]) {
        t_items[i] = std::make_unique<T>();
        t_free = i + 1;
        return static_cast<int>(i);
      }
    t_items.push_back(std::make_unique<T>());
    t_free = t_items.size();
    return static_cast<int>(t_items.size() - 1);
  }
  T* Find(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= t_items.size()) return nullptr;
    return t_items[index].get();
  }
  void Destroy(int index) {
    if (!Find(index)) return;
    t_items[index].reset();
    t_free = std::min(t_free, static_cast<size_t>(index));
  }
  void DestroyAll() {
    t_items.clear();
    t_free = 0;
  }

 private:
  std::vector<std::unique_ptr<T>> t_items;
  size_t t_free = 0;  // no slot below this one is free
};

template <class T> CDSTable<T>& DSTable();

void RegisterDataStructureFunctions();
