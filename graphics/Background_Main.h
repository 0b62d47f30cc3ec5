#pragma once
// The background table of the running game.
#include "graphics/Background_Class.h"
#include "graphics/Resource_Main.h"

CResourceMain<CBackground>& Backgrounds();
