// Decoding image files: every format gets a tiny picture made at test time.
#include <cstdio>  // before jpeglib.h, which needs FILE

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>

#include "GraphicsTestUtil.h"
#include "data/BM32_BMP.h"
#include "data/BM32_Image.h"
#include "data/BM32_PNG.h"

namespace {

// Colour channels may differ by up to tolerance, for lossy formats, but alpha must match exactly.
bool Near(TColor32 a, TColor32 b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance && a.a == b.a;
}

// A JPEG of the given pixels (alpha ignored) at top quality, or of CMYK bytes.
std::vector<uint8_t> MakeJpeg(const TBitmap32& bm, bool cmyk = false) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // jpeg_mem_dest allocates the output buffer and fills mem and size when compression finishes;
  // the buffer is copied out and then released with free.
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = bm.s_w;
  c.image_height = bm.s_h;
  c.input_components = 4;
  // BGRX matches TColor32's blue-green-red-alpha memory order, so rows go to the encoder straight
  // from s_data with alpha skipped; with cmyk the same four bytes are taken as inks.
  c.in_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  jpeg_set_defaults(&c);
  // Top quality keeps the colour error inside the tolerance of 6 that the JPEG checks use.
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(
        const_cast<TColor32*>(&bm.s_data[size_t(c.next_scanline) * bm.s_w]));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> out(mem, mem + size);
  free(mem);
  return out;
}

// Output callback for EGifOpen: UserData is the vector handed to EGifOpen, and returning len
// reports every byte as written.
int WriteToVector(GifFileType* gif, const GifByteType* data, int len) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + len);
  return len;
}

struct RGifFrame {
  int left, top, width, height;
  // width * height palette indices; MakeGif reorders them itself when interlace is set.
  std::vector<uint8_t> indices;  // rows in display order
  int disposal;
  // Palette index drawn as see-through, or NO_TRANSPARENT_COLOR for none.
  int transparent = NO_TRANSPARENT_COLOR;
  bool interlace = false;
};

// A GIF89a with the palette black, red, green, blue and the given frames.
std::vector<uint8_t> MakeGif(int w, int h, const std::vector<RGifFrame>& frames) {
  std::vector<uint8_t> out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, WriteToVector, &err);
  // Marks the file as GIF89a, the version that carries the graphics control extensions written for
  // each frame.
  EGifSetGifVersion(gif, true);
  const GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  // Colour resolution 2, background index 0 and the four-colour global palette; frames pass no
  // local palette, so they all index this one.
  EGifPutScreenDesc(gif, w, h, 2, 0, map);
  for (const RGifFrame& f : frames) {
    // Disposal, no wait for user input, a delay of 10 and the transparent index.
    GraphicsControlBlock gcb{f.disposal, false, 10, f.transparent};
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, nullptr);
    std::vector<int> order;
    if (f.interlace) {
      // Interlaced files store rows in four passes; for a height of 5 the order is 0, 4, 2, 1, 3.
      for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int r = start; r < f.height; r += step) order.push_back(r);
    } else {
      for (int r = 0; r < f.height; ++r) order.push_back(r);
    }
    // Rows are written in the chosen order, so indices stays in display order while the file holds
    // the interlaced sequence.
    for (int r : order)
      EGifPutLine(gif, const_cast<GifPixelType*>(&f.indices[size_t(r) * f.width]), f.width);
  }
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}

// Describes a BMP for MakeBmp: info is the header size (40, or 12 for the oldest form with 16-bit
// fields), a negative h stores rows top-down, and pixels must already include each row's padding.
struct RBmpLayout {
  int info = 40, w = 1, h = 1, bpp = 24;
  uint32_t compression = 0;
  std::vector<uint8_t> extra;  // masks after the header or palette entries
  std::vector<uint8_t> pixels;
};

void Put16(std::vector<uint8_t>& b, uint32_t v) { b.push_back(v & 255); b.push_back((v >> 8) & 255); }
// Little-endian, the byte order of BMP fields.
void Put32(std::vector<uint8_t>& b, uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }

