#pragma once
// Script functions that inspect, add, change and delete the world's resources
// while the game runs: time lines, objects and room definitions.

void RegisterTimeLineResourceFunctions();
void RegisterObjectResourceFunctions();
void RegisterRoomResourceFunctions();
