/*
 * Checks CStream's byte layout and its behaviour on failure: integers, reals, booleans, one-byte
 * strings, nested and zlib-compressed sub-streams, hex text and bitmaps, plus the BMP decoder.
 * Reading past the end throws EStreamRead, bad or over-budget compressed data throws
 * EStreamDecompress, and bad hex throws EStreamConvert. MakeBmp builds BMP files with a 40-byte
 * info header, so the decoder's handling of depth, palette, padding and row order can be checked
 * pixel by pixel.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "data/Data_Stream.h"
#include "data/BM32_BMP.h"

namespace {

CStream Bytes(std::vector<uint8_t> b) { return CStream(std::move(b)); }

TEST(Stream, BooleanIsTrueOnlyAboveZero) {
  struct Case { int32_t stored; bool value; };
  // Any stored value of 1 or more reads as true; zero, -1 and INT32_MIN read as false.
  for (Case c : {Case{-1, false}, Case{0, false}, Case{1, true}, Case{2, true}, Case{INT32_MIN, false}}) {
    CStream s;
    s.WriteInteger(c.stored);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadBoolean(), c.value) << c.stored;
  }
  CStream w;
  w.WriteBoolean(true);
  w.WriteBoolean(false);
  // True is written as the integer 1 and false as 0, four bytes each.
  EXPECT_EQ(w.s_data, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Stream, NumbersAreLittleEndianWithoutPadding) {
  CStream s;
  s.WriteInteger(-2);
  s.WriteReal(1.5);
  // -2 is FE FF FF FF, and 1.5 is the IEEE double 0x3FF8000000000000 in little-endian order, so
  // its last two bytes are F8 3F.
  EXPECT_EQ(s.s_data, (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
  s.SetPosition(0);
  EXPECT_EQ(s.ReadInteger(), -2);
  EXPECT_EQ(s.ReadReal(), 1.5);
  EXPECT_TRUE(s.AtEnd());
}

TEST(Stream, StringsAreOneBytePerCharacter) {
  struct Case { std::u16string text; std::vector<uint8_t> stored; std::u16string back; };
  std::vector<Case> cases = {
      {u"", {0, 0, 0, 0}, u""},
      {u"\u263A", {1, 0, 0, 0, 0x3A}, u":"},
      {u"A\u00E9", {2, 0, 0, 0, 'A', 0xE9}, u"A\u00E9"},
  };
  // Each character keeps only its low byte: U+263A is stored as 0x3A and reads back as ':', while
  // U+00E9 survives unchanged.
  for (const Case& c : cases) {
    CStream s;
    s.WriteString(c.text);
    EXPECT_EQ(s.s_data, c.stored);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadString(), c.back);
  }
}

TEST(Stream, EmptySubStreamIsJustItsCount) {
  CStream s;
  s.WriteStream(CStream());
  s.WriteInteger(77);
  // Four bytes for a zero count plus four bytes for 77: an empty sub-stream adds no body.
  EXPECT_EQ(s.Size(), 8u);
  s.SetPosition(0);
  CStream inner = s.ReadStream();
  EXPECT_EQ(inner.Size(), 0u);
  EXPECT_EQ(s.Position(), 4u);
  EXPECT_EQ(s.ReadInteger(), 77);
}

TEST(Stream, SubStreamIsWholeAndIndependentOfPosition) {
  CStream part = Bytes({1, 2, 3});
  part.SetPosition(2);
  CStream s;
  // The whole of part is written regardless of its position, and its position is left at 2.
  s.WriteStream(part);
  EXPECT_EQ(part.Position(), 2u);
  s.SetPosition(0);
  CStream back = s.ReadStream();
  EXPECT_EQ(back.s_data, part.s_data);
  EXPECT_EQ(back.Position(), 0u);
}

TEST(Stream, CompressedStreamIsZlibAcrossManyChunks) {
  std::vector<uint8_t> data(200000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 7919) >> 5);
  CStream s;
  s.WriteStreamC(Bytes(data));
  // Any zlib reader accepts what we write.
  uLongf n = data.size();
  std::vector<uint8_t> plain(n);
  // The first four bytes are the length prefix; what follows is a plain zlib stream that
  // uncompress accepts.
  ASSERT_EQ(uncompress(plain.data(), &n, s.s_data.data() + 4, s.Size() - 4), Z_OK);
  EXPECT_EQ(plain, data);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadStreamC().s_data, data);
  EXPECT_TRUE(s.AtEnd());
}

TEST(Stream, ReadingPastTheEndFails) {
  using Read = std::function<void(CStream&)>;
  struct Case { const char* name; std::vector<uint8_t> bytes; Read read; };
  std::vector<Case> cases = {
      {"integer", {1, 2, 3}, [](CStream& s) { s.ReadInteger(); }},
      {"real", {1, 2, 3, 4, 5, 6, 7}, [](CStream& s) { s.ReadReal(); }},
      {"string body", {5, 0, 0, 0, 'a', 'b'}, [](CStream& s) { s.ReadString(); }},
      {"negative string", {0xFF, 0xFF, 0xFF, 0xFF}, [](CStream& s) { s.ReadString(); }},
      {"huge stream", {0xFF, 0xFF, 0xFF, 0x7F, 0}, [](CStream& s) { s.ReadStream(); }},
      {"huge compressed", {0xFF, 0xFF, 0xFF, 0x7F, 0}, [](CStream& s) { s.ReadStreamC(); }},
      {"huge count", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}, [](CStream& s) { s.ReadCount(4); }},
      {"bytes", {}, [](CStream& s) { uint8_t b; s.ReadBytes(&b, 1); }},
  };
  // Each case holds fewer bytes than its read needs; for example, 0x7FFFFFFF as a length far
  // exceeds the one byte that follows.
  for (Case& c : cases) {
    CStream s = Bytes(c.bytes);
    EXPECT_THROW(c.read(s), EStreamRead) << c.name;
  }
  CStream neg = Bytes({0xFE, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(neg.ReadCount(4), 0);  // a negative element count is no elements
}

TEST(Stream, BadCompressedDataFails) {
  CStream good;
  good.WriteStreamC(Bytes(std::vector<uint8_t>(1000, 'x')));
  good.SetPosition(0);
  CStream flipped = good;
  flipped.s_data.back() ^= 0xFF;  // checksum
  EXPECT_THROW(flipped.ReadStreamC(), EStreamDecompress);
  CStream cut = good;
  cut.s_data.erase(cut.s_data.end() - 3, cut.s_data.end());
  // Only the low byte of the length prefix is fixed up, which works because 1000 equal bytes
  // compress to fewer than 256. The truncated zlib data must still fail.
  cut.s_data[0] = static_cast<uint8_t>(cut.Size() - 4);
  EXPECT_THROW(cut.ReadStreamC(), EStreamDecompress);
  // The prefix announces three bytes that are not a zlib stream.
  CStream garbage = Bytes({3, 0, 0, 0, 1, 2, 3});
  EXPECT_THROW(garbage.ReadStreamC(), EStreamDecompress);
}

TEST(Stream, InflationStopsAtTheBudget) {
  CStream bomb;
  bomb.WriteStreamC(Bytes(std::vector<uint8_t>(8 << 20, 0)));
  bomb.WriteStreamC(Bytes(std::vector<uint8_t>(8 << 20, 0)));
  {
    // Worked example: the budget is 12 MiB. The first 8 MiB fits, but the second block would bring
    // the total to 16 MiB and throws.
    CInflateBudget budget(12 << 20);
    bomb.SetPosition(0);
    EXPECT_EQ(bomb.ReadStreamC().Size(), 8u << 20);
    EXPECT_THROW(bomb.ReadStreamC(), EStreamDecompress);  // the total counts
  }
  bomb.SetPosition(0);
  EXPECT_EQ(bomb.ReadStreamC().Size(), 8u << 20);  // without a budget only the default cap
}

TEST(Stream, HexText) {
  CStream s = Bytes({0x00, 0xAB});
  s.SetPosition(1);
  // Conversion covers the whole buffer regardless of position, with two uppercase hex digits per
  // byte.
  EXPECT_EQ(s.ConvertToString(), u"00AB");
  CStream t = Bytes({9, 9, 9});
  t.SetPosition(3);
  // A trailing odd digit is dropped, the old contents are replaced and the position returns to 0;
  // lowercase digits are accepted.
  t.ConvertFromString(u"00ab0");
  EXPECT_EQ(t.s_data, (std::vector<uint8_t>{0x00, 0xAB}));
  EXPECT_EQ(t.Position(), 0u);
  // 'g' is not a hex digit.
  EXPECT_THROW(t.ConvertFromString(u"0g"), EStreamConvert);
}

TEST(Stream, BitmapRoundTripKeepsAlpha) {
  TBitmap32 bm(3, 2);
  bm.SetPixel(0, 0, {1, 2, 3, 0});
  bm.SetPixel(2, 1, {10, 20, 30, 128});
  CStream s;
  s.WriteBitmap(&bm);
  // A null bitmap is stored as absent and reads back as an empty optional.
  s.WriteBitmap(nullptr);
  s.SetPosition(0);
  std::optional<TBitmap32> back = s.ReadBitmap();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->s_w, 3);
  EXPECT_EQ(back->s_data, bm.s_data);
  EXPECT_FALSE(s.ReadBitmap());
  EXPECT_TRUE(s.AtEnd());
}

TEST(Stream, UndecodableBitmapBecomesNoneAndReadingGoesOn) {
  CStream s;
  s.WriteBoolean(true);
  // A presence flag set to true, then a compressed block whose BMP bytes are too short to decode.
  s.WriteStreamC(Bytes({'B', 'M', 1, 2, 3}));
  s.WriteInteger(5);
  s.SetPosition(0);
  EXPECT_FALSE(s.ReadBitmap());
  // The whole compressed block was consumed despite the failed decode, so the integer after it
  // reads correctly.
  EXPECT_EQ(s.ReadInteger(), 5);
}

// A BMP file with a 40-byte info header, built by hand.
std::vector<uint8_t> MakeBmp(int w, int h, int bpp, std::vector<uint8_t> palette, std::vector<uint8_t> pixels) {
  std::vector<uint8_t> f = {'B', 'M'};
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) f.push_back(uint8_t(v >> (8 * i))); };
  auto put16 = [&](uint16_t v) { f.push_back(uint8_t(v)); f.push_back(uint8_t(v >> 8)); };
  // Pixels start after the 14-byte file header, the 40-byte info header and the palette.
  uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size());
  // File header: file size, two reserved 16-bit fields stored as one zero, then the pixel offset.
  put32(offset + static_cast<uint32_t>(pixels.size()));
  put32(0);
  put32(offset);
  // Info header: its size, the width, the height (negative for top-down rows), one plane and the
  // bits per pixel, then six zero fields for compression, image size, resolutions and colour
  // counts.
  put32(40);
  put32(static_cast<uint32_t>(w));
  put32(static_cast<uint32_t>(h));
  put16(1);
  put16(static_cast<uint16_t>(bpp));
  for (int i = 0; i < 6; ++i) put32(0);
  f.insert(f.end(), palette.begin(), palette.end());
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

TEST(Bmp, DecodesCommonForms) {
  struct Case { const char* name; std::vector<uint8_t> file; std::vector<TColor32> want; };
  std::vector<Case> cases = {
      // 24-bit, bottom-up, rows padded to 4 bytes.
      {"24 bit", MakeBmp(1, 2, 24, {}, {1, 2, 3, 0, 4, 5, 6, 0}), {{4, 5, 6, 255}, {1, 2, 3, 255}}},
      // 24-bit top-down.
      {"top-down", MakeBmp(1, -2, 24, {}, {1, 2, 3, 0, 4, 5, 6, 0}), {{1, 2, 3, 255}, {4, 5, 6, 255}}},
      // 8-bit palette; an index beyond the palette is black.
      {"8 bit", MakeBmp(2, 1, 8, {9, 8, 7, 0}, {0, 200, 0, 0}), {{9, 8, 7, 255}, {0, 0, 0, 255}}},
      // 32-bit without alpha use: opaque.
      {"32 bit no alpha", MakeBmp(1, 1, 32, {}, {1, 2, 3, 0}), {{1, 2, 3, 255}}},
      {"32 bit alpha", MakeBmp(1, 1, 32, {}, {1, 2, 3, 4}), {{1, 2, 3, 4}}},
      {"1 bit", MakeBmp(2, 1, 1, {0, 0, 0, 0, 255, 255, 255, 0}, {0x40, 0, 0, 0}),
       {{0, 0, 0, 255}, {255, 255, 255, 255}}},
  };
  // Bytes go into TColor32 in file order, with alpha 255 unless a 32-bit file uses alpha. In the
  // 1-bit case 0x40 is 01000000, so the first pixel takes palette entry 0 and the second entry 1.
  // In the 8-bit case, index 200 lies past the single palette entry.
  for (const Case& c : cases) {
    TBitmap32 bm;
    ASSERT_TRUE(BitmapFromBmpBytes(c.file.data(), c.file.size(), bm)) << c.name;
    EXPECT_EQ(bm.s_data, c.want) << c.name;
  }
}

TEST(Bmp, RejectsDamagedFiles) {
  std::vector<std::vector<uint8_t>> bad = {
      MakeBmp(4, 4, 24, {}, {1, 2, 3}),         // pixels missing
      MakeBmp(1, 1, 12, {}, {0, 0, 0, 0}),      // no such depth
      MakeBmp(100000, 100000, 32, {}, {}),      // huge, no pixels
      {'B', 'M', 0},
  };
  // Each damaged file must be refused, and the target keeps its 1 x 1 size. The huge case
  // announces 100000 x 100000 32-bit pixels but supplies none.
  for (const auto& f : bad) {
    TBitmap32 bm(1, 1);
    EXPECT_FALSE(BitmapFromBmpBytes(f.data(), f.size(), bm));
    EXPECT_EQ(bm.s_w, 1);
  }
}

}  // namespace
