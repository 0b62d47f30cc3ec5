// Every image format the decoders read, through sprite_add and background_add.
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>

#include "Resource_Fixture.h"
#include "data/BM32_BMP.h"

namespace {

// Wraps a number as a script value for the argument lists.
RValue R(double v) { return RValue(v); }

// Binary mode writes the bytes without newline translation.
void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

// The 4 x 2 picture every writer below stores: red on the left half, blue on the right.
TBitmap32 Picture() {
  // Every pixel is set, so the bitmap holds only red and blue.
  TBitmap32 b(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) b.SetPixel(x, y, x < 2 ? kRed : kBlue);
  return b;
}

// Encodes the picture in memory through libjpeg; even at quality 100 JPEG is lossy, so the checks
// below allow some distance in colour.
std::vector<uint8_t> Jpeg() {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = 4;
  c.image_height = 2;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  for (int y = 0; y < 2; ++y) {
    uint8_t row[12];
    for (int x = 0; x < 4; ++x) {
      // Each row holds RGB triples: red for columns 0 and 1, blue for 2 and 3.
      row[3 * x] = x < 2 ? 255 : 0;
      row[3 * x + 1] = 0;
      row[3 * x + 2] = x < 2 ? 0 : 255;
    }
    JSAMPROW p = row;
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> out(mem, mem + size);
  // libjpeg allocated the buffer given to jpeg_mem_dest, so it is freed with free once copied.
  free(mem);
  return out;
}

// A TIFF with 8-bit RGB samples, both rows in one strip.
void Tiff(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
  // Two red pixels followed by two blue ones, written unchanged for both rows.
  uint8_t row[12] = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255};
  for (uint32_t r = 0; r < 2; ++r) TIFFWriteScanline(tif, row, r, 0);
  TIFFClose(tif);
}

// An uncompressed true-colour Targa, rows from the top.
std::vector<uint8_t> Targa() {
  // An 18-byte header: image type 2 (uncompressed true colour), width 4 and height 2 as
  // little-endian words, 32 bits per pixel, and descriptor 0x28, meaning 8 alpha bits with rows
  // stored from the top.
  std::vector<uint8_t> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0, 32, 0x28};
  // Targa stores each pixel as blue, green, red, alpha.
  for (const TColor32& p : Picture().s_data) b.insert(b.end(), {p.b, p.g, p.r, p.a});
  return b;
}

std::vector<uint8_t> Ppm() {
  // A binary P6 header: width, height, then a maximum sample value of 255.
  std::string head = "P6\n4 2\n255\n";
  std::vector<uint8_t> b(head.begin(), head.end());
  for (const TColor32& p : Picture().s_data) b.insert(b.end(), {p.r, p.g, p.b});
  return b;
}

// A giflib output callback that appends each block to the vector passed as user data; returning
// len reports every byte as written.
int ToVector(GifFileType* gif, const GifByteType* data, int len) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + len);
  return len;
}

// Three 4 x 2 frames: red left half, then blue right half, then one green pixel.
std::vector<uint8_t> Gif() {
  std::vector<uint8_t> out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, ToVector, &err);
  // Asks for the GIF89 version, which graphics control extensions need.
  EGifSetGifVersion(gif, true);
  const GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  // A 4 x 2 screen with colour resolution 2, background index 0 and the four-colour global map.
  EGifPutScreenDesc(gif, 4, 2, 2, 0, map);
  auto frame = [&](int left, int w, std::vector<GifPixelType> px) {
    // DISPOSE_DO_NOT leaves each frame in place, so later frames draw over earlier ones; the delay
    // is 10 and no colour is transparent.
    GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, 10, NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&gcb, ext)), ext);
    EGifPutImageDesc(gif, left, 0, w, 2, false, nullptr);
    // Row r of the frame starts at r * w in the pixel list.
    for (int r = 0; r < 2; ++r) EGifPutLine(gif, &px[size_t(r) * w], w);
  };
  frame(0, 2, {1, 1, 1, 1});
  frame(2, 2, {2, 2, 2, 2});
  // A one-column frame in colour index 3, green, covering only column 0.
  frame(0, 1, {3, 3});
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}

using FormatsTest = ResourceTest;

