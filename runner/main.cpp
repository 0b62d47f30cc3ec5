// quillon: plays a game data block, either bound to this executable or named as the
// first argument.
#include <cstdio>
#include <string>
#include <vector>

#include "data/Data_Text.h"
#include "runner/Run_Load.h"

namespace {

std::string Summary(const CGameData& game) {
  auto count = [](const auto& table) {
    int n = 0;
    for (const auto& item : table.s_items) n += item ? 1 : 0;
    return n;
  };
  char line[512];
  std::snprintf(line, sizeof line,
                "loaded game %d: %d sounds, %d sprites, %d backgrounds, %d paths, %d scripts, %d fonts, "
                "%d time lines, %d objects, %d rooms",
                game.g_gameid, count(game.g_sounds), count(game.g_sprites), count(game.g_backgrounds),
                count(game.g_paths), count(game.g_scripts), count(game.g_fonts), count(game.g_timelines),
                count(game.g_objects), count(game.g_rooms));
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  CGameData game;
  bool loaded;
  std::vector<uint8_t> self;
  bool self_read = ReadWholeFile("/proc/self/exe", self);
  if (self_read && FindBoundBlock(self)) {
    // Every argument belongs to the game.
    loaded = LoadGameBytes(std::move(self), game);
  } else if (argc >= 2) {
    self.clear();
    loaded = LoadGameFile(argv[1], game);
  } else {
    std::fprintf(stderr, "usage: quillon GAME.qlg [parameters...]\n");
    return 2;
  }
  if (!loaded) return 1;
  std::printf("%s\n", Summary(game).c_str());
  return 0;
}
