#include "graphics/Background_Gradient.h"

#include <algorithm>
#include <cmath>

#include "data/BM32_Image.h"
#include "graphics/Background_Class.h"

namespace {

int Channel(int col, int shift) { return (col >> shift) & 0xFF; }

// The per-channel mix (1 - t) * c1 + t * c2, each channel rounded halves to even.
TColor32 Mix(int c1, int c2, double t) {
  auto one = [&](int shift) {
    double v = (1 - t) * Channel(c1, shift) + t * Channel(c2, shift);
    return static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
  };
  return TColor32{one(16), one(8), one(0), 255};
}

// The fraction i / s, with the single step of a side too small to divide
// taking the second colour.
double Fraction(int64_t i, int64_t s) { return s > 0 ? static_cast<double>(i) / s : 1.0; }

void Column(TBitmap32& bm, int x, TColor32 c) {
  if (x < 0 || x >= bm.s_w) return;
  for (int y = 0; y < bm.s_h; ++y) bm.s_data[static_cast<size_t>(y) * bm.s_w + x] = c;
}

void Row(TBitmap32& bm, int y, TColor32 c) {
  if (y < 0 || y >= bm.s_h) return;
  std::fill_n(bm.s_data.begin() + static_cast<size_t>(y) * bm.s_w, bm.s_w, c);
}

// Kinds 6 and 7: for i = 0 .. h the lines of slope h / w through (0, i) and
// (0, -i) (kind 7: mirrored top to bottom), drawn one pixel per column
// without their end point. The line through column x meets the diagonal's
// row o = x * h / w (rounded, halves away from zero), so the pixel (x, y) is
// last drawn by the line with i = |y - o|.
void Diagonal(TBitmap32& bm, int c1, int c2, bool other) {
  const int64_t w = bm.s_w, h = bm.s_h;
  for (int64_t x = 0; x < w; ++x) {
    int64_t o = (2 * x * h + w) / (2 * w);
    if (other) o = h - o;
    for (int64_t y = 0; y < h; ++y) {
      int64_t i = y > o ? y - o : o - y;
      if (i <= h) bm.s_data[static_cast<size_t>(y * w + x)] = Mix(c1, c2, Fraction(i, h));
    }
  }
}

// Kinds 2 and 3: the rectangles (i, i, w - i, h - i) for i = 0 .. s, each
// covering the last; a pixel keeps the colour of the innermost one holding it.
void Nested(TBitmap32& bm, int c1, int c2, bool ellipses) {
  const int w = bm.s_w, h = bm.s_h;
  const int s = std::min(w, h) / 2;
  auto inEllipse = [&](int i, int x, int y) {
    double a = (w - 2.0 * i) / 2, b = (h - 2.0 * i) / 2;
    if (a <= 0 || b <= 0) return false;
    double dx = (x + 0.5 - w / 2.0) / a, dy = (y + 0.5 - h / 2.0) / b;
    return dx * dx + dy * dy <= 1.0;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int inner = std::min({x, y, w - 1 - x, h - 1 - y, s});  // innermost rectangle
      if (ellipses) {
        // Concentric ellipses shrinking by one pixel nest, so the innermost
        // one holding the pixel is found by halving.
        if (!inEllipse(0, x, y)) continue;
        int lo = 0, hi = inner;
        while (lo < hi) {
          int mid = (lo + hi + 1) / 2;
          if (inEllipse(mid, x, y)) lo = mid;
          else hi = mid - 1;
        }
        inner = lo;
      }
      bm.s_data[static_cast<size_t>(y) * w + x] = Mix(c1, c2, Fraction(inner, s));
    }
  }
}

// Kinds 8 to 11: filled circles of radius c down to 1 around a corner; a
// pixel keeps the colour of the smallest circle holding its centre.
void Corner(TBitmap32& bm, int c1, int c2, bool right, bool bottom) {
  const int w = bm.s_w, h = bm.s_h;
  const int c = std::min(w, h);
  for (int y = 0; y < h; ++y) {
    double dy = bottom ? h - (y + 0.5) : y + 0.5;
    for (int x = 0; x < w; ++x) {
      double dx = right ? w - (x + 0.5) : x + 0.5;
      double d = std::sqrt(dx * dx + dy * dy);
      if (d > c) continue;
      double r = std::max(1.0, std::ceil(d));
      bm.s_data[static_cast<size_t>(y) * w + x] = Mix(c2, c1, r / c);
    }
  }
}

}  // namespace

bool GradientSizeAllowed(int w, int h) {
  return static_cast<int64_t>(std::max(w, 1)) * std::max(h, 1) <= kMaxImagePixels;
}

TBitmap32 GradientBitmap(int w, int h, int col1, int col2, int kind) {
  TBitmap32 bm;
  if (!GradientSizeAllowed(w, h)) return bm;
  bm.Resize(std::max(w, 1), std::max(h, 1), ColorFromScript(col1));
  // The drawing uses the sizes as given; a side below 1 draws over the one pixel.
  switch (kind) {
    case 0:
      for (int i = 0; i < w; ++i) Column(bm, i, Mix(col1, col2, Fraction(i, w)));
      break;
    case 1:
      for (int i = 0; i < h; ++i) Row(bm, i, Mix(col1, col2, Fraction(i, h)));
      break;
    case 2:
    case 3:
      if (w > 0 && h > 0) Nested(bm, col1, col2, kind == 3);
      break;
    case 4: {
      int s = w / 2;
      for (int i = 0; i <= s; ++i) {
        TColor32 c = Mix(col1, col2, Fraction(i, s));
        Column(bm, i, c);
        Column(bm, w - i, c);
      }
      break;
    }
    case 5: {
      int s = h / 2;
      for (int i = 0; i <= s; ++i) {
        TColor32 c = Mix(col1, col2, Fraction(i, s));
        Row(bm, i, c);
        Row(bm, h - i, c);
      }
      break;
    }
    case 6:
    case 7:
      Diagonal(bm, col1, col2, kind == 7);
      break;
    case 8:
    case 9:
    case 10:
    case 11:
      if (w > 0 && h > 0) Corner(bm, col1, col2, kind == 9 || kind == 11, kind >= 10);
      break;
    default:
      break;
  }
  return bm;
}

void CBackground::CreateGradient(int w, int h, int col1, int col2, int kind) {
  Clear();
  i_bitmap = GradientBitmap(w, h, col1, col2, kind);
  InitTexture();
}
