/*
 * Keeps the game's paths in one table of owned paths with a parallel list of names, filled either
 * from a stored section or from a loaded game's data. Both lists grow together, so index i of each
 * describes the same slot, and a null path marks a deleted or stored-empty slot. The accessors go
 * through PathExists, which checks both the range and the emptiness of a slot.
 */
#include "world/Path_Main.h"

#include <memory>
#include <vector>

#include "world/World_Data.h"
#include "data/Data_Text.h"

namespace {
constexpr int32_t kSectionVersion = 800;
constexpr size_t kMinEntry = 12;  // the smallest stored entry: a compressed stream

struct RPathTable {
  std::vector<std::unique_ptr<CPath>> paths;
  std::vector<std::u16string> names;
};

RPathTable& Table() {
  static RPathTable table;
  return table;
}

bool Inside(int index) { return index >= 0 && index < PathCount(); }

// The new index is the old count: a table of 3 slots gives index 3, named "__newpath3".
int AppendSlot() {
  RPathTable& t = Table();
  int index = PathCount();
  t.paths.push_back(std::make_unique<CPath>());
  t.names.push_back(u"__newpath" + U16(std::to_string(index).c_str()));
  return index;
}
}  // namespace

void PathClearAll() {
  Table().paths.clear();
  Table().names.clear();
}

// The table is cleared first, so a failed load leaves only the entries read before the failure.
bool PathLoadAll(CStream& str) {
  PathClearAll();
  RPathTable& t = Table();
  try {
    if (str.ReadInteger() != kSectionVersion) return false;
    int count = str.ReadCount(kMinEntry);
    for (int i = 0; i < count; ++i) {
      CStream entry = str.ReadStreamC();
      // A stored empty slot still takes a place in both lists, which keeps later indices aligned.
      if (!entry.ReadBoolean()) {
        t.paths.emplace_back();
        t.names.emplace_back();
        continue;
      }
      t.names.push_back(entry.ReadString());
      t.paths.push_back(std::make_unique<CPath>());
      if (!t.paths.back()->LoadFromStream(entry)) return false;
    }
  } catch (const std::runtime_error&) {
    return false;
  }
  return true;
}

void PathAdoptAll(CWorldData& game) {
  PathClearAll();
  RPathTable& t = Table();
  t.paths = std::move(game.g_paths.s_items);
  t.names = std::move(game.g_paths.s_names);
  // Names missing from the game become empty strings, and extra names are dropped.
  t.names.resize(t.paths.size());
  game.g_paths.Clear();
  // Paths built in memory (not read from a stream) may not have their route yet.
  for (auto& path : t.paths)
    if (path) path->PathRebuild();
}

int PathCount() { return static_cast<int>(Table().paths.size()); }

bool PathExists(int index) { return Inside(index) && Table().paths[index] != nullptr; }

std::u16string PathGetName(int index) { return PathExists(index) ? Table().names[index] : u"<undefined>"; }

// The first match wins; deleted slots are skipped even though their names are empty.
int PathFind(const std::u16string& name) {
  for (int i = 0; i < PathCount(); ++i)
    if (PathExists(i) && Table().names[i] == name) return i;
  return -1;
}

CPath* PathGet(int index) { return PathExists(index) ? Table().paths[index].get() : nullptr; }

int PathAdd() { return AppendSlot(); }

int PathDuplicate(int index) {
  if (!PathExists(index)) return -1;
  int copy = AppendSlot();
  // The paths sit behind unique_ptr, so the vector's growth in AppendSlot moves no CPath.
  Table().paths[copy]->Assign(*Table().paths[index]);
  return copy;
}

bool PathAssign(int target, int source) {
  if (!PathExists(source) || !Inside(target)) return false;
  auto& slot = Table().paths[target];
  if (!slot) slot = std::make_unique<CPath>();
  slot->Assign(*Table().paths[source]);
  return true;
}

bool PathDelete(int index) {
  if (!PathExists(index)) return false;
  // The slot stays, so later paths keep their indices.
  Table().paths[index].reset();
  Table().names[index].clear();
  return true;
}
