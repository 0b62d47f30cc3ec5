// Feeds arbitrary bytes to the saved-game reader as the file of a small game
// (id 1, two objects, three rooms). A file is refused cleanly or taken over;
// what was taken over writes a file that reads back to the same bytes.
#include <cstddef>
#include <cstdint>

#include "runner/Run_GameData.h"
#include "runner/Run_Save.h"
#include "world/World_Game.h"

namespace {

CGameData& Game() {
  static CGameData* game = [] {
    auto* g = new CGameData();
    g->g_gameid = 1;
    g->g_objects.Add(u"obj_a");
    g->g_objects.Add(u"obj_b").o_parent = 0;
    for (const char16_t* name : {u"rm0", u"rm1", u"rm2"}) g->g_rooms.Add(name);
    WorldSetGame(g);
    return g;
  }();
  return *game;
}

CStream Written() {
  CStream out;
  SavedGameWrite(out);
  out.SetPosition(0);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Game();
  CStream in(data, size);
  RSavedGame staged;
  if (SavedGameRead(in, 1, staged) != ESavedGameRead::ok) return 0;
  SavedGameApply(staged);
  CStream first = Written();
  RSavedGame again;
  if (SavedGameRead(first, 1, again) != ESavedGameRead::ok) __builtin_trap();
  SavedGameApply(again);
  if (!(Written() == first)) __builtin_trap();
  return 0;
}
