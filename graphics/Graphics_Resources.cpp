/*
 * Hands the loaded sprite, background and font tables to the run-time tables, then builds their
 * textures and empties them, each step covering all three.
 */
#include "graphics/Graphics_Resources.h"

#include "graphics/Background_Main.h"
#include "graphics/Font_Main.h"
#include "graphics/Sprite_Main.h"

void ResourcesTakeFrom(CResourceTable<CSprite>& sprites, CResourceTable<CBackground>& backgrounds,
                       CResourceTable<CFont>& fonts) {
  Sprites().TakeFrom(sprites);
  Backgrounds().TakeFrom(backgrounds);
  Fonts().TakeFrom(fonts);
}

void ResourcesInitTextures() {
  Backgrounds().InitTextures();
  Sprites().InitTextures();
  Fonts().InitTextures();
}

void ResourcesClear() {
  Fonts().Clear();
  Sprites().Clear();
  Backgrounds().Clear();
}
