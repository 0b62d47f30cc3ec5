// Any game the block reader accepts goes through a project folder and back: building
// the unpacked folder must write the very bytes the game wrote before. The input is a
// kind byte and one stored record (as for fuzz_records, whose seeds fit), placed into
// an otherwise small game, so mutations reach the record instead of the zlib framing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "runner/Run_GameData.h"
#include "tools/pack/Pack_Game.h"

namespace {

template <class T>
bool AddRecord(CResourceTable<T>& table, CStream& str) {
  return table.Add(u"res \xe9").LoadFromStream(str);
}

bool MakeGame(const uint8_t* data, size_t size, CGameData& g) {
  if (size < 1) return false;
  CStream str(data + 1, size - 1);
  g.g_rooms.Add(u"rm");
  g.g_roomorder = {0};
  switch (data[0] % 14) {
    case 0: return AddRecord(g.g_sounds, str);
    case 1: return AddRecord(g.g_sprites, str);
    case 2: return AddRecord(g.g_backgrounds, str);
    case 3: return AddRecord(g.g_paths, str);
    case 4: return AddRecord(g.g_scripts, str);
    case 5: return AddRecord(g.g_fonts, str);
    case 6: return AddRecord(g.g_timelines, str);
    case 7: return AddRecord(g.g_triggers, str);
    case 8: return AddRecord(g.g_objects, str);
    case 9: return AddRecord(g.g_rooms, str);
    case 10: return g.g_datafiles.emplace_back().LoadFromStream(str);
    case 11: return g.g_extensions.emplace_back().LoadFromStream(str);
    case 12: return g.ReadBlock(str) == ELoadStatus::Ok;
    default: return g.ReadContent(str) == ELoadStatus::Ok;
  }
}

bool Read(CStream bytes, CGameData& game) {
  try {
    bytes.SetPosition(0);
    return game.ReadBlock(bytes) == ELoadStatus::Ok;
  } catch (const std::exception&) {
    return false;
  }
}

CStream Write(const CGameData& game) {
  CStream out;
  game.WriteBlock(out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CInflateBudget budget(16 << 20);
  CGameData first;
  try {
    if (!MakeGame(data, size, first)) return 0;
  } catch (const std::exception&) {
    return 0;
  }
  // Start from a block as the writer makes it, read back.
  CStream written = Write(first);
  CGameData game;
  if (!Read(written, game) || !(Write(game) == written)) return 0;
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quillon-fuzz-pack-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  UnpackProject(game, dir);
  CGameData built;
  BuildProject(dir, built);
  std::filesystem::remove_all(dir);
  if (!(Write(built) == written)) __builtin_trap();
  return 0;
}
