// Reading and writing Windows bitmap files.
#include "data/BM32_BMP.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "data/BM32_Image.h"

namespace {

// Compression codes from the info header. DecodeRle takes kRle8 and kRle4, DecodeUncompressed
// takes kRgb and the two bit-field codes, and ReadChecked refuses any other code.
enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// Each byte is widened to 32 bits before it is shifted, so the top byte is never shifted inside a
// signed int.
uint32_t Le32(const uint8_t* p) {
  return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// One channel of a bit-field pixel, scaled to 0..255.
struct RChannel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;
  // Finds the mask's lowest set bit by shifting. A zero mask returns at once, because the loop
  // would not end, and it leaves max 0. For example, mask 0x03E0 gives shift 5 and max 31.
  explicit RChannel(uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    while (((m >> shift) & 1) == 0) ++shift;
    max = m >> shift;
  }
  uint8_t Get(uint32_t pixel) const {
    if (max == 0) return 0;
    const uint64_t v = (pixel & mask) >> shift;
    // Scales the field to 0..255, rounding to nearest. For example, a 5-bit field of 16 with max
    // 31 gives (4080 + 15) / 31 = 132.
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
  }
};

struct RHeader {
  int64_t w = 0, h = 0;  // h as stored: negative for top-down rows
  int bpp = 0;
  uint32_t compression = kRgb;
  uint32_t colors_used = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  // Byte offset in the file where the palette starts, after any masks that follow the header.
  // ReadChecked refuses a pixel offset that lies before it.
  size_t palette_at = 0;
  int palette_entry = 4;  // 3 bytes in the oldest header form
};

// The info header's own size field (info) selects its layout. At least 26 bytes are required, so
// size - 14 cannot wrap.
bool ReadHeader(const uint8_t* data, size_t size, RHeader& hd) {
  if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t info = Le32(data + 14);
  if (info < 12 || info > size - 14) return false;
  const uint8_t* p = data + 14;
  // The 12-byte core form holds 16-bit sizes and 3-byte palette entries. The height is read as
  // signed, so a negative value still means top-down rows.
  if (info == 12) {
    hd.w = Le16(p + 4);
    hd.h = static_cast<int16_t>(Le16(p + 6));
    hd.bpp = Le16(p + 10);
    hd.palette_entry = 3;
    hd.palette_at = 14 + info;
    return true;
  }
  if (info < 16) return false;
  hd.w = static_cast<int32_t>(Le32(p + 4));
  hd.h = static_cast<int32_t>(Le32(p + 8));
  hd.bpp = Le16(p + 14);
  if (info >= 20) hd.compression = Le32(p + 16);
  if (info >= 36) hd.colors_used = Le32(p + 32);
  // The 64-byte OS/2 form numbers its own compressions (Huffman, RLE24) here.
  if (info == 64 && (hd.compression == 3 || hd.compression == 4)) return false;
  hd.palette_at = 14 + info;
  if (hd.compression == kBitFields || hd.compression == kAlphaBitFields) {
    const int count = hd.compression == kAlphaBitFields ? 4 : 3;
    // Headers of 52 bytes or more carry the colour masks themselves, and 56 bytes adds the alpha
    // mask. Shorter headers are followed by 3 or 4 masks, and palette_at moves past them.
    if (info >= 52) {
      for (int i = 0; i < 3; ++i) hd.masks[i] = Le32(p + 40 + 4 * i);
      if (info >= 56) hd.masks[3] = Le32(p + 52);
    } else {
      // The masks follow a 40-byte header.
      if (hd.palette_at + 4 * count > size) return false;
      for (int i = 0; i < count; ++i) hd.masks[i] = Le32(data + hd.palette_at + 4 * i);
      hd.palette_at += 4 * count;
    }
  }
  return true;
}

using Palette = std::array<TColor32, 256>;

// The palette ends where the pixels begin; missing entries are opaque black.
Palette ReadPalette(const uint8_t* data, size_t pixels_at, const RHeader& hd) {
  // Every entry starts as alpha 255 with zero colour, so entries the file does not supply stay
  // opaque black.
  Palette pal{};
  for (TColor32& c : pal) c.a = 255;
  if (hd.bpp > 8) return pal;
  // A colors_used of 0 means 2^bpp entries; for example, 4 bpp gives 16. The count is capped at
  // 256 because no index can go higher.
  size_t count = hd.colors_used != 0 ? hd.colors_used : size_t{1} << hd.bpp;
  count = std::min<size_t>(count, 256);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = hd.palette_at + i * hd.palette_entry;
    if (at + 3 > pixels_at) break;
    // Entries are stored as blue, green, red, which is TColor32's own byte order. The fourth byte
    // of 4-byte entries is ignored.
    pal[i] = TColor32{data[at], data[at + 1], data[at + 2], 255};
  }
  return pal;
}

