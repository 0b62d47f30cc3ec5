/*
 * Converts between Windows BMP bytes and TBitmap32. ReadInfo parses the file and info headers into
 * an RBmpInfo, and RowStride checks that the padded pixel rows fit in the data. PixelAt then
 * decodes one pixel by palette lookup, a direct byte copy or bit-field masks. BitmapFromBMP chains
 * these three, and BitmapBMPPixelCount runs only the checks, giving the pixel total before any
 * decoding. BitmapToBMP writes 32-bit bit-field pixels under a 108-byte V4 header, with the bottom
 * row first.
 */
#include "graphics/BM32_BMP.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kV4Header = 108;
// These are the compression codes for bit fields with three masks and with four masks.
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(v & 0xFF);
  out.push_back(v >> 8);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// One channel of a bit-field pixel scaled to 0..255; `fallback` when the mask is empty.
uint8_t Channel(uint32_t pixel, uint32_t mask, uint8_t fallback) {
  if (!mask) return fallback;
  // For the 16-bit green mask 0x03E0 the shift is 5 and top is 31, so v=31 gives 255 and v=16
  // gives 16*255/31 = 131.
  int shift = std::countr_zero(mask);
  uint32_t top = mask >> shift;
  uint32_t v = (pixel & mask) >> shift;
  return static_cast<uint8_t>(static_cast<uint64_t>(v) * 255 / top);
}

struct RBmpInfo {
  int32_t width = 0, height = 0;
  uint16_t bpp = 0;
  uint32_t compression = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  const uint8_t* palette = nullptr;
  uint32_t palette_count = 0;
  // Each palette entry takes 4 bytes, or 3 under a 12-byte core header.
  uint32_t palette_entry = 4;
};

bool ReadInfo(const uint8_t* data, size_t size, RBmpInfo& info) {
  // The minimum is 26 bytes: the 14-byte file header plus the smallest, 12-byte, info header.
  if (size < kFileHeader + 12 || data[0] != 'B' || data[1] != 'M') return false;
  const uint8_t* h = data + kFileHeader;
  uint32_t hsize = Get32(h);
  if (hsize > size - kFileHeader) return false;
  size_t after_header = kFileHeader + hsize;
  // A core header has 16-bit sizes, and its height is signed.
  if (hsize == 12) {
    info.width = Get16(h + 4);
    info.height = static_cast<int16_t>(Get16(h + 6));
    info.bpp = Get16(h + 10);
    info.palette_entry = 3;
  } else if (hsize >= 40) {
    info.width = static_cast<int32_t>(Get32(h + 4));
    // A negative height means the rows are stored top-down.
    info.height = static_cast<int32_t>(Get32(h + 8));
    info.bpp = Get16(h + 14);
    info.compression = Get32(h + 16);
    info.palette_count = Get32(h + 32);
    if (info.compression == kBitFields || info.compression == kAlphaBitFields) {
      int count = info.compression == kAlphaBitFields ? 4 : 3;
      const uint8_t* m = h + 40;
      // A 40-byte header has its masks just after it, which moves the palette and bounds check
      // past them; headers of 52 bytes or more hold the masks inside, and headers of 56 or more
      // always include alpha.
      if (hsize < 52) {  // masks follow a plain info header
        if (after_header + 4 * count > size) return false;
        after_header += 4 * count;
      } else if (hsize >= 56) {
        count = 4;
      }
      for (int i = 0; i < count; ++i) info.masks[i] = Get32(m + 4 * i);
    }
  } else {
    return false;
  }
  if (info.compression != 0 && info.compression != kBitFields && info.compression != kAlphaBitFields) return false;
  if (info.bpp <= 8) {
    if (info.bpp != 1 && info.bpp != 4 && info.bpp != 8) return false;
    uint32_t full = 1u << info.bpp;
    // A count of 0, or one above 2^bpp, means the full palette.
    if (info.palette_count == 0 || info.palette_count > full) info.palette_count = full;
    uint64_t need = after_header + static_cast<uint64_t>(info.palette_count) * info.palette_entry;
    if (need > size) {
      // The palette is cut to the entries that fit, and PaletteColor makes higher indices opaque
      // black.
      info.palette_count = static_cast<uint32_t>((size - after_header) / info.palette_entry);
    }
    info.palette = data + after_header;
  } else if (info.bpp != 16 && info.bpp != 24 && info.bpp != 32) {
    return false;
  }
  if (info.compression == 0) {
    if (info.bpp == 16) {
      // Without compression, 16-bit pixels are 5-5-5 and 32-bit pixels carry alpha in the top
      // byte.
      info.masks[0] = 0x7C00; info.masks[1] = 0x03E0; info.masks[2] = 0x001F;
    } else if (info.bpp == 32) {
      info.masks[0] = 0xFF0000; info.masks[1] = 0xFF00; info.masks[2] = 0xFF; info.masks[3] = 0xFF000000;
    }
  }
  // A height of INT32_MIN is refused because negating it later would overflow.
  return info.width >= 0 && info.height != INT32_MIN;
}

