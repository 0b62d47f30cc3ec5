#pragma once
// The game's paths by index, with their names. A deleted path leaves an empty
// slot; new paths always append, so an index never names a different path.
#include <string>

#include "data/Data_Stream.h"
#include "world/Path_Class.h"

class CWorldData;

void PathClearAll();
// Reads the paths section of a game; false on a wrong version or a damaged entry.
bool PathLoadAll(CStream& str);
// Takes over the paths of a loaded game (the game's own table is left empty).
void PathAdoptAll(CWorldData& game);

int PathCount();
bool PathExists(int index);
// The name, or "<undefined>" for an empty slot or an index outside the table.
std::u16string PathGetName(int index);
int PathFind(const std::u16string& name);
CPath* PathGet(int index);
// A new empty path named "__newpath" + its index.
int PathAdd();
int PathDuplicate(int index);
bool PathAssign(int target, int source);
bool PathDelete(int index);

// Registers the path functions and the motion-planning functions.
void RegisterPathFunctions();
