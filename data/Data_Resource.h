#pragma once
// The table every resource kind keeps: indices from 0, never reused.
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Game code may change a resource while something it reaches is still running
// over it: the action list of the event being performed, a dispatch list being
// walked, the moment of a time line. What such a change takes away is kept here
// until the next step begins, when no game code is running.
inline std::vector<std::shared_ptr<void>>& RetiredResources() {
  static std::vector<std::shared_ptr<void>> retired;
  return retired;
}
inline void RetireLater(std::shared_ptr<void> keep) {
  if (keep) RetiredResources().push_back(std::move(keep));
}
template <class T>
void RetireLater(std::unique_ptr<T> keep) {
  if (keep) RetireLater(std::shared_ptr<void>(std::shared_ptr<T>(std::move(keep))));
}
// Moves a container (its elements stay where they are) into the retired store
// and leaves `live` holding a copy of it, ready to be changed.
template <class C>
void CopyOnWrite(C& live) {
  auto old = std::make_shared<C>(std::move(live));
  live = *old;
  RetireLater(std::shared_ptr<void>(std::move(old)));
}
// Moves a container into the retired store and leaves `live` empty.
template <class C>
void RetireContents(C& live) {
  RetireLater(std::shared_ptr<void>(std::make_shared<C>(std::move(live))));
  live = C();
}
// Frees what was retired; only where no game code can be running.
inline void RetiredRelease() {
  std::vector<std::shared_ptr<void>> gone;
  gone.swap(RetiredResources());
}

// A resource table: slots indexed from 0, each with a name; an empty slot keeps its index.
template <class T>
class CResourceTable {
 public:
  std::vector<std::unique_ptr<T>> s_items;
  std::vector<std::u16string> s_names;

  int Count() const { return static_cast<int>(s_items.size()); }
  bool Exists(int i) const { return i >= 0 && i < Count() && s_items[i] != nullptr; }
  bool Inside(int i) const { return i >= 0 && i < Count(); }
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
  // Drops the last slot (an addition whose loading failed).
  void RemoveLast() {
    if (s_items.empty()) return;
    RetireLater(std::move(s_items.back()));
    s_items.pop_back();
    s_names.pop_back();
  }
  // Puts `item` into slot i (inside the table); the former resource is retired.
  void Put(int i, std::unique_ptr<T> item) {
    std::swap(s_items[i], item);
    RetireLater(std::move(item));
  }
  // Empties slot i and its name; the resource is retired. False when nothing is there.
  bool Delete(int i) {
    if (!Exists(i)) return false;
    RetireLater(std::move(s_items[i]));
    s_items[i].reset();
    s_names[i].clear();
    return true;
  }
};
