#pragma once
// The run-time table of one resource kind: slots by index with names. A
// deleted resource leaves an empty slot; additions always append.
//
// The loaded game's tables are taken over whole (TakeFrom), so after loading
// the game data no longer holds these resources.
#include <memory>
#include <string>
#include <utility>

#include "data/Data_Resource.h"
#include "data/Data_Text.h"

inline const std::u16string kUndefinedName = u"<undefined>";

template <class T>
class CResourceMain {
 public:
  explicit CResourceMain(std::u16string newprefix) : r_newprefix(std::move(newprefix)) {}

  int Count() const { return r_table.Count(); }
  bool Exists(int ind) const { return r_table.Exists(ind); }
  T* Get(int ind) { return r_table.Get(ind); }
  const std::u16string& Name(int ind) const { return Exists(ind) ? r_table.s_names[ind] : kUndefinedName; }
  // The first filled slot with exactly this name, or -1.
  int Find(const std::u16string& name) const {
    for (int i = 0; i < Count(); ++i)
      if (Exists(i) && r_table.s_names[i] == name) return i;
    return -1;
  }
  // A new empty resource in a new last slot, named after its index.
  int Add() {
    int ind = Count();
    r_table.Add(r_newprefix + Utf8ToUtf16(std::to_string(ind)));
    return ind;
  }
  // Empties slot ind (it keeps its index) and clears its name. The resource
  // gives up its textures at once; its memory stays until the next step, for
  // whoever still holds it. False when the slot is outside or empty.
  bool Delete(int ind) {
    if (!Exists(ind)) return false;
    r_table.s_items[ind]->Destroy();
    return r_table.Delete(ind);
  }
  // Drops the last slot again (an addition whose loading failed).
  void RemoveLast() {
    if (Count() == 0) return;
    if (T* last = r_table.Get(Count() - 1)) last->Destroy();
    r_table.RemoveLast();
  }
  // Puts a finished resource into slot ind (inside the table); the one it
  // replaces is destroyed as by Delete. The name stays.
  void Put(int ind, std::unique_ptr<T> item) {
    if (!r_table.Inside(ind)) return;
    if (T* old = r_table.Get(ind)) old->Destroy();
    r_table.Put(ind, std::move(item));
  }
  // Loads a replacement aside and puts it in only when it loaded, so a file
  // that cannot be read leaves the resource as it was.
  template <class F>
  bool ReplaceLoaded(int ind, F load) {
    auto item = std::make_unique<T>();
    if (!load(*item)) return false;
    Put(ind, std::move(item));
    return true;
  }
  // A copy of ind in a new last slot; -1 when ind does not exist.
  int Duplicate(int ind) {
    if (!Exists(ind)) return -1;
    auto copy = std::make_unique<T>();
    copy->Assign(*Get(ind));
    int n = Add();
    Put(n, std::move(copy));
    return n;
  }
  // Slot target becomes a copy of source; false unless source exists and
  // target lies inside the table.
  bool Assign(int target, int source) {
    if (!Exists(source) || !r_table.Inside(target)) return false;
    if (target == source) return true;
    auto copy = std::make_unique<T>();
    copy->Assign(*Get(source));
    Put(target, std::move(copy));
    return true;
  }
  void Clear() {
    for (auto& item : r_table.s_items)
      if (item) item->Destroy();
    r_table.Clear();
  }
  // Textures of every filled slot; needs the device.
  void InitTextures() {
    for (auto& item : r_table.s_items)
      if (item) item->InitTexture();
  }
  // Replaces the table's content with a loaded table, which is left empty.
  void TakeFrom(CResourceTable<T>& loaded) {
    Clear();
    r_table = std::move(loaded);
    loaded.Clear();
  }

 private:
  CResourceTable<T> r_table;
  std::u16string r_newprefix;
};