// Row r of the picture as stored goes to this row of the bitmap.
int TargetRow(const RHeader& hd, int64_t r, int height) {
  // Bottom-up files store the bottom row first. For example, with height 10, stored row 0 goes to
  // bitmap row 9.
  return static_cast<int>(hd.h < 0 ? r : height - 1 - r);
}

bool DecodeUncompressed(const uint8_t* pixels, size_t avail, const RHeader& hd,
                        const Palette& pal, TBitmap32& bm) {
  const int w = bm.s_w, h = bm.s_h;
  // Rows are padded to whole 4-byte words. For example, width 5 at 24 bpp is 120 bits, which gives
  // a stride of 16 bytes and a last_row of 15. The last row may omit its padding, so the size
  // check only counts last_row for it.
  const size_t stride = ((static_cast<size_t>(w) * hd.bpp + 31) / 32) * 4;
  const size_t last_row = (static_cast<size_t>(w) * hd.bpp + 7) / 8;
  if (avail < stride * (h - 1) + last_row) return false;

  uint32_t masks[4] = {hd.masks[0], hd.masks[1], hd.masks[2], hd.masks[3]};
  const bool fields = hd.compression == kBitFields || hd.compression == kAlphaBitFields;
  // Without bit-field compression, 16 bpp is 5-5-5 and 32 bpp keeps alpha in the top byte.
  if (!fields && hd.bpp == 16) { masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F; }
  if (!fields && hd.bpp == 32) {
    masks[0] = 0x00FF0000; masks[1] = 0x0000FF00; masks[2] = 0x000000FF; masks[3] = 0xFF000000;
  }
  const RChannel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

  // The usual 32-bit layout is TColor32 itself: rows copy as they are.
  const bool as_is = hd.bpp == 32 && masks[0] == 0x00FF0000 && masks[1] == 0x0000FF00 &&
                     masks[2] == 0x000000FF && masks[3] == 0xFF000000;
  for (int r = 0; r < h; ++r) {
    const uint8_t* row = pixels + stride * r;
    TColor32* out = &bm.s_data[static_cast<size_t>(TargetRow(hd, r, h)) * w];
    // At 32 bpp the stride is exactly w * 4, so each row is one copy.
    if (as_is) {
      std::memcpy(out, row, static_cast<size_t>(w) * 4);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      switch (hd.bpp) {
        case 1: case 2: case 4: case 8: {
          const size_t bit = static_cast<size_t>(x) * hd.bpp;
          // Pixels are packed from the most significant bit. For example, at 4 bpp, x = 1 is bit 4
          // of byte 0, the shift is 0, and the mask of 15 takes the low nibble.
          const int index = (row[bit / 8] >> (8 - hd.bpp - bit % 8)) & ((1 << hd.bpp) - 1);
          out[x] = pal[index];
          break;
        }
        case 24:
          out[x] = TColor32{row[3 * x], row[3 * x + 1], row[3 * x + 2], 255};
          break;
        case 16: case 32: {
          const uint32_t v = hd.bpp == 16 ? Le16(row + 2 * x) : Le32(row + 4 * x);
          // Alpha comes from the pixel only when there is an alpha mask; otherwise the pixel is
          // opaque.
          out[x] = TColor32{blue.Get(v), green.Get(v), red.Get(v),
                            masks[3] != 0 ? alpha.Get(v) : uint8_t{255}};
          break;
        }
      }
    }
  }
  return true;
}

