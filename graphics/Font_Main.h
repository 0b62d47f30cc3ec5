#pragma once
// The font table of the running game.
#include "graphics/Font_Class.h"
#include "graphics/Resource_Main.h"

CResourceMain<CFont>& Fonts();
