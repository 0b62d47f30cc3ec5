#pragma once
// A whole game and its project folder, both ways.
#include <filesystem>
#include <string>
#include <vector>

#include "runner/Run_GameData.h"

// A piece of script code of a project with the file it lives in; compiler messages
// give lines and columns within that file.
struct RCodeFile {
  std::filesystem::path file;
  std::u16string text;
  // How loading compiles it: 1 as a program, 2 as an expression, 0 not by itself
  // (texts a library action fills in or reads as a plain argument).
  int kind = 1;
};

// Reads the project folder `dir` (its game.json and everything it names) into `game`.
// Throws EPackError with a message naming the file at fault. With `code`, every code
// file read is listed there too.
void BuildProject(const std::filesystem::path& dir, CGameData& game, std::vector<RCodeFile>* code = nullptr);

// Compiles every piece of code of the project `dir` as loading does and prints each
// error as file:line:col: message. Returns true when all code compiles.
bool CheckProject(const std::filesystem::path& dir);

// Writes `game` as a project folder; `dir` must not exist yet or be empty. Building the
// folder again gives a game whose block is byte for byte the one of `game`.
void UnpackProject(const CGameData& game, const std::filesystem::path& dir);