TEST_F(FormatsTest, EveryDecoderThroughTheAddFunctions) {
  Picture().SaveToImageFile(FilePath("p.png"));
  Write(FilePath("p.bmp"), BitmapToBmpBytes(Picture()));
  Write(FilePath("p.jpg"), Jpeg());
  Tiff(FilePath("p.tif"));
  Write(FilePath("p.tga"), Targa());
  Write(FilePath("p.ppm"), Ppm());
  // Every format holds the same picture, so every decoder must give the same results.
  for (const char* name : {"p.png", "p.bmp", "p.jpg", "p.tif", "p.tga", "p.ppm"}) {
    SCOPED_TRACE(name);
    // Two images of a strip, left red and right blue.
    double s = CallReal("sprite_add", {File(name), R(2), R(0), R(0), R(0), R(0)});
    ASSERT_GE(s, 0);
    EXPECT_EQ(CallReal("sprite_get_number", {R(s)}), 2);
    EXPECT_EQ(CallReal("sprite_get_width", {R(s)}), 2);
    // Image 0 is the red left half, so its pixel (1, 1) should be near 255; image 1 is the blue
    // right half.
    EXPECT_TRUE(Near(Sprites().Get(s)->i_bitmap[0].GetPixel(1, 1), 255, 8));
    EXPECT_TRUE(Near(Sprites().Get(s)->i_bitmap[1].GetPixel(0, 0), 0xFF0000, 8));
    double b = CallReal("background_add", {File(name), R(0), R(0)});
    ASSERT_GE(b, 0);
    // As a background, the whole 4 x 2 picture is kept.
    EXPECT_EQ(CallReal("background_get_width", {R(b)}), 4);
    EXPECT_EQ(CallReal("background_get_height", {R(b)}), 2);
  }
  // A GIF gives every frame, whatever image count is asked for.
  Write(FilePath("p.gif"), Gif());
  // One image is asked for, yet all three frames are returned.
  double g = CallReal("sprite_add", {File("p.gif"), R(1), R(0), R(0), R(0), R(0)});
  ASSERT_GE(g, 0);
  EXPECT_EQ(CallReal("sprite_get_number", {R(g)}), 3);
  EXPECT_EQ(CallReal("sprite_get_width", {R(g)}), 4);
  const CSprite& gif = *Sprites().Get(g);
  EXPECT_TRUE(Near(gif.i_bitmap[1].GetPixel(3, 1), 0xFF0000, 0));  // frames stay in place
  EXPECT_TRUE(Near(gif.i_bitmap[2].GetPixel(0, 0), 0x00FF00, 0));
  // Pixel (1, 0) is outside the third frame, so it keeps the red of the first frame.
  EXPECT_TRUE(Near(gif.i_bitmap[2].GetPixel(1, 0), 255, 0));
  EXPECT_TRUE(TakeShown().empty());
}

TEST_F(FormatsTest, UnreadableFilesAddNothing) {
  std::vector<uint8_t> png;
  {
    Picture().SaveToImageFile(FilePath("good.png"));
    std::string bytes = ReadBytes(FilePath("good.png"));
    png.assign(bytes.begin(), bytes.end());
  }
  // The first half of a valid PNG, cut off inside its data.
  std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  Write(FilePath("cut.png"), cut);
  Write(FilePath("empty.png"), {});
  // Valid PNG bytes under a .gif name.
  Write(FilePath("wrong.gif"), png);
  // A header claiming a picture far beyond what any sprite may hold.
  std::string head = "P6\n99999 99999\n255\n";
  std::vector<uint8_t> huge(head.begin(), head.end());
  // The header claims 99999 x 99999 pixels, but only 300 filler bytes follow.
  huge.resize(huge.size() + 300, 7);
  Write(FilePath("huge.ppm"), huge);
  // A directory with an image name, which cannot be read as a file.
  std::filesystem::create_directories(dir / "folder.png");
  // none.png is never written, so it stands for a missing file.
  for (const char* name : {"cut.png", "empty.png", "huge.ppm", "folder.png", "none.png"}) {
    EXPECT_EQ(CallReal("sprite_add", {File(name), R(1), R(1), R(1), R(0), R(0)}), -1) << name;
    EXPECT_EQ(CallReal("background_add", {File(name), R(1), R(1)}), -1) << name;
    EXPECT_EQ(CallReal("sprite_add_sprite", {File(name)}), -1) << name;
    EXPECT_EQ(CallReal("background_add_background", {File(name)}), -1) << name;
  }
  // Sprites read ".gif" files as animations; pictures are known by their content.
  EXPECT_EQ(CallReal("sprite_add", {File("wrong.gif"), R(1), R(0), R(0), R(0), R(0)}), -1);
  // More images than the strip has columns.
  EXPECT_EQ(CallReal("sprite_add", {File("good.png"), R(5), R(0), R(0), R(0), R(0)}), -1);
  // None of the failed calls left a slot or showed a message.
  EXPECT_EQ(Sprites().Count(), 0);
  EXPECT_EQ(Backgrounds().Count(), 0);
  EXPECT_TRUE(TakeShown().empty());
}

}  // namespace