TColor32 PaletteColor(const RBmpInfo& info, uint32_t index) {
  if (index >= info.palette_count) return TColor32{0, 0, 0, 255};
  const uint8_t* p = info.palette + index * info.palette_entry;
  // Palette bytes keep their file order, blue first, the same order PixelAt builds from bit-field
  // channels.
  return TColor32{p[0], p[1], p[2], 255};
}

TColor32 PixelAt(const RBmpInfo& info, const uint8_t* row, int x) {
  switch (info.bpp) {
    // The leftmost pixel is the high bit: x=10 reads bit 5 of byte 1.
    case 1: return PaletteColor(info, (row[x >> 3] >> (7 - (x & 7))) & 1);
    // The high nibble holds the even pixel.
    case 4: return PaletteColor(info, (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
    case 8: return PaletteColor(info, row[x]);
    case 24: return TColor32{row[3 * x], row[3 * x + 1], row[3 * x + 2], 255};
    default: {
      uint32_t v = info.bpp == 16 ? Get16(row + 2 * x) : Get32(row + 4 * x);
      return TColor32{Channel(v, info.masks[2], 0), Channel(v, info.masks[1], 0),
                      Channel(v, info.masks[0], 0), Channel(v, info.masks[3], 255)};
    }
  }
}

}  // namespace

std::vector<uint8_t> BitmapToBMP(const TBitmap32& bm) {
  // An empty bitmap is written as a 0x0 image.
  int w = bm.IsEmpty() ? 0 : bm.s_w, h = bm.IsEmpty() ? 0 : bm.s_h;
  uint32_t image = static_cast<uint32_t>(w) * h * 4;
  std::vector<uint8_t> out;
  out.reserve(kFileHeader + kV4Header + image);
  out.push_back('B');
  out.push_back('M');
  Put32(out, kFileHeader + kV4Header + image);
  Put32(out, 0);
  Put32(out, kFileHeader + kV4Header);
  Put32(out, kV4Header);
  Put32(out, static_cast<uint32_t>(w));
  // A positive height declares bottom-up rows, which the loop below writes.
  Put32(out, static_cast<uint32_t>(h));
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, kBitFields);
  Put32(out, image);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // These masks match the in-memory byte order of TColor32, so each row is copied raw.
  Put32(out, 0x00FF0000);
  Put32(out, 0x0000FF00);
  Put32(out, 0x000000FF);
  Put32(out, 0xFF000000);
  Put32(out, 0x73524742);  // 'sRGB'
  // The 36 bytes of end points and 12 bytes of gamma complete the 108-byte header.
  out.resize(out.size() + 48, 0);  // end points and gamma, unused for sRGB
  for (int y = h - 1; y >= 0; --y) {
    const TColor32* row = bm.s_data.data() + static_cast<size_t>(y) * w;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(row);
    out.insert(out.end(), bytes, bytes + static_cast<size_t>(w) * 4);
  }
  return out;
}

namespace {

// Checks that the pixel rows fit in the file; returns their stride, 0 when they don't.
uint64_t RowStride(const uint8_t* data, size_t size, const RBmpInfo& info) {
  uint32_t offset = Get32(data + 10);
  uint64_t h = info.height < 0 ? -static_cast<int64_t>(info.height) : info.height;
  // Rows are padded to 4 bytes: width 3 at 24 bpp gives (72+31)/32*4 = 12.
  uint64_t stride = (static_cast<uint64_t>(info.width) * info.bpp + 31) / 32 * 4;
  // Dividing the remaining bytes by the row count avoids overflowing stride*h.
  if (offset > size || (h && stride > (size - offset) / h)) return 0;
  return stride;
}

}  // namespace

uint64_t BitmapBMPPixelCount(const uint8_t* data, size_t size) {
  RBmpInfo info;
  // This also returns 0 for a valid image with no pixels.
  if (!ReadInfo(data, size, info) || !RowStride(data, size, info)) return 0;
  return static_cast<uint64_t>(info.width) * static_cast<uint64_t>(info.height < 0 ? -static_cast<int64_t>(info.height) : info.height);
}

bool BitmapFromBMP(const uint8_t* data, size_t size, TBitmap32& bm) {
  RBmpInfo info;
  if (!ReadInfo(data, size, info)) return false;
  uint64_t stride = RowStride(data, size, info);
  // A zero stride with real rows means they do not fit; an image of width 0 or height 0 still
  // decodes as empty.
  if (!stride && info.width > 0 && info.height != 0) return false;
  uint32_t offset = Get32(data + 10);
  int w = info.width;
  int h = info.height < 0 ? -info.height : info.height;
  TBitmap32 out(w, h);
  // Plain 32-bit files often leave the fourth byte zero: then the picture is opaque.
  bool alpha_unused = info.compression == 0 && info.bpp == 32;
  for (int y = 0; y < h; ++y) {
    // Rows are bottom-up unless the height is negative.
    int src_row = info.height < 0 ? y : h - 1 - y;
    const uint8_t* row = data + offset + stride * src_row;
    for (int x = 0; x < w; ++x) {
      TColor32 c = PixelAt(info, row, x);
      if (c.a) alpha_unused = false;
      out.s_data[static_cast<size_t>(y) * w + x] = c;
    }
  }
  if (alpha_unused)
    for (TColor32& c : out.s_data) c.a = 255;
  bm = std::move(out);
  return true;
}
