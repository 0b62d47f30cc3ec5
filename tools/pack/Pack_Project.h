#pragma once
// The project folder: resource kinds with their folders and order lists, and the state
// shared by the readers (build) and writers (unpack) of every resource kind.
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runner/Run_GameData.h"
#include "tools/pack/Pack_Game.h"
#include "tools/pack/Pack_Json.h"

enum EKind : int { kSounds, kSprites, kBackgrounds, kPaths, kScripts, kFonts, kTimeLines, kObjects, kRooms, kTriggers, kKindCount };

// Folder and game.json key of each kind ("sprites", ...).
const char* KindFolder(int kind);

// One slot of an order list.
struct RSlot {
  std::u16string name;  // the resource's name
  std::string stem;     // file name stem inside the kind's folder
};

// A name that can be a file name as it is: [A-Za-z0-9_.-], not starting with a dot.
bool IsSafeFileName(std::string_view name);

// Reading a project folder into a game.
class CBuild {
 public:
  std::filesystem::path b_root;
  CGameData& b_game;
  std::array<std::vector<std::optional<RSlot>>, kKindCount> b_order;
  // Instances and tiles given without an id; they are numbered once all rooms are read.
  std::vector<int*> b_auto_instance_ids, b_auto_tile_ids;

  // Every code file read, in reading order, for tools that compile them (check).
  std::vector<RCodeFile>* b_code = nullptr;

  CBuild(std::filesystem::path root, CGameData& game) : b_root(std::move(root)), b_game(game) {}

  // Reads a code file of the project (path relative to the root) and notes it.
  std::u16string Code(const std::filesystem::path& rel, int kind = 1);

  // Name used in messages for a project file.
  std::string Display(const std::filesystem::path& rel) const { return (b_root / rel).string(); }
  // A file named inside a JSON file (relative to that file's folder), checked to stay
  // inside the project so a project cannot pull arbitrary files into a game.
  std::filesystem::path FileIn(const std::filesystem::path& json_rel, const std::string& name,
                               const CJsonObject& where, const std::string& place) const;
  // A resource reference: a name from the kind's order list, or an index, which
  // must name a resource the game has where `must_exist` (else it is kept as is:
  // -1 and other indices of no resource mean none to the runner).
  int Reference(int kind, const TJson& value, const CJsonObject& where, const std::string& key,
                bool must_exist = false) const;
  int Reference(int kind, CJsonObject& obj, const std::string& key, int def, bool must_exist = false) const;
};

// Writing a game out as a project folder.
class CUnpack {
 public:
  std::filesystem::path u_root;
  const CGameData& u_game;
  std::array<std::vector<std::string>, kKindCount> u_stems;  // "" for empty slots
  std::array<std::vector<std::u16string>, kKindCount> u_names;

  CUnpack(std::filesystem::path root, const CGameData& game) : u_root(std::move(root)), u_game(game) {}

  // Picks a file name not used yet (case-insensitively): `base` + `ext`, else with
  // a number; relative to the root, and reserves it.
  std::string NewFile(const std::string& folder, const std::string& base, const std::string& ext);
  void Reserve(const std::string& rel);
  bool Taken(const std::string& rel) const;
  // A reference as the project writes it: the name when it finds this index again.
  TJson Reference(int kind, int index) const;

  void WriteJson(const std::string& rel, const TJson& value) const;
  void WriteCode(const std::string& rel, std::u16string_view code) const;
  void WriteBytes(const std::string& rel, const std::vector<uint8_t>& bytes) const;
  void WritePng(const std::string& rel, const TBitmap32& bm) const;

 private:
  std::set<std::string> u_used;  // lower-case relative paths
};

// A file name stem derived from any text: safe characters kept, others become '_'.
std::string SafeStem(std::u16string_view name, const std::string& fallback);
// The file name relative to the folder of a JSON file that references it.
std::string RelativeTo(const std::string& json_rel, const std::string& file_rel);

// Image files of the project: any decodable image; fails naming the file.
TBitmap32 ReadImageFile(const CBuild& b, const std::filesystem::path& rel);