std::vector<uint8_t> MakeBmp(const RBmpLayout& s) {
  std::vector<uint8_t> b = {'B', 'M'};
  // Pixels start after the 14-byte file header, the info header and any masks or palette; with a
  // plain 40-byte header that is 54, and a 2 x 2 24-bit image makes a 70-byte file.
  const uint32_t offset = 14 + s.info + static_cast<uint32_t>(s.extra.size());
  Put32(b, offset + static_cast<uint32_t>(s.pixels.size()));
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, s.info);
  if (s.info == 12) {
    Put16(b, s.w); Put16(b, s.h); Put16(b, 1); Put16(b, s.bpp);
  } else {
    // A negative height goes in as its two's-complement bit pattern, which a reader takes as a
    // negative height again.
    Put32(b, s.w); Put32(b, static_cast<uint32_t>(s.h)); Put16(b, 1); Put16(b, s.bpp);
    Put32(b, s.compression);
    // Remaining header fields, colours used among them, stay zero, so a palette's size can only
    // come from the gap before the pixels, as the one-entry palette case tests.
    b.resize(14 + s.info, 0);
  }
  b.insert(b.end(), s.extra.begin(), s.extra.end());
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  return b;
}

// EXPECT rather than ASSERT: a failed decode is reported and the test goes on with whatever bm
// holds.
TBitmap32 DecodeOrFail(const std::vector<uint8_t>& bytes) {
  TBitmap32 bm;
  EXPECT_TRUE(ImageFromBytes(bytes.data(), bytes.size(), bm));
  return bm;
}

}  // namespace

class ImageFile : public TempDirTest {};

TEST_F(ImageFile, JpegDecodesOpaqueColours) {
  TBitmap32 bm(16, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) bm.SetPixel(x, y, x < 8 ? kRed : kBlue);
  Write("photo.JPG", MakeJpeg(bm));
  TBitmap32 got;
  ASSERT_TRUE(got.LoadFromImageFile(Path("photo.JPG")));
  ASSERT_EQ(got.s_w, 16);
  ASSERT_EQ(got.s_h, 8);
  // Samples sit well inside each half, away from the colour edge at x 8.
  EXPECT_TRUE(Near(got.GetPixel(2, 2), kRed, 6));
  EXPECT_TRUE(Near(got.GetPixel(13, 5), kBlue, 6));

  // Adobe-style CMYK stores inverted inks: (255, 0, 255, 255) is magenta.
  TBitmap32 inks(8, 8);
  inks.Fill(TColor32{255, 0, 255, 255});
  const TBitmap32 magenta = DecodeOrFail(MakeJpeg(inks, true));
  EXPECT_TRUE(Near(magenta.GetPixel(4, 4), (TColor32{255, 0, 255, 255}), 6));
}

TEST_F(ImageFile, TiffKeepsStraightAlpha) {
  TIFF* tif = TIFFOpen(Path("pic.tif").c_str(), "w");
  ASSERT_NE(tif, nullptr);
  const uint32_t w = 3, h = 2;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Unassociated alpha: colours are straight, not premultiplied, so the green pixel with alpha 128
  // must come back with green near 255.
  const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
  TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
  // Each row holds three pixels in RGBA order; the reader turns them into TColor32's blue-first
  // order, so 10, 20, 30 becomes {30, 20, 10, 255}.
  uint8_t rows[2][12] = {{255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0},
                         {10, 20, 30, 255, 200, 100, 50, 255, 0, 0, 0, 255}};
  for (uint32_t r = 0; r < h; ++r) TIFFWriteScanline(tif, rows[r], r, 0);
  TIFFClose(tif);

  TBitmap32 got;
  ASSERT_TRUE(got.LoadFromImageFile(Path("pic.tif")));
  ASSERT_EQ(got.s_w, 3);
  EXPECT_EQ(got.GetPixel(0, 0), kRed);
  EXPECT_TRUE(Near(got.GetPixel(1, 0), (TColor32{0, 255, 0, 128}), 2));
  EXPECT_EQ(got.GetPixel(2, 0).a, 0);
  EXPECT_EQ(got.GetPixel(0, 1), (TColor32{30, 20, 10, 255}));
}

