#pragma once
// One complete game as stored in a game data block: header, settings, helper library
// and every resource table, with the block's reader and its exact mirror, the writer.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/Data_Stream.h"
#include "dialogs/Help_Info.h"
#include "extensions/Extension_Class.h"
#include "graphics/Background_Class.h"
#include "graphics/Font_Class.h"
#include "graphics/Graphics_Resources.h"
#include "graphics/Sprite_Class.h"
#include "runner/Run_DataFile.h"
#include "world/World_Data.h"
#include "world/World_Game.h"
#include "sound/Sound_Class.h"

// What a block reader reports when it does not throw.
enum class ELoadStatus {
  Ok,
  WrongVersion,      // the header version
  ResourceError,     // settings, a section or a record with a wrong version
  ExtensionError,    // an extension package record
  HelperLibraryError // the caller refused the helper library
};

// Hooks of the loading sequence; every one may be left empty.
struct RLoadHooks {
  std::function<void(int percent, std::u16string_view text)> progress;
  std::function<void(const RGameSettings&)> settings_read;  // set up the loading display
  std::function<bool(std::u16string_view name, const CStream& bytes)> helper_library;
};

// The whole game block: the world's part and everything above it.
class CGameData : public CWorldData {
 public:
  static constexpr int32_t kHeaderVersion = 810;

  // Header.
  int32_t g_unused1 = 0, g_unused2 = 0;
  int32_t g_reserved1 = 0;
  int32_t g_reserved2 = 0;
  std::u16string g_helpername;  // file name of the graphics helper library
  CStream g_helper;

  // Content.
  std::vector<int32_t> g_unused;  // the counted, skipped Integers at the start
  int32_t g_reserved3 = 0;
  std::vector<CExtensionPackage> g_extensions;
  CResourceTable<CSound> g_sounds;
  CResourceTable<CSprite> g_sprites;
  CResourceTable<CBackground> g_backgrounds;
  CResourceTable<CFont> g_fonts;
  std::vector<CDataFile> g_datafiles;
  RGameInfo g_gameinfo;
  std::vector<std::u16string> g_libinit;

  // Reads a whole block in loading order. Read and decompression errors propagate.
  ELoadStatus ReadBlock(CStream& block, const RLoadHooks& hooks = {});
  void WriteBlock(CStream& block) const;

  // The content sub-stream alone, section by section.
  ELoadStatus ReadContent(CStream& content, const RLoadHooks& hooks = {});
  void WriteContent(CStream& content) const;

  // What the runner does on top of the stored values (extension names and types).
  void NormaliseForRun();
};

// A bound executable ends with the block's offset (little-endian 64-bit) and these
// eight bytes.
inline constexpr std::string_view kBlockTrailerMagic = "QLGBLOCK";
inline constexpr size_t kBlockTrailerSize = 16;

// The game being played. The runner hands the world its whole block, so the
// world's game is always one of these when the runner asks.
inline CGameData* RunningGame() { return static_cast<CGameData*>(WorldGame()); }

// The loaded sprites, backgrounds and fonts become the run-time tables.
inline void ResourcesTakeFrom(CGameData& game) { ResourcesTakeFrom(game.g_sprites, game.g_backgrounds, game.g_fonts); }