// Run-length pictures: runs of one index, absolute runs, end of line, end of
// picture and jumps. Pixels that the picture skips stay transparent black.
bool DecodeRle(const uint8_t* p, size_t avail, const RHeader& hd, const Palette& pal,
               TBitmap32& bm) {
  const bool four = hd.compression == kRle4;
  const int w = bm.s_w, h = bm.s_h;
  int64_t x = 0, r = 0;
  size_t i = 0;
  // Writes only inside the bitmap, but x advances anyway, so a run that overshoots the row is
  // dropped rather than wrapped.
  auto put = [&](int index) {
    if (x < w && r < h) bm.s_data[static_cast<size_t>(TargetRow(hd, r, h)) * w + x] = pal[index];
    ++x;
  };
  // The loop reads pairs of bytes: a count, then a value.
  while (i + 1 < avail && r < h) {
    const int count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k)
        put(four ? (k % 2 == 0 ? value >> 4 : value & 15) : value);
      continue;
    }
    // A count of 0 is an escape: value 0 ends the line, 1 ends the picture, 2 jumps right and down
    // by the next two bytes, and anything higher starts an absolute run.
    if (value == 0) { x = 0; ++r; continue; }
    if (value == 1) return true;
    if (value == 2) {
      if (i + 1 >= avail) return false;
      x += p[i]; r += p[i + 1];
      i += 2;
      continue;
    }
    // An absolute run holds value pixels. RLE4 packs two per byte, so 5 pixels take 3 bytes, and
    // with the padding i advances by 4.
    const size_t bytes = four ? (value + 1) / 2 : value;
    if (i + bytes > avail) return false;
    for (int k = 0; k < value; ++k)
      put(four ? (k % 2 == 0 ? p[i + k / 2] >> 4 : p[i + k / 2] & 15) : p[i + k]);
    i += (bytes + 1) & ~size_t{1};  // absolute runs are padded to 16 bits
  }
  return true;  // a picture that just stops keeps what it drew
}

}  // namespace

namespace {

// Reads and checks the headers; false for anything this reader cannot decode.
bool ReadChecked(const uint8_t* data, size_t size, RHeader& hd, size_t& offset, int64_t& w,
                 int64_t& h) {
  // Shared by the decoder and the pixel count, so both refuse exactly the same files.
  if (data == nullptr || !ReadHeader(data, size, hd)) return false;
  w = hd.w;
  // Only the magnitude gives the height; the sign only chooses the row order.
  h = hd.h < 0 ? -hd.h : hd.h;
  // Refused before any allocation. w and h are 64-bit, so their product cannot overflow here.
  if (w < 0 || w * h > kMaxImagePixels) return false;
  const bool rle = hd.compression == kRle8 || hd.compression == kRle4;
  // RLE8 must be 8 bpp and RLE4 must be 4 bpp. Files that are not RLE must be plain or bit-field.
  if (rle ? hd.bpp != (hd.compression == kRle8 ? 8 : 4)
          : !(hd.compression == kRgb || hd.compression == kBitFields ||
              hd.compression == kAlphaBitFields))
    return false;
  if (!rle && hd.bpp != 1 && hd.bpp != 2 && hd.bpp != 4 && hd.bpp != 8 && hd.bpp != 16 &&
      hd.bpp != 24 && hd.bpp != 32)
    return false;
  if (!rle && hd.compression != kRgb && hd.bpp != 16 && hd.bpp != 32) return false;
  // Bytes 10 to 13 of the file header give the start of the pixels. That start may not come before
  // the palette or past the end of the file.
  offset = Le32(data + 10);
  if (offset < hd.palette_at || offset > size) return false;
  return true;
}

}  // namespace

