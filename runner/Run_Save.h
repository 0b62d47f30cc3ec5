#pragma once
// Saved games: a snapshot of the running game's dynamic state (room, score,
// globals, every live room with its instances and tiles) in one file. A file
// is read completely into a staged form before anything of the running game
// changes, so a file that cannot be used leaves the game as it was.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/Code_Variable.h"
#include "world/Room_Main.h"

class CStream;

// Writes the running game to the file; failures are reported as non-fatal errors.
void SaveGame(const std::u16string& fname);
// Replaces the running game by the one in the file, at once; a missing file
// does nothing, other failures are reported and change nothing.
void LoadSavedGame(const std::u16string& fname);
// The file of the save and load keys: "_save" + game id + ".sav".
std::u16string SavedGameKeyFile();

// ---- the file form, for the functions above and for tests ----
struct RSavedGame {
  int32_t room_index = -1;
  int32_t transition_kind = 0;
  int32_t score = 0;
  int32_t lives = -1;
  double health = 100;
  int32_t cursor_sprite = -1;
  int32_t step_counter = 0;
  bool automatic_draw = true;
  bool has_globals = false;  // false: the record was of another version and is skipped
  CVariableList globals;
  std::vector<uint8_t> globalvar_marks;
  std::vector<std::unique_ptr<CLiveRoom>> rooms;
  int32_t last_instance_id = 0;
  int32_t last_tile_id = 0;
};

enum class ESavedGameRead { ok, other_version, other_game, corrupt };

void SavedGameWrite(CStream& stream);
// Reads a whole file form; a short or inconsistent file is `corrupt`.
ESavedGameRead SavedGameRead(CStream& stream, int32_t game_id, RSavedGame& staged);
// Takes the staged game over as the running one; no event runs.
void SavedGameApply(RSavedGame& staged);

// Connects the load request and the save and load keys to the functions above.
void SavedGamesInstall();
void RegisterSavedGameFunctions();
