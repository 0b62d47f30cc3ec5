#pragma once
// The run-time table of one resource kind: slots by index with names. A
// deleted resource leaves an empty slot; additions always append.
//
// The loaded game's tables are taken over whole (TakeFrom), so after loading
// the game data no longer holds these resources.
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
  // Empties slot ind (it keeps its index).
  void Delete(int ind) {
    if (!Exists(ind)) return;
    r_table.s_items[ind]->Destroy();
    r_table.s_items[ind].reset();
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
