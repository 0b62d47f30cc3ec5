#pragma once
// What the runner gives the extension packages: their preparation at load
// (files extracted into the temporary folder first), their initialisation at
// every game start and finalisation at every game end, and the folders where
// native libraries named by games are looked for.
#include <string>

// Once, before the game is played. `game_folder` is the folder of the game
// file (of the runner itself for a bound or built-in game).
void ExtensionsInstallRunnerHooks(const std::string& game_folder);
// At program exit: every native library still loaded is unloaded.
void ExtensionsShutdown();
