// Sprites and backgrounds from image files, strips, GIF animations and the
// sprite and background export files.
#include "Resource_Fixture.h"

#include <gif_lib.h>

#include <fstream>

#include "graphics/Graphics_Texture.h"
#include "graphics/Sprite_File.h"

namespace {
void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  // Opens truncating and binary; a failed open writes nothing and reports nothing.
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

int ToVector(GifFileType* gif, const GifByteType* data, int len) {
  // giflib's output callback: each chunk is appended to the vector given as UserData to EGifOpen,
  // and returning len reports every byte as written.
  static_cast<std::vector<uint8_t>*>(gif->UserData)->insert(
      static_cast<std::vector<uint8_t>*>(gif->UserData)->end(), data, data + len);
  return len;
}

// A 3 x 2 animation over the palette black, red: frame 1 fills the top row
// red and stays, frame 2 adds the bottom-right pixel.
std::vector<uint8_t> TwoFrameGif() {
  std::vector<uint8_t> out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, ToVector, &err);
  // GIF89 is chosen because the frames carry graphics control extensions.
  EGifSetGifVersion(gif, true);
  const GifColorType colours[2] = {{0, 0, 0}, {255, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  // A 3 x 2 screen with background index 0 (black) and the two-colour global map.
  EGifPutScreenDesc(gif, 3, 2, 1, 0, map);
  auto frame = [&](int left, int top, int w, int h, std::vector<GifPixelType> px) {
    // DISPOSE_DO_NOT leaves each frame's pixels under the next one; the delay is 10 hundredths of
    // a second, and no index is transparent.
    GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, 10, NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&gcb, ext)), ext);
    EGifPutImageDesc(gif, left, top, w, h, false, nullptr);
    // Rows are written one at a time, row r starting at px[r * w].
    for (int r = 0; r < h; ++r) EGifPutLine(gif, &px[r * w], w);
  };
  frame(0, 0, 3, 1, {1, 1, 1});
  frame(2, 1, 1, 1, {1});
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}
}  // namespace

TEST_F(ResourceTest, StripsAreCutIntoEqualImagesAndTheRestIsIgnored) {
  TBitmap32 strip(100, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 100; ++x)
      strip.SetPixel(x, y, TColor32{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255});
  ASSERT_TRUE(strip.SaveToImageFile(Path("strip.png")));

  CSprite s;
  // Three images from 100 columns are 100 / 3 = 33 wide each, so image 2 starts at column 66, its
  // column 32 is strip column 98, and column 99 is dropped.
  ASSERT_TRUE(s.LoadFromFile(Path("strip.png"), 3, false, false, 5, 6));
  ASSERT_EQ(s.i_numb, 3);
  EXPECT_EQ(s.GetWidth(), 33);
  EXPECT_EQ(s.GetHeight(), 10);
  EXPECT_EQ(s.i_bitmap[2].GetPixel(0, 4), strip.GetPixel(66, 4));
  EXPECT_EQ(s.i_bitmap[2].GetPixel(32, 9), strip.GetPixel(98, 9));
  EXPECT_EQ(s.i_xorig, 5);
  EXPECT_EQ(s.i_yorig, 6);
  EXPECT_EQ(s.i_mask.size(), 1u);
  // All pixels are opaque, so the one shared mask's box covers the whole 33 x 10 image.
  EXPECT_EQ(s.i_bbox, (RRect{0, 0, 32, 9}));
  for (int t : s.i_tex) EXPECT_TRUE(TextureExists(t));

  // With background removal the bottom-left colour of each image goes.
  ASSERT_TRUE(s.LoadStripFromFile(Path("strip.png"), 0, true, false));
  EXPECT_EQ(s.i_numb, 1);
  EXPECT_EQ(s.i_bitmap[0].GetPixel(0, 9).a, 0);
  EXPECT_EQ(s.i_bitmap[0].GetPixel(1, 9).a, 255);

  // Failures empty the sprite: a missing file, more images than columns.
  EXPECT_FALSE(s.LoadFromFile(Path("none.png"), 1, false, false, 0, 0));
  EXPECT_FALSE(s.LoadStripFromFile(Path("strip.png"), 1000000000, false, false));
  // After the failed strip load the sprite holds no images.
  EXPECT_EQ(s.i_numb, 0);
}

