#pragma once
// The sprite table of the running game.
#include "graphics/Resource_Main.h"
#include "graphics/Sprite_Class.h"

CResourceMain<CSprite>& Sprites();
