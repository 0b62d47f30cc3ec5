#pragma once
// Script functions that inspect, add, change, save and delete the graphics
// resources of the running game: sprites, backgrounds and fonts.

void RegisterSpriteResourceFunctions();
void RegisterBackgroundResourceFunctions();
void RegisterFontResourceFunctions();
