#pragma once
// The game whose world is being played: the resource tables that the world
// reads (objects, sprites, time lines, triggers, rooms). Sprites are reached
// only through the few functions here so that the sprite table can move.
#include <cstdint>
#include <string>

class CWorldData;
class CObject;
class CSpriteShape;
class CTimeLine;
class CTrigger;
class CRoom;
struct RRect;

void WorldSetGame(CWorldData* game);
CWorldData* WorldGame();

int32_t ObjectCount();
const CObject* ObjectGet(int32_t index);
std::u16string ObjectGetName(int32_t index);
int32_t RoomCount();
const CRoom* RoomGet(int32_t index);
std::u16string RoomGetName(int32_t index);
int32_t TimeLineCount();
CTimeLine* TimeLineGet(int32_t index);
std::u16string TimeLineGetName(int32_t index);
int32_t TriggerCount();
CTrigger* TriggerGet(int32_t index);
std::u16string TriggerGetName(int32_t index);

// ---- sprites ----
bool SpriteExists(int32_t index);
int SpriteImageCount(int32_t index);
// Box (image pixels) and origin of a sprite; false when it does not exist.
bool SpriteBoxAndOrigin(int32_t index, RRect& box, int& xorig, int& yorig);
const CSpriteShape* SpriteGetForCollision(int32_t index);
// The size of the sprite's first image (1 x 1 without images or graphics).
void SpriteSize(const CSpriteShape& sprite, int& width, int& height);
