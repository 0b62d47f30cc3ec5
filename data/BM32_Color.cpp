#include "data/BM32_Color.h"

#include <algorithm>
#include <cmath>

namespace {
// trunc(x * 255) of the exact product: for many fractions c / 255 the double
// lies just below the true value, and the result must then be c - 1, which a
// rounded product would hide.
int TruncTimes255(double x) {
  double p = x * 255.0;
  double err = std::fma(x, 255.0, -p);  // exact product = p + err
  double t = std::trunc(p);
  if (t == p) {
    if (p > 0 && err < 0) t -= 1;
    else if (p < 0 && err > 0) t += 1;
  }
  return static_cast<int>(t);
}

struct RHsv {
  double h = 0, s = 0, v = 0;  // h in degrees, s and v fractions
};

RHsv ToHsv(int64_t colour) {
  double r = static_cast<double>(colour & 0xFF) / 255.0;
  double g = static_cast<double>(colour >> 8 & 0xFF) / 255.0;
  double b = static_cast<double>(colour >> 16 & 0xFF) / 255.0;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double delta = mx - mn;
  RHsv out;
  out.v = mx;
  out.s = mx == 0 ? 0 : delta / mx;
  if (out.s == 0) return out;
  // Red first: a tie between red and another part takes the red formula.
  if (r == mx) out.h = (g - b) * 60 / delta;
  else if (g == mx) out.h = (b - r) * 60 / delta + 120;
  else out.h = (r - g) * 60 / delta + 240;
  if (out.h < 0) out.h += 360;
  return out;
}
}  // namespace

int64_t ColorRound(double v) {
  if (!(v == v)) return 0;
  double r = std::nearbyint(v);
  if (r >= 9.2e18) return INT64_MAX;
  if (r <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(r);
}

int64_t ColorMakeRGB(int64_t red, int64_t green, int64_t blue) {
  // Wrapping arithmetic: huge arguments give some number, never a trap.
  uint64_t c = static_cast<uint64_t>(red) + static_cast<uint64_t>(green) * 256u +
               static_cast<uint64_t>(blue) * 65536u;
  return static_cast<int64_t>(c);
}

int ColorFromHSV(uint8_t hue, uint8_t saturation, uint8_t value) {
  double hd = hue * 360.0 / 255.0;
  if (hd == 360) hd = 0;
  double s = saturation / 255.0, v = value / 255.0;
  double r = v, g = v, b = v;
  if (s != 0) {
    hd /= 60;
    int i = static_cast<int>(std::trunc(hd));
    double f = hd - i;
    double p = (1 - s) * v, q = (1 - s * f) * v, t = (1 - (1 - f) * s) * v;
    switch (i) {
      case 0: r = v; g = t; b = p; break;
      case 1: r = q; g = v; b = p; break;
      case 2: r = p; g = v; b = t; break;
      case 3: r = p; g = q; b = v; break;
      case 4: r = t; g = p; b = v; break;
      default: r = v; g = p; b = q; break;
    }
  }
  auto byte = [](double x) { return TruncTimes255(x) & 0xFF; };
  return byte(r) | byte(g) << 8 | byte(b) << 16;
}

int ColorGetHue(int64_t colour) {
  RHsv hsv = ToHsv(colour & 0xFFFFFF);
  // The scaling is done in extended precision, so that a hue just below a
  // whole step is not lifted onto it.
  return static_cast<int>(std::trunc(static_cast<long double>(hsv.h) * 255 / 360));
}

int ColorGetSaturation(int64_t colour) { return TruncTimes255(ToHsv(colour & 0xFFFFFF).s); }

int ColorGetValue(int64_t colour) { return TruncTimes255(ToHsv(colour & 0xFFFFFF).v); }

int ColorMerge(int64_t col1, int64_t col2, double amount) {
  int out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    double c1 = static_cast<double>(col1 >> shift & 0xFF), c2 = static_cast<double>(col2 >> shift & 0xFF);
    double mixed = std::nearbyint((1 - amount) * c1 + amount * c2);
    int64_t byte = std::fabs(mixed) < 9e18 ? static_cast<int64_t>(mixed) : 0;
    out |= static_cast<int>(byte & 0xFF) << shift;
  }
  return out;
}
