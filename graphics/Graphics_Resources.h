#pragma once
// The picture resources of the running game as a whole: sprites, backgrounds
// and fonts.
class CGameData;

// The loaded game's sprite, background and font tables become the run-time
// tables (the game data keeps none of them).
void ResourcesTakeFrom(CGameData& game);
// Textures for every background, then every sprite, then every font; after
// the device exists.
void ResourcesInitTextures();
// Empties the three tables, freeing their textures.
void ResourcesClear();
