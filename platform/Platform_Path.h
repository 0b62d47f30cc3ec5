#pragma once
// The one place where the Windows-style paths that games contain become paths
// of this system. Every subsystem that opens files by a game's name uses it.
#include <string>

// Maps a game path to a native one: "\" separates folders, a drive prefix
// ("C:") is dropped so the path starts at the root, and every part that does
// not exist as written is matched without regard to case (games were written
// on a case-insensitive system). Parts that match nothing stay as written, so
// the result also names files that are about to be created.
std::string PathFromGame(const std::u16string& name);
std::string PathFromGame(const std::string& utf8);

// True when a name contains "\" or "/", that is names a place other than the
// current folder.
bool PathHasFolder(const std::u16string& name);
