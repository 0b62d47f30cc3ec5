#pragma once
// The six kinds of data structures that games keep script values in. Each
// kind has its own table; indices of destroyed structures are reused.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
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
};

class CDS_Map {
 public:
  int i_numb = 0;
  RValues i_key;
  RValues i_val;
  void Clear() { i_numb = 0; }
  int Size() const { return i_numb; }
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
  int Find(const RValue& key) const;
};

class CDS_Priority {
 public:
  int i_numb = 0;
  RValues i_val;
  RValues i_priority;
  void Clear() { i_numb = 0; }
  int Size() const { return i_numb; }
  void Add(const RValue& v, const RValue& priority);
  void ChangePriority(const RValue& v, const RValue& priority);
  RValue FindPriority(const RValue& v) const;
  void DeleteValue(const RValue& v);
  RValue DeleteMin() { return TakeExtreme(-1, true); }
  RValue FindMin() const { return const_cast<CDS_Priority*>(this)->TakeExtreme(-1, false); }
  RValue DeleteMax() { return TakeExtreme(1, true); }
  RValue FindMax() const { return const_cast<CDS_Priority*>(this)->TakeExtreme(1, false); }

 private:
  int Find(const RValue& v) const;
  void RemoveAt(int index);
  RValue TakeExtreme(int direction, bool remove);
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
