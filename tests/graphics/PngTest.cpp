/*
 * Checks EncodePng in two ways: it decodes the output with libpng's simplified reader and with the
 * program's own ImageFromBytes, and it walks the PNG chunk layout byte by byte. It also checks
 * that SaveToImageFile always writes PNG bytes and fails on a bad path or an empty bitmap.
 * BigEndian reads the 4-byte lengths and CRCs that PNG stores most significant byte first.
 */
#include "data/BM32_PNG.h"

#include <png.h>
#include <zlib.h>

#include "GraphicsTestUtil.h"
#include "data/BM32_Image.h"

namespace {

uint32_t BigEndian(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Decodes with libpng alone, so the encoder is checked against an outside reader.
bool LibpngDecode(const std::vector<uint8_t>& png, TBitmap32& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
  // BGRA matches the memory order of TColor32, so the decoded bytes compare directly with s_data.
  // A row stride of 0 means tightly packed rows.
  image.format = PNG_FORMAT_BGRA;
  out.Create(static_cast<int>(image.width), static_cast<int>(image.height));
  return png_image_finish_read(&image, nullptr, out.s_data.data(), 0, nullptr) != 0;
}

}  // namespace

TEST(Png, EncodeDecodeRoundTripKeepsEveryByte) {
  for (auto [w, h] : {std::pair{1, 1}, {7, 3}, {64, 65}}) {
    const TBitmap32 bm = Varied(w, h);
    const std::vector<uint8_t> png = EncodePng(bm);
    TBitmap32 back;
    ASSERT_TRUE(LibpngDecode(png, back)) << w << "x" << h;
    EXPECT_EQ(back.s_w, w);
    EXPECT_EQ(back.s_h, h);
    EXPECT_EQ(back.s_data, bm.s_data);
    TBitmap32 ours;
    ASSERT_TRUE(ImageFromBytes(png.data(), png.size(), ours));
    EXPECT_EQ(ours.s_data, bm.s_data);
  }
}

TEST(Png, FileLayoutIsSignatureHeaderOneDataChunkAndEnd) {
  TBitmap32 bm(1, 1);
  bm.SetPixel(0, 0, TColor32{3, 2, 1, 4});
  const std::vector<uint8_t> png = EncodePng(bm);
  // The smallest possible file is an 8-byte signature, a 25-byte IHDR (length, type, 13 data
  // bytes, CRC), the 12-byte overhead of IDAT and a 12-byte IEND.
  ASSERT_GT(png.size(), 8u + 25 + 12 + 12);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<uint8_t>{137, 80, 78, 71, 13, 10, 26, 10}));
  EXPECT_EQ(BigEndian(png, 8), 13u);
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(BigEndian(png, 16), 1u);
  EXPECT_EQ(BigEndian(png, 20), 1u);
  // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace all 0.
  EXPECT_EQ(std::vector<uint8_t>(png.begin() + 24, png.begin() + 29),
            (std::vector<uint8_t>{8, 6, 0, 0, 0}));
  // The CRC covers the 4 type bytes plus the 13 data bytes, 17 bytes starting at offset 12.
  EXPECT_EQ(BigEndian(png, 29), crc32(0, png.data() + 12, 17));
  // Offset 33 = 8 + 25 is where the IDAT length starts.
  const uint32_t packed = BigEndian(png, 33);
  EXPECT_EQ(std::string(png.begin() + 37, png.begin() + 41), "IDAT");
  // 8 + 25 + (12 + compressed size) + 12: a single data chunk and nothing else.
  ASSERT_EQ(png.size(), 8u + 25 + 12 + packed + 12);
  const size_t end = png.size() - 12;
  EXPECT_EQ(BigEndian(png, end), 0u);
  EXPECT_EQ(std::string(png.begin() + end + 4, png.begin() + end + 8), "IEND");
  // IEND has no data, so its CRC is fixed by its four type bytes alone.
  EXPECT_EQ(BigEndian(png, end + 8), 0xAE426082u);
  // The raw data is one filter byte 0 and the pixel as red, green, blue, alpha.
  std::vector<uint8_t> raw(5);
  // One 1-pixel row is a filter byte plus four channels, 5 bytes. TColor32{3, 2, 1, 4} is stored
  // blue first, so it comes out as red 1, green 2, blue 3, alpha 4.
  uLongf raw_size = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &raw_size, png.data() + 41, packed), Z_OK);
  EXPECT_EQ(raw, (std::vector<uint8_t>{0, 1, 2, 3, 4}));
}

class PngFile : public TempDirTest {};

TEST_F(PngFile, SaveWritesPngWhateverTheExtension) {
  const TBitmap32 bm = Varied(5, 4);
  ASSERT_TRUE(bm.SaveToImageFile(Path("shot.bmp")));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(Path("shot.bmp"), bytes));
  EXPECT_EQ(bytes, EncodePng(bm));
}

TEST_F(PngFile, SaveFailsWhenTheFileCannotBeWrittenOrTheBitmapIsEmpty) {
  EXPECT_FALSE(Varied(2, 2).SaveToImageFile(Path("no_such_dir/x.png")));
  // An empty bitmap must fail before any file is created.
  EXPECT_FALSE(TBitmap32().SaveToImageFile(Path("empty.png")));
  EXPECT_FALSE(std::filesystem::exists(Path("empty.png")));
  EXPECT_TRUE(EncodePng(TBitmap32()).empty());
}
