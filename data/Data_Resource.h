#pragma once
// The table every resource kind keeps: indices from 0, never reused.
#include <memory>
#include <string>
#include <vector>

// A resource table: slots indexed from 0, each with a name; an empty slot keeps its index.
template <class T>
class CResourceTable {
 public:
  std::vector<std::unique_ptr<T>> s_items;
  std::vector<std::u16string> s_names;

  int Count() const { return static_cast<int>(s_items.size()); }
  bool Exists(int i) const { return i >= 0 && i < Count() && s_items[i] != nullptr; }
  T* Get(int i) { return Exists(i) ? s_items[i].get() : nullptr; }
  const T* Get(int i) const { return Exists(i) ? s_items[i].get() : nullptr; }
  void Clear() { s_items.clear(); s_names.clear(); }
  T& Add(std::u16string name) {
    s_items.push_back(std::make_unique<T>());
    s_names.push_back(std::move(name));
    return *s_items.back();
  }
  void AddEmpty() {
    s_items.push_back(nullptr);
    s_names.emplace_back();
  }
};
