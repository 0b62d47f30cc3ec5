#pragma once
// Plays an in-memory game with the runner headless and collects what it prints.
#include <sys/wait.h>

#include "tests/games/Game_Builder.h"

struct RPlay {
  int status = -1;
  std::string out, err;
};

// Each test uses its own files, named after the test.
inline RPlay PlayGame(const CGameData& g, const std::string& env = "") {
  std::string base = testing::TempDir() + "/" + testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string file = base + ".qlg";
  std::vector<uint8_t> bytes = WriteGame(g);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string cmd = "cd '" + testing::TempDir() + "' && QUILLON_TEST=1 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " +
                    env + " timeout 20 '" + std::string(QUILLON_BINARY_DIR) + "/quillon' '" + file + "' >'" + base +
                    ".out' 2>'" + base + ".err'";
  int raw = std::system(cmd.c_str());
  RPlay r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = PlayReadText(base + ".out");
  r.err = PlayReadText(base + ".err");
  return r;
}
