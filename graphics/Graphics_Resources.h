#pragma once
// The picture resources of the running game as a whole: sprites, backgrounds
// and fonts.
#include "data/Data_Resource.h"

class CSprite;
class CBackground;
class CFont;

// The loaded game's sprite, background and font tables become the run-time
// tables (the game data keeps none of them).
void ResourcesTakeFrom(CResourceTable<CSprite>& sprites, CResourceTable<CBackground>& backgrounds,
                       CResourceTable<CFont>& fonts);
// Textures for every background, then every sprite, then every font; after
// the device exists.
void ResourcesInitTextures();
// Empties the three tables, freeing their textures.
void ResourcesClear();