TEST_F(ImageFile, GifFramesComposeWithDisposalAndTransparency) {
  // A 4 x 2 canvas: a full red frame, a green-and-transparent pair at (1, 0) disposed to
  // background, one blue pixel, then an interlaced column five rows tall.
  const std::vector<uint8_t> gif = MakeGif(
      4, 2,
      {{0, 0, 4, 2, std::vector<uint8_t>(8, 1), DISPOSE_DO_NOT},
       {1, 0, 2, 1, {2, 0}, DISPOSE_BACKGROUND, 0},
       {3, 1, 1, 1, {3}, DISPOSAL_UNSPECIFIED},
       {0, 0, 1, 5, {1, 2, 3, 1, 2}, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, true}});
  // Colour the decoder shows where a disposed frame has been cleared.
  const TColor32 fill{0, 128, 64, 255};
  std::vector<TBitmap32> frames;
  ASSERT_TRUE(GifFramesFromBytes(gif.data(), gif.size(), fill, frames));
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].s_data, std::vector<TColor32>(8, kRed));
  // Frame 1 was left in place: frame 2 draws over it, its transparent pixel shows red.
  EXPECT_EQ(frames[1].s_data, Picture({"rgrr", "rrrr"}).s_data);
  // Frame 2 is disposed: frame 3 starts from the fill colour.
  TBitmap32 third(4, 2);
  third.Fill(fill);
  third.SetPixel(3, 1, kBlue);
  EXPECT_EQ(frames[2].s_data, third.s_data);
  // An interlaced frame taller than the screen lands in display order, clipped.
  TBitmap32 fourth(4, 2);
  fourth.Fill(fill);
  fourth.SetPixel(0, 0, kRed);
  fourth.SetPixel(0, 1, kGreen);
  // The third frame's blue pixel is gone from the fourth, so its unspecified disposal also leaves
  // the fill colour here.
  EXPECT_EQ(frames[3].s_data, fourth.s_data);

  // A single picture is the first frame drawn over (1, 0, 0), made opaque.
  const std::vector<uint8_t> holed = MakeGif(2, 1, {{0, 0, 2, 1, {0, 3}, 0, 0}});
  Write("holed.gif", holed);
  TBitmap32 single;
  ASSERT_TRUE(single.LoadFromImageFile(Path("holed.gif")));
  EXPECT_EQ(single.GetPixel(0, 0), (TColor32{0, 0, 1, 255}));
  EXPECT_EQ(single.GetPixel(1, 0), kBlue);
}

TEST_F(ImageFile, TruncatedGifKeepsCompleteFramesOnly) {
  const std::vector<uint8_t> gif = MakeGif(
      2, 2, {{0, 0, 2, 2, {1, 1, 1, 1}, DISPOSE_DO_NOT}, {0, 0, 2, 2, {2, 2, 2, 2}, DISPOSE_DO_NOT}});
  std::vector<TBitmap32> frames;
  // Cut inside the second frame's pixel data.
  ASSERT_TRUE(GifFramesFromBytes(gif.data(), gif.size() - 4, TColor32{}, frames));
  // The first frame survives the cut and the call still reports success.
  EXPECT_EQ(frames.size(), 1u);
  // Cut inside the first frame: nothing to show.
  std::vector<TBitmap32> none{TBitmap32(1, 1)};
  // The 6-byte header, 7-byte screen descriptor and 12-byte palette take 25 bytes, so a 30-byte
  // cut ends before any image data.
  EXPECT_FALSE(GifFramesFromBytes(gif.data(), 30, TColor32{}, none));
  EXPECT_EQ(none.size(), 1u);
}

