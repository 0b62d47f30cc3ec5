#include "graphics/Graphics_Resources.h"

#include "data/Data_Game.h"
#include "graphics/Background_Main.h"
#include "graphics/Font_Main.h"
#include "graphics/Sprite_Main.h"

void ResourcesTakeFrom(CGameData& game) {
  Sprites().TakeFrom(game.g_sprites);
  Backgrounds().TakeFrom(game.g_backgrounds);
  Fonts().TakeFrom(game.g_fonts);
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
