#pragma once
// A whole game and its project folder, both ways.
#include <filesystem>

#include "data/Data_Game.h"

// Reads the project folder `dir` (its game.json and everything it names) into `game`.
// Throws EPackError with a message naming the file at fault.
void BuildProject(const std::filesystem::path& dir, CGameData& game);

// Writes `game` as a project folder; `dir` must not exist yet or be empty. Building the
// folder again gives a game whose block is byte for byte the one of `game`.
void UnpackProject(const CGameData& game, const std::filesystem::path& dir);
