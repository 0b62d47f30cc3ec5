/*
 * Writes the running game's dynamic state to a stream and reads it back in the same order: file
 * version, game id, the room and score fields, the globals record, each live room behind a
 * presence flag, then the last instance and tile ids. Loading first reads the whole file into an
 * RSavedGame. SavedGameApply moves it into the run state only when that read returns ok, so a file
 * that fails to read leaves the game as it was. SavedGamesInstall and RegisterSavedGameFunctions
 * connect saving and loading to the step hooks, the load request and the script functions.
 */
#include "runner/Run_Save.h"

#include <filesystem>
#include <optional>

#include "runner/Run_GameData.h"
#include "data/Data_Stream.h"
#include "datafiles/File_Secure.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Path.h"
#include "runner/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Function_Handler.h"
#include "world/Step_Main.h"
#include "world/World_Game.h"

namespace {

// The first integer of every file; SavedGameRead answers other_version for any other value.
constexpr int32_t kFileVersion = 540;
constexpr int32_t kGlobalsVersion = 700;

// With no world game the id is 0, so both the file's game id and the key file name use 0.
int32_t GameId() { return WorldGame() ? WorldGame()->g_gameid : 0; }

// to_string yields only ASCII digits and '-', so widening byte by byte keeps the text: -12 becomes
// u"-12".
std::u16string Decimal(int64_t v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// The globals record: the list and the declared-global marks. A record of
// another version is skipped after its version, as the reader of the running
// game's globals does; the rest of the file is read on from there.
void ReadGlobals(CStream& s, RSavedGame& g) {
  // has_globals then stays false, and SavedGameApply keeps the running game's globals.
  if (s.ReadInteger() != kGlobalsVersion) return;
  g.has_globals = true;
  g.globals.LoadFromStream(s);
  int32_t m = s.ReadCount(4);
  g.globalvar_marks.resize(static_cast<size_t>(m));
  for (uint8_t& mark : g.globalvar_marks) mark = s.ReadBoolean() ? 1 : 0;
}

// False when a room snapshot is of another version or cannot be right.
bool ReadRooms(CStream& s, RSavedGame& g) {
  // Each slot is a flag followed, when it is true, by one room; a slot whose flag is false stays
  // null.
  int32_t n = s.ReadCount(4);
  g.rooms.resize(static_cast<size_t>(n));
  for (auto& slot : g.rooms) {
    if (!s.ReadBoolean()) continue;
    slot = std::make_unique<CLiveRoom>();
    // The first room that fails ends the read, and ReadAfterHeader turns that into corrupt.
    if (!slot->LoadGameFromStream(s)) return false;
  }
  return true;
}

ESavedGameRead ReadAfterHeader(CStream& s, RSavedGame& g) {
  g.room_index = s.ReadInteger();
  g.transition_kind = s.ReadInteger();
  g.score = s.ReadInteger();
  g.lives = s.ReadInteger();
  g.health = s.ReadReal();
  g.cursor_sprite = s.ReadInteger();
  g.step_counter = s.ReadInteger();
  g.automatic_draw = s.ReadBoolean();
  ReadGlobals(s, g);
  if (!ReadRooms(s, g)) return ESavedGameRead::corrupt;
  g.last_instance_id = s.ReadInteger();
  g.last_tile_id = s.ReadInteger();
  // The game continues in the current room, so the file must hold it.
  bool has_room = g.room_index >= 0 && g.room_index < static_cast<int32_t>(g.rooms.size()) && g.rooms[g.room_index];
  return has_room ? ESavedGameRead::ok : ESavedGameRead::corrupt;
}

void ReportLoadFailure(ESavedGameRead result, const std::u16string& fname) {
  switch (result) {
    case ESavedGameRead::other_version: ErrorReport(u"Cannot load game saved with other version.", false); break;
    case ESavedGameRead::other_game: ErrorReport(u"This is a save file for a different game!", false); break;
    case ESavedGameRead::corrupt: ErrorReport(u"Failed to load game from file " + fname, false); break;
    case ESavedGameRead::ok: break;
  }
}

}  // namespace

void SavedGameWrite(CStream& s) {
  const RRunState& r = RunState();
  s.WriteInteger(kFileVersion);
  s.WriteInteger(GameId());
  s.WriteInteger(r.room_index);
  s.WriteInteger(r.transition_kind);
  s.WriteInteger(r.score);
  s.WriteInteger(r.lives);
  s.WriteReal(r.health);
  s.WriteInteger(r.cursor_sprite);
  // Narrowed to 32 bits, matching the ReadInteger that reads it back.
  s.WriteInteger(static_cast<int32_t>(r.step_counter));
  s.WriteBoolean(r.automatic_draw);
  GlobalVarsSaveToStream(s);
  s.WriteInteger(static_cast<int32_t>(r.live_rooms.size()));
  // Nulls are written as a false flag, so room indices keep their positions in the file.
  for (const auto& room : r.live_rooms) {
    s.WriteBoolean(room != nullptr);
    if (room) room->SaveGameToStream(s);
  }
  s.WriteInteger(LastInstanceId());
  s.WriteInteger(LastTileId());
}

ESavedGameRead SavedGameRead(CStream& s, int32_t game_id, RSavedGame& g) {
  // Stream reads throw when they run past the data; the catch turns that into corrupt.
  try {
    if (s.ReadInteger() != kFileVersion) return ESavedGameRead::other_version;
    if (s.ReadInteger() != game_id) return ESavedGameRead::other_game;
    return ReadAfterHeader(s, g);
  } catch (const std::exception&) {
    // A short file, or one whose counts run past its end.
    return ESavedGameRead::corrupt;
  }
}

void SavedGameApply(RSavedGame& g) {
  RRunState& r = RunState();
  r.room_index = g.room_index;
  r.transition_kind = g.transition_kind;
  r.score = g.score;
  r.lives = g.lives;
  r.health = g.health;
  r.cursor_sprite = g.cursor_sprite;
  r.step_counter = g.step_counter;
  r.automatic_draw = g.automatic_draw;
  // Globals are only replaced when their record had the expected version.
  if (g.has_globals) {
    GlobalVars() = g.globals;
    GlobalVarMarksReplace(std::move(g.globalvar_marks));
  }
  // The rooms of the running game, with all their instances, go here.
  r.live_rooms = std::move(g.rooms);
  // ReadAfterHeader only returns ok when this index is in range and its slot is non-null.
  r.room = r.live_rooms[static_cast<size_t>(g.room_index)].get();
  LastInstanceId() = g.last_instance_id;
  LastTileId() = g.last_tile_id;
  if (RunHooks().h_room_region) RunHooks().h_room_region();
}

void SaveGame(const std::u16string& fname) {
  // In secure mode, a save name may not include a folder.
  if (SecureMode() && PathHasFolder(fname)) {
    ErrorReport(u"In secure mode you cannot save game to file " + fname, false);
    return;
  }
  CStream s;
  SavedGameWrite(s);
  // The old file stays whole until the new one is complete on disk.
  std::string bytes(s.s_data.begin(), s.s_data.end());
  if (!FileWriteAtomic(PathFromGame(fname), bytes)) ErrorReport(u"Failed to save game to file " + fname, false);
}

void LoadSavedGame(const std::u16string& fname) {
  std::string path = PathFromGame(fname);
  std::error_code ec;
  // A missing file is not an error: loading silently does nothing.
  if (!std::filesystem::exists(path, ec)) return;
  std::optional<std::string> bytes = FileReadAll(path);
  if (!bytes) {
    ReportLoadFailure(ESavedGameRead::corrupt, fname);
    return;
  }
  CStream s(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  bytes.reset();
  RSavedGame staged;
  ESavedGameRead result = SavedGameRead(s, GameId(), staged);
  // Any failure returns before SavedGameApply, so the running game keeps its state.
  if (result != ESavedGameRead::ok) {
    ReportLoadFailure(result, fname);
    return;
  }
  SavedGameApply(staged);
}

// For game 42 this gives "_save42.sav".
std::u16string SavedGameKeyFile() { return u"_save" + Decimal(GameId()) + u".sav"; }

void SavedGamesInstall() {
  RunHooks().h_load_game = [](const char16_t* fname) { LoadSavedGame(fname); };
  StepHooks().h_save = [] { SaveGame(SavedGameKeyFile()); };
  StepHooks().h_load = [] { LoadSavedGame(SavedGameKeyFile()); };
}

void RegisterSavedGameFunctions() {
  FunctionRegisterAscii("game_save", QL_HANDLER { SaveGame(a[0].Text()); }, 1);
  // game_save saves at once, while game_load only passes the name to LoadGameRequest.
  FunctionRegisterAscii("game_load", QL_HANDLER { LoadGameRequest(a[0].Text()); }, 1);
}
