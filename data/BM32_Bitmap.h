#pragma once
// The runner's own 32-bit bitmap, from which every texture is made.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "data/BM32_Rect.h"

// One pixel: bytes b, g, r, a; read as a little-endian integer it is 0xAARRGGBB.
struct TColor32 {
  uint8_t b = 0, g = 0, r = 0, a = 0;
  bool operator==(const TColor32&) const = default;
};
static_assert(sizeof(TColor32) == 4);

// A script colour (red in the low byte) with the given alpha byte.
inline TColor32 ColorFromScript(int col, uint8_t alpha = 255) {
  return TColor32{static_cast<uint8_t>(col >> 16), static_cast<uint8_t>(col >> 8),
                  static_cast<uint8_t>(col), alpha};
}

class TBitmap32 {
 public:
  int s_w = 0;
  int s_h = 0;
  std::vector<TColor32> s_data;  // rows from the top, left to right

  TBitmap32() = default;
  TBitmap32(int w, int h) { Create(w, h); }

  // w x h transparent black pixels (empty when either is 0 or less).
  void Create(int w, int h) {
    if (w <= 0 || h <= 0) { Clear(); return; }
    s_w = w; s_h = h;
    s_data.assign(static_cast<size_t>(w) * h, TColor32{});
  }
  void Clear() { s_w = 0; s_h = 0; s_data.clear(); }
  bool IsEmpty() const { return s_w <= 0 || s_h <= 0; }

  TColor32 GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= s_w || y >= s_h) return TColor32{};
    return s_data[static_cast<size_t>(y) * s_w + x];
  }
  void SetPixel(int x, int y, TColor32 c) {
    if (x < 0 || y < 0 || x >= s_w || y >= s_h) return;
    s_data[static_cast<size_t>(y) * s_w + x] = c;
  }

  // New size with undefined (here: transparent black) contents; nothing when
  // either side is 0 or less or the size is unchanged.
  void Resize(int neww, int newh);
  // When both sides are above 0: Resize, then every pixel := col.
  void Resize(int neww, int newh, TColor32 col);
  // Supersampled resampling; fully transparent samples add nothing.
  void Stretch(int neww, int newh, int quality);
  // Copy of another bitmap; an empty source clears.
  void Assign(const TBitmap32& bb32);
  // Plain copies (blendmode is always 0), clipped to both bitmaps.
  void Draw(int x, int y, const TBitmap32& bm, int blendmode = 0);
  void DrawPart(int x, int y, const TBitmap32& bm, int xo, int yo, int wo, int ho,
                int blendmode = 0);
  void Fill(TColor32 col, int blendmode = 0);
  // Smallest rectangle holding every pixel whose alpha is above tolerance;
  // (w - 1, h - 1, 0, 0) when there is none.
  RRect BoundingBox(int tolerance) const;

  // Decodes an image file; false (bitmap unchanged) when it is missing, has an
  // unknown extension or cannot be decoded.
  bool LoadFromImageFile(const std::filesystem::path& fname);
  // Writes a PNG file whatever the extension; false when it cannot be written.
  bool SaveToImageFile(const std::filesystem::path& fname) const;
};
