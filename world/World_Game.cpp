/*
 * Answers the world's resource queries from the single game set by WorldSetGame. Each accessor
 * checks that a game is set and otherwise answers 0, null or a placeholder name. Sprite queries go
 * through the sprite hooks in WorldHooks, so without those hooks no sprite exists.
 */
#include "world/World_Game.h"

#include "world/World_Data.h"
#include "world/World_Hooks.h"

namespace {
// Set only by WorldSetGame and never freed here.
CWorldData* g_game = nullptr;

template <class T>
T* Entry(CResourceTable<T>* table, int32_t index) {
  return table ? table->Get(index) : nullptr;
}

// The name comes from the table's s_names; a missing table or index gives <undefined>.
template <class T>
std::u16string Name(const CResourceTable<T>* table, int32_t index) {
  if (!table || !table->Exists(index)) return u"<undefined>";
  return table->s_names[index];
}
}  // namespace

void WorldSetGame(CWorldData* game) { g_game = game; }
CWorldData* WorldGame() { return g_game; }

int32_t ObjectCount() { return g_game ? g_game->g_objects.Count() : 0; }
const CObject* ObjectGet(int32_t index) { return g_game ? Entry(&g_game->g_objects, index) : nullptr; }
std::u16string ObjectGetName(int32_t index) { return Name(g_game ? &g_game->g_objects : nullptr, index); }
int32_t RoomCount() { return g_game ? g_game->g_rooms.Count() : 0; }
const CRoom* RoomGet(int32_t index) { return g_game ? Entry(&g_game->g_rooms, index) : nullptr; }
std::u16string RoomGetName(int32_t index) { return Name(g_game ? &g_game->g_rooms : nullptr, index); }
int32_t TimeLineCount() { return g_game ? g_game->g_timelines.Count() : 0; }
CTimeLine* TimeLineGet(int32_t index) { return g_game ? Entry(&g_game->g_timelines, index) : nullptr; }
std::u16string TimeLineGetName(int32_t index) { return Name(g_game ? &g_game->g_timelines : nullptr, index); }
int32_t TriggerCount() { return g_game ? g_game->g_triggers.Count() : 0; }
CTrigger* TriggerGet(int32_t index) { return g_game ? Entry(&g_game->g_triggers, index) : nullptr; }
// Triggers answer with their own i_name rather than the table's names. A missing trigger reads
// <Deleted>.
std::u16string TriggerGetName(int32_t index) {
  CTrigger* t = TriggerGet(index);
  return t ? t->i_name : u"<Deleted>";
}

bool SpriteExists(int32_t index) { return SpriteGetForCollision(index) != nullptr; }
int SpriteImageCount(int32_t index) {
  const CSpriteShape* s = SpriteGetForCollision(index);
  return s ? s->i_numb : 0;
}
// The outputs are left unchanged when the sprite does not exist.
bool SpriteBoxAndOrigin(int32_t index, RRect& box, int& xorig, int& yorig) {
  const CSpriteShape* s = SpriteGetForCollision(index);
  if (!s) return false;
  box = s->i_bbox;
  xorig = s->i_xorig;
  yorig = s->i_yorig;
  return true;
}
const CSpriteShape* SpriteGetForCollision(int32_t index) {
  auto sprite = WorldHooks().h_sprite;
  return sprite ? sprite(index) : nullptr;
}
void SpriteSize(const CSpriteShape& sprite, int& width, int& height) {
  // Starting at 1 x 1 keeps this answer when no size hook is installed.
  width = height = 1;
  if (auto size = WorldHooks().h_sprite_size) size(sprite, width, height);
}
