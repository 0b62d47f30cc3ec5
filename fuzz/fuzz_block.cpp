// Feeds arbitrary bytes to the game data block reader: it must report, never crash,
// hang or allocate without bound.
#include <cstddef>
#include <cstdint>

#include "runner/Run_Load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CGameData game;
  // A small inflate budget keeps each run inside the fuzzer's memory limit.
  LoadGameBlock(CStream(data, size), game, [](std::string_view) {}, 64 << 20);
  return 0;
}