bool BitmapFromBmpBytes(const uint8_t* data, size_t size, TBitmap32& out) {
  RHeader hd;
  size_t offset = 0;
  int64_t w = 0, h = 0;
  if (!ReadChecked(data, size, hd, offset, w, h)) return false;
  if (w == 0 || h == 0) {  // an empty picture, as written for an empty bitmap
    out.Clear();
    return true;
  }
  // A non-empty picture needs at least one pixel byte.
  if (offset >= size) return false;
  const Palette pal = ReadPalette(data, offset, hd);
  TBitmap32 bm(static_cast<int>(w), static_cast<int>(h));
  const bool rle = hd.compression == kRle8 || hd.compression == kRle4;
  const bool ok = rle ? DecodeRle(data + offset, size - offset, hd, pal, bm)
                      : DecodeUncompressed(data + offset, size - offset, hd, pal, bm);
  // Decoding goes into the local bm, so out stays unchanged on failure.
  if (!ok) return false;
  // Plain 32-bit files mostly leave the fourth byte 0: then it is no alpha.
  if (hd.compression == kRgb && hd.bpp == 32 &&
      std::all_of(bm.s_data.begin(), bm.s_data.end(), [](TColor32 c) { return c.a == 0; }))
    for (TColor32& c : bm.s_data) c.a = 255;
  out = std::move(bm);
  return true;
}

// Runs the same checks as BitmapFromBmpBytes without decoding. An empty picture also gives 0.
uint64_t BitmapBmpPixelCount(const uint8_t* data, size_t size) {
  RHeader hd;
  size_t offset = 0;
  int64_t w = 0, h = 0;
  if (!ReadChecked(data, size, hd, offset, w, h)) return 0;
  return static_cast<uint64_t>(w * h);
}

std::vector<uint8_t> BitmapToBmpBytes(const TBitmap32& bm) {
  // The 108-byte header holds all four masks, which ReadHeader reads from the header itself. The
  // pixels therefore start at byte 122.
  constexpr uint32_t kInfo = 108, kOffset = 14 + kInfo;
  const int w = bm.IsEmpty() ? 0 : bm.s_w, h = bm.IsEmpty() ? 0 : bm.s_h;
  const uint64_t image = uint64_t{4} * w * h;
  // The file size field is 32 bits, so a bitmap too large for it gives an empty vector.
  if (kOffset + image > UINT32_MAX) return {};
  std::vector<uint8_t> out;
  out.reserve(kOffset + image);
  auto put16 = [&](uint32_t v) { out.push_back(v & 255); out.push_back((v >> 8) & 255); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
  out.push_back('B'); out.push_back('M');
  put32(static_cast<uint32_t>(kOffset + image));
  put32(0);
  put32(kOffset);
  put32(kInfo);
  put32(static_cast<uint32_t>(w));
  put32(static_cast<uint32_t>(h));  // positive: rows from the bottom
  put16(1);
  put16(32);
  // With these masks, DecodeUncompressed takes its row-copy path, and alpha is kept even when
  // every alpha byte is 0.
  put32(kBitFields);
  put32(static_cast<uint32_t>(image));
  put32(2835); put32(2835);  // 72 dots per inch
  put32(0); put32(0);
  put32(0x00FF0000); put32(0x0000FF00); put32(0x000000FF); put32(0xFF000000);
  put32(0x73524742);  // colour space "sRGB"
  // Fills the rest of the header with zeros up to the pixel offset.
  out.resize(kOffset, 0);  // end points and gamma, unused with sRGB
  // Bottom row first, to match the positive height. Rows of w * 4 bytes need no padding, and
  // TColor32's b, g, r, a bytes are already the file's order.
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const uint8_t*>(&bm.s_data[static_cast<size_t>(y) * w]);
    out.insert(out.end(), row, row + static_cast<size_t>(w) * 4);
  }
  return out;
}