TEST_F(ImageFile, StbFormatsTargaPnmPhotoshop) {
  // Uncompressed 32-bit Targa, rows from the top.
  std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x28};
  // Pixels are stored blue, green, red, alpha, the TColor32 order; the second pixel's zero alpha
  // survives because the first is opaque.
  tga.insert(tga.end(), {1, 2, 3, 255, 9, 8, 7, 0});
  Write("a.tga", tga);
  TBitmap32 got;
  ASSERT_TRUE(got.LoadFromImageFile(Path("a.tga")));
  EXPECT_EQ(got.GetPixel(0, 0), (TColor32{1, 2, 3, 255}));
  EXPECT_EQ(got.GetPixel(1, 0), (TColor32{9, 8, 7, 0}));

  // Binary PPM, 2 x 1 with maximum 255; its pixels are red, then blue, in RGB order.
  const std::string ppm = "P6\n2 1\n255\n";
  std::vector<uint8_t> pnm(ppm.begin(), ppm.end());
  pnm.insert(pnm.end(), {255, 0, 0, 0, 0, 255});
  Write("b.ppm", pnm);
  ASSERT_TRUE(got.LoadFromImageFile(Path("b.ppm")));
  EXPECT_EQ(got.s_data, Picture({"rb"}).s_data);

  // 16-bit grey PNM: once read past its buffer when converted to four channels.
  const std::string pgm = "P5\n2 1\n65535\n";
  std::vector<uint8_t> deep(pgm.begin(), pgm.end());
  // Samples are big-endian 16-bit, so FFFF is white and 0000 black, each copied to all three
  // colour channels and made opaque.
  deep.insert(deep.end(), {0xFF, 0xFF, 0x00, 0x00});
  Write("d.pgm", deep);
  ASSERT_TRUE(got.LoadFromImageFile(Path("d.pgm")));
  EXPECT_EQ(got.s_data, (std::vector<TColor32>{{255, 255, 255, 255}, {0, 0, 0, 255}}));

  // Raw RGB Photoshop picture, 2 x 1, channels stored one after another.
  std::vector<uint8_t> psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3,
                              0, 0, 0, 1, 0, 0, 0, 2, 0, 8, 0, 3};
  // The header above holds the signature, version 1, six reserved bytes, 3 channels, height 1,
  // width 2, 8 bits per channel and colour mode 3 for RGB.
  psd.insert(psd.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // no sections, raw
  // Planar data: the red plane is 0, 255, the green 255, 0 and the blue 0, 0, so the pixels read
  // green then red.
  psd.insert(psd.end(), {0, 255, 255, 0, 0, 0});
  Write("c.psd", psd);
  ASSERT_TRUE(got.LoadFromImageFile(Path("c.psd")));
  EXPECT_EQ(got.s_data, Picture({"gr"}).s_data);
}

TEST_F(ImageFile, AlphaIsKeptUnlessNoPixelHasAny) {
  TBitmap32 clear(2, 2);
  // Every pixel has alpha 0 with a colour beneath it.
  clear.Fill(TColor32{5, 6, 7, 0});
  Write("clear.png", EncodePng(clear));
  const std::vector<uint8_t> png = EncodePng(clear);
  EXPECT_EQ(DecodeOrFail(png).s_data, clear.s_data);  // bytes are exact
  TBitmap32 got;
  ASSERT_TRUE(got.LoadFromImageFile(Path("clear.png")));
  EXPECT_EQ(got.GetPixel(1, 1), (TColor32{5, 6, 7, 255}));  // a file load makes it opaque

  // Varied puts alpha 0 at (0, 0) beside non-zero alpha elsewhere, so this file keeps every byte.
  const TBitmap32 varied = Varied(3, 3);
  Write("varied.png", EncodePng(varied));
  ASSERT_TRUE(got.LoadFromImageFile(Path("varied.png")));
  EXPECT_EQ(got.s_data, varied.s_data);
}

TEST_F(ImageFile, FailuresLeaveTheBitmapUnchanged) {
  const std::vector<uint8_t> png = EncodePng(Picture({"r"}));
  Write("pic.xyz", png);
  Write("broken.png", std::vector<uint8_t>(png.begin(), png.begin() + 40));
  Write("noise.png", {1, 2, 3, 4, 5});
  Write("empty.bmp", {});
  Write("pic.jpg", png);  // decoded by content, not by name
  const TBitmap32 before = Picture({"gb"});
  // missing.png is never written, and an empty name resolves to the test folder itself.
  for (const char* name : {"pic.xyz", "broken.png", "noise.png", "empty.bmp", "missing.png", ""}) {
    TBitmap32 bm = before;
    EXPECT_FALSE(bm.LoadFromImageFile(Path(name))) << name;
    EXPECT_EQ(bm.s_data, before.s_data) << name;
  }
  EXPECT_FALSE(TBitmap32().LoadFromImageFile(dir_));  // a folder is no file
  TBitmap32 bm;
  EXPECT_TRUE(bm.LoadFromImageFile(Path("pic.jpg")));
  EXPECT_EQ(bm.s_data, Picture({"r"}).s_data);
}

