// Writes a small but complete game data block to use as the fuzzer's first input.
#include <cstdio>

#include "tests/data/Game_Fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seed OUT\n");
    return 2;
  }
  std::vector<uint8_t> block = WriteGame(MakeFixtureGame());
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  std::fwrite(block.data(), 1, block.size(), f);
  return std::fclose(f) == 0 ? 0 : 1;
}
