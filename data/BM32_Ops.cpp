// Image operations over TBitmap32, each a single in-place pass.
#include "data/BM32_Ops.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Tolerance 0 demands equality; a negative tolerance matches nothing.
bool Near(int a, int b, int tolerance) { return std::abs(a - b) <= tolerance; }

// No bounds check: callers keep x and y inside the bitmap.
TColor32& At(TBitmap32& bm, int x, int y) {
  return bm.s_data[static_cast<size_t>(y) * bm.s_w + x];
}

}  // namespace

void ReplaceColor(TBitmap32& bm, TColor32 from, TColor32 to, bool replaceAlpha,
                  bool compareAlpha, int tolerance) {
  for (TColor32& c : bm.s_data) {
    // Example with tolerance 2: from (10, 20, 30) matches a pixel (12, 19, 30) but not (13, 20,
    // 30).
    if (!Near(c.r, from.r, tolerance) || !Near(c.g, from.g, tolerance) ||
        !Near(c.b, from.b, tolerance))
      continue;
    if (compareAlpha && !Near(c.a, from.a, tolerance)) continue;
    c.r = to.r; c.g = to.g; c.b = to.b;
    if (replaceAlpha) c.a = to.a;
  }
}

void RemoveBackground(TBitmap32& bm, int tolerance) {
  if (bm.IsEmpty()) return;
  TColor32 back = bm.GetPixel(0, bm.s_h - 1);
  TColor32 clear = back;
  clear.a = 0;
  // Alpha is not compared, so every pixel of that colour becomes transparent whatever its alpha.
  ReplaceColor(bm, back, clear, true, false, tolerance);
}

void SmoothEdges(TBitmap32& bm) {
  for (int y = 0; y < bm.s_h; ++y) {
    for (int x = 0; x < bm.s_w; ++x) {
      if (At(bm, x, y).a != 0) continue;
      for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, bm.s_h - 1); ++ny)
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, bm.s_w - 1); ++nx) {
          TColor32& n = At(bm, nx, ny);
          // Alpha below 32 is left alone, so nothing wraps: an opaque pixel touching two
          // transparent ones ends at 255 - 64 = 191.
          if (n.a >= 32) n.a -= 32;
        }
    }
  }
}

void FillTransparentColors(TBitmap32& bm) {
  static constexpr int kOrder[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (int y = 0; y < bm.s_h; ++y) {
    for (int x = 0; x < bm.s_w; ++x) {
      TColor32& c = At(bm, x, y);
      if (c.a != 0) continue;
      // Left, right, up, then down: the first neighbour with nonzero alpha lends its colour; a
      // pixel without one keeps its own.
      for (const auto& d : kOrder) {
        const TColor32 n = bm.GetPixel(x + d[0], y + d[1]);  // outside reads alpha 0
        if (n.a == 0) continue;
        c = n;
        break;
      }
      c.a = 0;
    }
  }
}

void SetAlphaFromBitmap(TBitmap32& bm, const TBitmap32& source) {
  const int w = std::min(bm.s_w, source.s_w);
  const int h = std::min(bm.s_h, source.s_h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor32 s = source.s_data[static_cast<size_t>(y) * source.s_w + x];
      // Example: source (255, 128, 0) gives alpha 383 / 3 = 127.
      At(bm, x, y).a = static_cast<uint8_t>((s.r + s.g + s.b) / 3);
    }
}

void MakeOpaque(TBitmap32& bm) {
  for (TColor32& c : bm.s_data) c.a = 255;
}

void CleanUpImage(TBitmap32& bm, bool removeback, bool smooth) {
  // Removal comes first because smoothing and recolouring act on the pixels it made transparent.
  if (removeback) RemoveBackground(bm, 0);
  if (smooth) SmoothEdges(bm);
  if (removeback) FillTransparentColors(bm);
}

std::vector<TBitmap32> SplitStrip(const TBitmap32& strip, int imgnumb) {
  const int n = imgnumb > 0 ? imgnumb : 1;
  // Example: a 100-wide strip with imgnumb 3 gives three 33-wide images, and column 99 is dropped.
  const int w = strip.s_w / n;
  std::vector<TBitmap32> images(n);
  for (int i = 0; i < n; ++i) {
    images[i].Create(w, strip.s_h);
    images[i].DrawPart(0, 0, strip, i * w, 0, w, strip.s_h);
  }
  return images;
}
