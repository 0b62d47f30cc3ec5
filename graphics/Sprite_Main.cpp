#include "graphics/Sprite_Main.h"

CResourceMain<CSprite>& Sprites() {
  static CResourceMain<CSprite> table(u"__newsprite");
  return table;
}
