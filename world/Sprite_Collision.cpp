// Precise collision tests over collision masks.
#include "world/Sprite_Collision.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The mapping from room pixels to mask cells, with the trigonometry done once.
class CMaskMapper {
 public:
  CMaskMapper(const TMask& m, const RMaskPlace& p) : m_(m), p_(p) {
    plain_ = p.angle == 0 && p.scalex == 1 && p.scaley == 1;
    const double turns = std::fmod(p.angle, 360.0);
    // Right angles get exact sines, so that a turned sprite keeps its cells
    // instead of losing a row to a rounding error of 1e-16.
    if (turns == 0 || turns == 90 || turns == 180 || turns == 270 || turns == -90 ||
        turns == -180 || turns == -270) {
      static constexpr double kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, -1, 0, 1};
      const int quarter = ((static_cast<int>(turns) / 90) % 4 + 4) % 4;
      cos_ = kCos[quarter];
      sin_ = kSin[quarter];  // of -angle
    } else {
      const double theta = -p.angle * std::numbers::pi / 180;
      cos_ = std::cos(theta);
      sin_ = std::sin(theta);
    }
  }

  // A whole room pixel; unturned, unscaled masks need no floating point.
  bool HitsPixel(long long px, long long py) const {
    if (!plain_) return Hits(static_cast<double>(px), static_cast<double>(py));
    const long long u = px - p_.x + p_.xorig, v = py - p_.y + p_.yorig;
    if (u < 0 || v < 0 || u >= m_.i_w || v >= m_.i_h) return false;
    return m_.i_mask[static_cast<size_t>(u) * m_.i_h + static_cast<size_t>(v)] != 0;
  }

  bool Hits(double px, double py) const {
    if (m_.i_w <= 0 || m_.i_h <= 0) return false;
    const double dx = px - p_.x, dy = py - p_.y;
    // A tiny lift keeps quotients such as 3 / 0.1 = 29.999999999999996 on their cell.
    constexpr double kLift = 1e-9;
    const double u = std::floor(p_.xorig + (dx * cos_ + dy * sin_) / p_.scalex + kLift);
    const double v = std::floor(p_.yorig + (dy * cos_ - dx * sin_) / p_.scaley + kLift);
    // Also false for the NaN of a zero scale.
    if (!(u >= 0 && v >= 0 && u < m_.i_w && v < m_.i_h)) return false;
    return m_.Get(static_cast<int>(u), static_cast<int>(v));
  }

 private:
  const TMask& m_;
  const RMaskPlace p_;
  bool plain_ = true;
  double cos_ = 1, sin_ = 0;
};

RRect Intersect(RRect a, RRect b) {
  return RRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

// Walks the rectangle column by column, each from the top, until f says stop.
template <typename F>
bool AnyPixel(RRect r, F f) {
  for (long long x = r.left; x <= r.right; ++x)
    for (long long y = r.top; y <= r.bottom; ++y)
      if (f(x, y)) return true;
  return false;
}

}  // namespace

int WrapImageIndex(int ind, int count) {
  if (count <= 0) return 0;
  const int r = ind % count;
  return r < 0 ? r + count : r;
}

const TMask* MaskForImage(const std::vector<TMask>& masks, bool sepmasks, int ind) {
  if (masks.empty()) return nullptr;
  if (!sepmasks) return &masks[0];
  return &masks[WrapImageIndex(ind, static_cast<int>(masks.size()))];
}

bool MaskHitsPixel(const TMask& m, const RMaskPlace& p, double px, double py) {
  return CMaskMapper(m, p).Hits(px, py);
}

bool CollisionMask(const TMask& m1, RRect bb1, const RMaskPlace& p1, const TMask& m2, RRect bb2,
                   const RMaskPlace& p2) {
  const CMaskMapper a(m1, p1), b(m2, p2);
  return AnyPixel(Intersect(bb1, bb2),
                  [&](long long x, long long y) { return a.HitsPixel(x, y) && b.HitsPixel(x, y); });
}

bool CollisionPoint(const TMask& m, const RMaskPlace& p, int x, int y) {
  return CMaskMapper(m, p).HitsPixel(x, y);
}

bool CollisionRectangle(const TMask& m, RRect bb, const RMaskPlace& p, RRect rr) {
  const CMaskMapper a(m, p);
  return AnyPixel(Intersect(bb, rr), [&](long long x, long long y) { return a.HitsPixel(x, y); });
}

bool CollisionEllipse(const TMask& m, RRect bb, const RMaskPlace& p, RRect rr) {
  const double cx = (rr.left + rr.right) / 2.0, rx = (rr.right - rr.left) / 2.0;
  const double cy = (rr.top + rr.bottom) / 2.0, ry = (rr.bottom - rr.top) / 2.0;
  // A flat ellipse is its own segment.
  if (rx == 0 || ry == 0) return CollisionRectangle(m, bb, p, rr);
  const CMaskMapper a(m, p);
  return AnyPixel(Intersect(bb, rr), [&](long long x, long long y) {
    const double u = (x - cx) / rx, v = (y - cy) / ry;
    return u * u + v * v <= 1 && a.HitsPixel(x, y);
  });
}

bool CollisionLine(const TMask& m, RRect bb, const RMaskPlace& p, int xl, int yl, int xr, int yr) {
  if (xl > xr) { std::swap(xl, xr); std::swap(yl, yr); }
  if (xl == xr || yl == yr)
    return CollisionRectangle(m, bb, p, RRect{xl, std::min(yl, yr), xr, std::max(yl, yr)});
  const CMaskMapper a(m, p);
  const double dx = static_cast<double>(xr) - xl, dy = static_cast<double>(yr) - yl;
  if (std::abs(dx) < std::abs(dy)) {
    const long long from = std::max(bb.top, std::min(yl, yr)), to = std::min(bb.bottom, std::max(yl, yr));
    for (long long y = from; y <= to; ++y)
      if (a.Hits(xl + (y - yl) * dx / dy, static_cast<double>(y))) return true;
    return false;
  }
  const long long from = std::max(bb.left, xl), to = std::min(bb.right, xr);
  for (long long x = from; x <= to; ++x)
    if (a.Hits(static_cast<double>(x), yl + (x - xl) * dy / dx)) return true;
  return false;
}
