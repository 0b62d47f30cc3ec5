#pragma once
// The graphics helper library that a game carries: its bytes are written into the
// runner's temporary folder under the game's name for it. Nothing loads it here
// (drawing needs no helper library on this system), but the file is where games
// and their extensions expect it.
#include <string>
#include <string_view>

#include "data/Data_Stream.h"

// Writes `bytes` as `folder`/name. Only the last part of the name counts, so a name
// from the game cannot lead out of the folder. A game that carries no library (no
// name and no bytes) needs nothing written. False when the file cannot be written:
// no folder, an unusable name, or a write error.
bool HelperLibraryWrite(const std::string& folder, std::u16string_view name, const CStream& bytes);
