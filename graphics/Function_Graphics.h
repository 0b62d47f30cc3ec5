#pragma once
// The drawing function library beside the display functions: saving the
// screen, pixels, colours, sprites, backgrounds, paths, tiles and surfaces.
#include <string>

class CInstance;

// A built-in variable of an instance (or of the game, for null) as the
// scripts read it: the room's size, the view being drawn, an instance's
// image. 0 when it cannot be read.
double BuiltinValue(CInstance* instance, const std::u16string& name);

// Registers them all, in a fixed order.
void RegisterGraphicsFunctions();
// The sprite and background part of them.
void RegisterImageDrawFunctions();
// The tile functions, over the tiles of the current room.
void RegisterTileFunctions();