TEST(ImageExtension, KnownFormatsInAnyCase) {
  for (const char* name : {"a.png", "A.PNG", "x.y.Jpeg", "t.tga", "s.TIFF", "p.pgm", "b.bmp"})
    EXPECT_TRUE(IsImageFileExtension(name)) << name;
  // The extension must follow a dot in the last path component; dir.png/file is judged by file.
  for (const char* name : {"a", "a.", "a.wav", "dir.png/file", "png"})
    EXPECT_FALSE(IsImageFileExtension(name)) << name;
}

// Bitmap files: the decoder is ours, so it gets the widest table.
TEST(BmpFile, DecodesDepthsPalettesMasksAndRowOrders) {
  // Entries are blue, green, red plus a zero fourth byte for the 40-byte header; entry 3 gives the
  // three-byte entries of the 12-byte header.
  auto palette = [](std::initializer_list<TColor32> colors, int entry = 4) {
    std::vector<uint8_t> p;
    for (TColor32 c : colors) {
      p.insert(p.end(), {c.b, c.g, c.r});
      if (entry == 4) p.push_back(0);
    }
    return p;
  };
  struct Case {
    const char* name;
    RBmpLayout layout;
    std::vector<TColor32> expect;  // rows from the top
  };
  // Rows are padded to four bytes and stored bottom-up unless the height is negative: in the first
  // case the bottom row is red, green and two pad bytes, the top row blue, white and two more,
  // read back top first. Packed depths take the high bits first: 0xAA at 1 bit gives 1, 0, 1, 0
  // and so on, and 0x21 at 4 bits gives 2 then 1. Pixels that no RLE code reaches stay transparent
  // black.
  const std::vector<Case> cases = {
      {"24-bit bottom-up with padding",
       {40, 2, 2, 24, 0, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}},
       {kBlue, {255, 255, 255, 255}, kRed, kGreen}},
      {"24-bit top-down",
       {40, 1, -2, 24, 0, {}, {0, 0, 255, 0, 255, 0, 0, 0}},
       {kRed, kBlue}},
      {"32-bit keeps the fourth byte",
       {40, 2, 1, 32, 0, {}, {1, 2, 3, 4, 5, 6, 7, 0}},
       {{1, 2, 3, 4}, {5, 6, 7, 0}}},
      {"8-bit palette",
       {40, 3, 1, 8, 0, palette({kRed, kGreen, kBlue}), {2, 0, 1, 0}},
       {kBlue, kRed, kGreen}},
      {"8-bit palette ends where the pixels begin",
       {40, 2, 1, 8, 0, palette({kRed}), {0, 1, 0, 0}},
       {kRed, {0, 0, 0, 255}}},
      {"4-bit palette",
       {40, 3, 1, 4, 0, palette({kRed, kGreen, kBlue}), {0x21, 0x00, 0, 0}},
       {kBlue, kGreen, kRed}},
      {"1-bit palette in the oldest header",
       {12, 9, 1, 1, 0, palette({kRed, kGreen}, 3), {0xAA, 0x80, 0, 0}},
       {kGreen, kRed, kGreen, kRed, kGreen, kRed, kGreen, kRed, kGreen}},
      {"16-bit 5-5-5",
       {40, 2, 1, 16, 0, {}, {0x00, 0x7C, 0x1F, 0x00}},
       {kRed, kBlue}},
      {"16-bit 5-6-5 bit fields",
       {40, 2, 1, 16, 3, {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}, {0x00, 0xF8, 0xE0, 0x07}},
       {kRed, kGreen}},
      {"RLE8 runs, absolute run, delta and end",
       {40, 4, 2, 8, 1, palette({kRed, kGreen, kBlue}),
        {2, 1, 0, 2, 1, 1, 0, 3, 2, 1, 0, 0, 0, 1}},
       // bottom row: green green, then a jump one right and one up: blue, then clipped
       {kClear, kClear, kClear, kBlue, kGreen, kGreen, kClear, kClear}},
      {"RLE4 runs and absolute nibbles",
       {40, 4, 1, 4, 2, palette({kRed, kGreen, kBlue}), {3, 0x12, 0, 1}},
       {kGreen, kBlue, kGreen, kClear}},
  };
  // ASSERT on the decode stops the loop at the first case the decoder rejects.
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = MakeBmp(c.layout);
    TBitmap32 bm;
    ASSERT_TRUE(BitmapFromBmpBytes(bytes.data(), bytes.size(), bm)) << c.name;
    EXPECT_EQ(bm.s_data, c.expect) << c.name;
  }
}

