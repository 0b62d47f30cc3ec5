#include "graphics/Background_Main.h"

#include "world/World_Hooks.h"

namespace {
bool BackgroundExists(int32_t index) { return Backgrounds().Exists(index); }

CResourceMain<CBackground>* MakeTable() {
  static CResourceMain<CBackground> table(u"__newbackground");
  // Room definitions take tiles only of backgrounds that exist.
  WorldHooks().h_background_exists = BackgroundExists;
  return &table;
}
}  // namespace

CResourceMain<CBackground>& Backgrounds() {
  static CResourceMain<CBackground>& table = *MakeTable();
  return table;
}
