// Size changes, copies and the alpha bounding box of TBitmap32.
#include "data/BM32_Bitmap.h"

#include <algorithm>
#include <cmath>

void TBitmap32::Resize(int neww, int newh) {
  // Create replaces every pixel with transparent black, while an unchanged size keeps the
  // contents.
  if (neww <= 0 || newh <= 0 || (neww == s_w && newh == s_h)) return;
  Create(neww, newh);
}

void TBitmap32::Resize(int neww, int newh, TColor32 col) {
  if (neww <= 0 || newh <= 0) return;
  // Fill runs even when Resize left the size as it was.
  Resize(neww, newh);
  Fill(col);
}

void TBitmap32::Stretch(int neww, int newh, int quality) {
  if (neww <= 0 || newh <= 0 || (neww == s_w && newh == s_h)) return;
  if (quality < 1) quality = 1;
  // The copy is needed because Create overwrites s_data before sampling.
  const TBitmap32 old = *this;
  Create(neww, newh);
  if (old.IsEmpty()) return;
  const double xfactor = static_cast<double>(neww) / old.s_w;
  const double yfactor = static_cast<double>(newh) / old.s_h;
  // The divisor counts all quality² samples, including the transparent ones that were skipped. For
  // example, quality 2 with two of four samples opaque white gives 510 / 4, which rounds to 128 in
  // every channel.
  const double samples = static_cast<double>(quality) * quality;
  for (int y = 0; y < newh; ++y) {
    for (int x = 0; x < neww; ++x) {
      int64_t sum_b = 0, sum_g = 0, sum_r = 0, sum_a = 0;
      for (int i = 0; i < quality; ++i) {
        // Clamped, since rounding of the quotient may step one past the edge.
        int sy = static_cast<int>(std::floor((static_cast<double>(i) / quality + y) / yfactor));
        sy = std::clamp(sy, 0, old.s_h - 1);
        for (int j = 0; j < quality; ++j) {
          int sx = static_cast<int>(std::floor((static_cast<double>(j) / quality + x) / xfactor));
          sx = std::clamp(sx, 0, old.s_w - 1);
          const TColor32 c = old.s_data[static_cast<size_t>(sy) * old.s_w + sx];
          if (c.a == 0) continue;
          sum_b += c.b; sum_g += c.g; sum_r += c.r; sum_a += c.a;
        }
      }
      auto channel = [&](int64_t sum) {
        return static_cast<uint8_t>(std::nearbyint(static_cast<double>(sum) / samples));
      };
      s_data[static_cast<size_t>(y) * neww + x] =
          TColor32{channel(sum_b), channel(sum_g), channel(sum_r), channel(sum_a)};
    }
  }
}

void TBitmap32::Assign(const TBitmap32& bb32) {
  // Assigning a bitmap to itself does nothing.
  if (&bb32 == this) return;
  if (bb32.IsEmpty()) { Clear(); return; }
  s_w = bb32.s_w;
  s_h = bb32.s_h;
  s_data = bb32.s_data;
}

void TBitmap32::Draw(int x, int y, const TBitmap32& bm, int blendmode) {
  DrawPart(x, y, bm, 0, 0, bm.s_w, bm.s_h, blendmode);
}

void TBitmap32::DrawPart(int x, int y, const TBitmap32& bm, int xo, int yo, int wo, int ho,
                         int blendmode) {
  if (&bm == this) {  // a copy within one bitmap may overlap itself
    const TBitmap32 source = bm;
    DrawPart(x, y, source, xo, yo, wo, ho, blendmode);
    return;
  }
  // Work in 64 bits: corners and sizes come from game code.
  const int64_t sx0 = std::max<int64_t>({xo, 0, int64_t{xo} - x});
  const int64_t sy0 = std::max<int64_t>({yo, 0, int64_t{yo} - y});
  const int64_t sx1 = std::min<int64_t>({int64_t{xo} + wo, bm.s_w, int64_t{xo} - x + s_w});
  const int64_t sy1 = std::min<int64_t>({int64_t{yo} + ho, bm.s_h, int64_t{yo} - y + s_h});
  if (sx0 >= sx1 || sy0 >= sy1) return;
  for (int64_t sy = sy0; sy < sy1; ++sy) {
    const int64_t dy = y + (sy - yo);
    const TColor32* src = &bm.s_data[static_cast<size_t>(sy * bm.s_w + sx0)];
    // The destination column moves by the same amount as the clip moved sx0.
    TColor32* dst = &s_data[static_cast<size_t>(dy * s_w + x + (sx0 - xo))];
    std::copy(src, src + (sx1 - sx0), dst);
  }
}

// blendmode is ignored, and every pixel is replaced.
void TBitmap32::Fill(TColor32 col, int /*blendmode*/) {
  std::fill(s_data.begin(), s_data.end(), col);
}

RRect TBitmap32::BoundingBox(int tolerance) const {
  // The box starts inverted, so the first pixel above tolerance sets every side. When no pixel
  // qualifies, the box is returned as it started.
  RRect box{s_w - 1, s_h - 1, 0, 0};
  for (int y = 0; y < s_h; ++y) {
    for (int x = 0; x < s_w; ++x) {
      if (s_data[static_cast<size_t>(y) * s_w + x].a <= tolerance) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}
