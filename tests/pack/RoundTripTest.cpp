// A game goes block -> project folder -> block and comes back byte for byte.
#include <gtest/gtest.h>

#include "tests/data/Game_Fixture.h"
#include "tests/pack/PackTestUtil.h"
#include "tools/pack/Pack_Game.h"

namespace {

std::vector<uint8_t> UnpackAndBuild(const std::vector<uint8_t>& block, const fs::path& dir) {
  CGameData read;
  CStream stream(block);
  EXPECT_EQ(read.ReadBlock(stream), ELoadStatus::Ok);
  UnpackProject(read, dir);
  CGameData built;
  BuildProject(dir, built);
  return WriteGame(built);
}

TEST(RoundTrip, FixtureGameWithEveryField) {
  CTempDir tmp;
  std::vector<uint8_t> block = WriteGame(MakeFixtureGame());
  EXPECT_EQ(UnpackAndBuild(block, tmp.Path() / "game"), block);
}

}  // namespace
