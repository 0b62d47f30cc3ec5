/*
 * Checks that sprite and background files survive a write and read unchanged, except that
 * transparent pixels take the colour of a visible neighbour. It also checks that damaged or
 * wrong-version input is refused and leaves the target untouched. FileOf builds bytes the writer
 * would never produce: a chosen magic number followed by a hand-made body.
 */
#include "graphics/Sprite_File.h"

#include "GraphicsTestUtil.h"
#include "data/Data_Stream.h"
#include "world/Sprite_Mask.h"

namespace {

RSpriteFile TwoFrames() {
  RSpriteFile s;
  s.xorig = 3;
  s.yorig = -2;
  // Both frames are 2 x 2. Sizes that differ between frames are tested separately as a failure.
  s.images = {Picture({"r.", "gb"}), Picture({"##", ".."})};
  s.kind = kMaskEllipse;
  s.tolerance = 7;
  s.sepmasks = true;
  s.bbmode = kBoxManual;
  s.bbox = RRect{1, 0, 1, 1};
  return s;
}

// A file of the given magic and body, for the cases the writer cannot make.
std::vector<uint8_t> FileOf(int32_t magic, const CStream& body) {
  CStream file;
  file.WriteInteger(magic);
  // The magic is written first and the body follows it through WriteStreamC.
  file.WriteStreamC(body);
  return file.s_data;
}

}  // namespace

TEST(SpriteFile, RoundTripRecoloursTransparentPixels) {
  const std::vector<uint8_t> bytes = WriteSpriteFile(TwoFrames());
  RSpriteFile got;
  ASSERT_TRUE(ReadSpriteFile(bytes.data(), bytes.size(), got));
  EXPECT_EQ(got.xorig, 3);
  EXPECT_EQ(got.yorig, -2);
  EXPECT_EQ(got.kind, kMaskEllipse);
  EXPECT_EQ(got.tolerance, 7);
  EXPECT_TRUE(got.sepmasks);
  EXPECT_EQ(got.bbmode, kBoxManual);
  EXPECT_EQ(got.bbox, (RRect{1, 0, 1, 1}));
  ASSERT_EQ(got.images.size(), 2u);
  // The transparent pixel of image 0 took the colour of its left neighbour, red.
  EXPECT_EQ(got.images[0].GetPixel(1, 0), (TColor32{0, 0, 255, 0}));
  EXPECT_EQ(got.images[0].GetPixel(1, 1), kBlue);
  const std::vector<TMask> masks =
      ComputeMasks(got.images, got.sepmasks, got.bbmode, got.bbox, got.kind, got.tolerance);
  EXPECT_EQ(masks.size(), 2u);
  // With separate masks and a manual box, each mask keeps the stored box {1, 0, 1, 1}.
  EXPECT_EQ(masks[1].i_bbox, (RRect{1, 0, 1, 1}));
}

TEST(SpriteFile, RejectsWrongNumbersMixedSizesAndDamage) {
  CStream wrong_version;
  // 810 is not a version the sprite reader accepts.
  wrong_version.WriteInteger(810);
  CStream mixed;
  // Two images of different sizes; every other field is plausible, so only the size rule can
  // reject this body.
  for (int v : {800, 0, 0, 2}) mixed.WriteInteger(v);
  for (int v : {800, 1, 1, 4, 0, 800, 2, 1, 8, 0, 0}) mixed.WriteInteger(v);
  for (int i = 0; i < 8; ++i) mixed.WriteInteger(0);  // mask settings: only the sizes are wrong
  const std::vector<uint8_t> good = WriteSpriteFile(TwoFrames());
  std::vector<uint8_t> bad_magic = good;
  // Changing one bit of the first byte breaks the magic number.
  bad_magic[0] ^= 1;
  const std::vector<std::vector<uint8_t>> cases = {
      bad_magic,
      FileOf(1234321, wrong_version),
      FileOf(1234321, mixed),
      std::vector<uint8_t>(good.begin(), good.end() - 3),
      {},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    RSpriteFile got;
    // 99 marks the output, so the check after the read shows that a failed read writes nothing
    // into it.
    got.xorig = 99;
    EXPECT_FALSE(ReadSpriteFile(cases[i].data(), cases[i].size(), got)) << "case " << i;
    EXPECT_EQ(got.xorig, 99);
  }
  RSpriteFile got;
  EXPECT_FALSE(LoadSpriteFile(std::filesystem::path(::testing::TempDir()) / "missing.qlspr", got));
}

TEST(BackgroundFile, RoundTripAndWrongVersion) {
  RBackgroundFile back;
  back.tileset = true;
  back.tiles[5] = 16;
  back.image = Picture({"b.", ".."});
  const std::vector<uint8_t> bytes = WriteBackgroundFile(back);
  RBackgroundFile got;
  ASSERT_TRUE(ReadBackgroundFile(bytes.data(), bytes.size(), got));
  EXPECT_TRUE(got.tileset);
  EXPECT_EQ(got.tiles[5], 16);
  EXPECT_EQ(got.image.GetPixel(0, 0), kBlue);
  // The transparent pixel took the colour of its blue neighbour and kept alpha 0.
  EXPECT_EQ(got.image.GetPixel(1, 0), (TColor32{255, 0, 0, 0}));

  CStream sprite_version;
  // 800 is accepted for sprites, but the background reader must reject it and leave tiles[0] at 5.
  sprite_version.WriteInteger(800);
  const std::vector<uint8_t> wrong = FileOf(1234321, sprite_version);
  RBackgroundFile untouched;
  untouched.tiles[0] = 5;
  EXPECT_FALSE(ReadBackgroundFile(wrong.data(), wrong.size(), untouched));
  EXPECT_EQ(untouched.tiles[0], 5);
}
