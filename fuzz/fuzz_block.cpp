// Feeds arbitrary bytes to the game data block reader: it must report, never crash,
// hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runner/Run_Load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The framings that find a block inside other bytes: a bound game's trailer,
  // the demo a runner carries.
  std::vector<uint8_t> bytes(data, data + size);
  for (auto range : {FindBoundBlock(bytes), FindCarriedBlock(bytes)})
    if (range && (range->offset > size || range->size > size - range->offset)) __builtin_trap();
  CGameData game;
  // A small inflate budget keeps each run inside the fuzzer's memory limit.
  LoadGameBlock(CStream(data, size), game, [](std::string_view) {}, 64 << 20);
  return 0;
}
