#include "graphics/Sprite_Main.h"

#include "world/World_Hooks.h"

namespace {
const CSpriteShape* SpriteShape(int32_t index) { return Sprites().Get(index); }
void SpriteShapeSize(const CSpriteShape& shape, int& width, int& height) {
  const auto& sprite = static_cast<const CSprite&>(shape);
  width = sprite.GetWidth();
  height = sprite.GetHeight();
}

CResourceMain<CSprite>* MakeTable() {
  static CResourceMain<CSprite> table(u"__newsprite");
  // The world finds sprites (for collisions, animation, sizes) from the
  // moment there is a table to find them in.
  WorldHooks().h_sprite = SpriteShape;
  WorldHooks().h_sprite_size = SpriteShapeSize;
  return &table;
}
}  // namespace

CResourceMain<CSprite>& Sprites() {
  static CResourceMain<CSprite>& table = *MakeTable();
  return table;
}