TEST_F(ResourceTest, GifFilesGiveOneImagePerFrameOverTheCanvasColour) {
  WriteBytes(Path("anim.GIF"), TwoFrameGif());
  CSprite s;
  // The requested count of 99 is ignored: a GIF gives one image per frame.
  ASSERT_TRUE(s.LoadFromFile(Path("anim.GIF"), 99, false, false, 1, 1));
  ASSERT_EQ(s.i_numb, 2);
  const TColor32 canvas{0, 128, 64, 255};
  EXPECT_EQ(s.i_bitmap[0].GetPixel(1, 0), kRed);
  // Pixels that no frame covers take this canvas colour, not the file's black background.
  EXPECT_EQ(s.i_bitmap[0].GetPixel(2, 1), canvas);
  EXPECT_EQ(s.i_bitmap[1].GetPixel(1, 0), kRed);  // frame 1 stayed
  EXPECT_EQ(s.i_bitmap[1].GetPixel(2, 1), kRed);

  // With removal the canvas colour (bottom-left) becomes transparent.
  ASSERT_TRUE(s.LoadGifFromFile(Path("anim.GIF"), true, false));
  // (0, 1) is bottom-left and holds the canvas colour, so it becomes transparent, while the red
  // (0, 0) stays opaque.
  EXPECT_EQ(s.i_bitmap[0].GetPixel(0, 1).a, 0);
  EXPECT_EQ(s.i_bitmap[0].GetPixel(0, 0).a, 255);

  // A file that is no GIF leaves the sprite as it was.
  WriteBytes(Path("bad.gif"), {'G', 'I', 'F', '8'});
  EXPECT_FALSE(s.LoadGifFromFile(Path("bad.gif"), false, false));
  EXPECT_EQ(s.i_numb, 2);
}

TEST_F(ResourceTest, SpriteFilesRoundTripWithTheirMaskSettings) {
  RSpriteFile file;
  file.xorig = 2;
  file.yorig = 1;
  for (TColor32 c : {kRed, kGreen}) {
    TBitmap32 bm = Solid(10, 10, c);
    bm.SetPixel(0, 0, TColor32{});
    file.images.push_back(bm);
  }
  // The ellipse mask kind, one mask per image, and bbmode 2 with the box given here.
  file.kind = 2;  // ellipse
  file.sepmasks = true;
  file.bbmode = 2;
  file.bbox = RRect{0, 0, 9, 9};
  WriteBytes(Path("s.qlspr"), WriteSpriteFile(file));

  CSprite s;
  ASSERT_TRUE(s.LoadFromSpriteFile(Path("s.qlspr")));
  EXPECT_EQ(s.i_numb, 2);
  EXPECT_EQ(s.i_xorig, 2);
  EXPECT_EQ(s.i_yorig, 1);
  EXPECT_EQ(s.i_bitmap[1].GetPixel(5, 5), kGreen);
  ASSERT_EQ(s.i_mask.size(), 2u);
  // Ellipse in the manual box: centre (4.5, 4.5), radii 5.
  EXPECT_TRUE(s.i_mask[1].Get(0, 4));
  EXPECT_FALSE(s.i_mask[1].Get(0, 0));
  EXPECT_TRUE(TextureExists(s.i_tex[1]));

  // Damaged files leave the sprite as it was.
  std::vector<uint8_t> bytes = WriteSpriteFile(file);
  // The first 9 bytes only, then a copy with the low bit of the first byte flipped.
  WriteBytes(Path("short.qlspr"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 9));
  bytes[0] ^= 1;
  WriteBytes(Path("magic.qlspr"), bytes);
  for (const char* name : {"magic.qlspr", "short.qlspr", "missing.qlspr"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(s.LoadFromSpriteFile(Path(name)));
    EXPECT_EQ(s.i_numb, 2);
  }
}

TEST_F(ResourceTest, BackgroundFilesAndImagesLoad) {
  RBackgroundFile file;
  file.image = Solid(6, 3, kBlue);
  WriteBytes(Path("b.qlbck"), WriteBackgroundFile(file));
  CBackground b;
  ASSERT_TRUE(b.LoadFromBackgroundFile(Path("b.qlbck")));
  EXPECT_EQ(b.GetWidth(), 6);
  EXPECT_TRUE(TextureExists(b.GetTexture()));
  // A sprite file is no background file; the failure keeps the 6 x 3 image.
  EXPECT_FALSE(b.LoadFromBackgroundFile(Path("s.qlspr")));
  EXPECT_EQ(b.GetHeight(), 3);

  TBitmap32 pic = Solid(4, 4, kRed);
  pic.SetPixel(0, 3, kGreen);
  ASSERT_TRUE(pic.SaveToImageFile(Path("b.png")));
  ASSERT_TRUE(b.LoadFromFile(Path("b.png"), true, false));
  // Green (0, 3) is the bottom-left colour, so it becomes transparent.
  EXPECT_EQ(b.i_bitmap.GetPixel(0, 3).a, 0);
  EXPECT_FALSE(b.LoadFromFile(Path("none.png"), false, false));
  // Unlike the failed background-file load above, a failed image load leaves the background empty.
  EXPECT_EQ(b.GetWidth(), 0);
}
