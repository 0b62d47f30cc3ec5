#pragma once
// The runner's own 32-bit bitmap, from which every texture is made.
#include <cstdint>
#include <vector>

// One pixel: bytes b, g, r, a; read as a little-endian integer it is 0xAARRGGBB.
struct TColor32 {
  uint8_t b = 0, g = 0, r = 0, a = 0;
  bool operator==(const TColor32&) const = default;
};
static_assert(sizeof(TColor32) == 4);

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
};