TEST(BmpFile, WriterRoundTripsEveryByte) {
  const TBitmap32 bm = Varied(5, 3);
  const std::vector<uint8_t> bytes = BitmapToBmpBytes(bm);
  TBitmap32 back;
  ASSERT_TRUE(BitmapFromBmpBytes(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.s_w, 5);
  EXPECT_EQ(back.s_data, bm.s_data);
  TBitmap32 clear(2, 2);  // explicit alpha: a fully transparent picture stays so
  const std::vector<uint8_t> clear_bytes = BitmapToBmpBytes(clear);
  ASSERT_TRUE(BitmapFromBmpBytes(clear_bytes.data(), clear_bytes.size(), back));
  EXPECT_EQ(back.s_data, clear.s_data);
  // An empty bitmap makes a 0 x 0 file that reads back empty.
  const std::vector<uint8_t> none = BitmapToBmpBytes(TBitmap32());
  back = Varied(1, 1);
  ASSERT_TRUE(BitmapFromBmpBytes(none.data(), none.size(), back));
  EXPECT_TRUE(back.IsEmpty());
  // The count comes from the header alone: 5 x 3 gives 15.
  EXPECT_EQ(BitmapBmpPixelCount(bytes.data(), bytes.size()), 15u);
}

TEST(BmpFile, PlainThirtyTwoBitWithoutAlphaIsOpaque) {
  // Plain 32-bit with every fourth byte zero counts as having no alpha, so both pixels come back
  // opaque.
  const std::vector<uint8_t> bgrx = MakeBmp({40, 2, 1, 32, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}});
  EXPECT_EQ(DecodeOrFail(bgrx).s_data, (std::vector<TColor32>{{1, 2, 3, 255}, {4, 5, 6, 255}}));
  // With an explicit alpha mask, zero alpha is meant.
  std::vector<uint8_t> masks;
  // Red, green, blue and alpha masks, each written little-endian after the 40-byte header.
  for (uint32_t m : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
    for (int i = 0; i < 4; ++i) masks.push_back((m >> (8 * i)) & 255);
  const std::vector<uint8_t> clear = MakeBmp({40, 1, 1, 32, 6, masks, {1, 2, 3, 0}});
  EXPECT_EQ(DecodeOrFail(clear).GetPixel(0, 0), (TColor32{1, 2, 3, 0}));
}

TEST(BmpFile, RejectsMalformedFiles) {
  const std::vector<uint8_t> good = MakeBmp({40, 2, 2, 24, 0, {}, std::vector<uint8_t>(16, 7)});
  // Overwrites four little-endian bytes of the good file at MakeBmp's offsets: 10 pixel offset, 14
  // header size, 18 width, 22 height, 28 bits per pixel, 30 compression.
  auto with = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 255;
    return b;
  };
  const std::vector<std::vector<uint8_t>> bad = {
      std::vector<uint8_t>(good.begin(), good.end() - 4),  // pixels cut short
      std::vector<uint8_t>(good.begin(), good.begin() + 20),
      with(14, 200),        // header larger than the file
      with(18, 0x7FFFFFFF), // absurd width
      with(22, 0x80000000), // most negative height
      with(10, 1000),       // pixels beyond the end
      with(28, 7 | (3u << 16)),  // 7 bits per pixel
      with(30, 9),          // unknown compression
      MakeBmp({40, 2, 1, 24, 1, {}, {0, 0, 0, 0, 0, 0, 0, 0}}),  // RLE8 needs 8 bits
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    // Each rejected file must leave the one red pixel in place.
    TBitmap32 bm = Picture({"r"});
    EXPECT_FALSE(BitmapFromBmpBytes(bad[i].data(), bad[i].size(), bm)) << "case " << i;
    EXPECT_EQ(bm.s_data, Picture({"r"}).s_data);
  }
}
