/*
 * Implements the instance's setters, its motion and its collision tests. Setters that affect the
 * sprite, mask, scale, angle or position recompute the bounding box, which also touches the index
 * link. Direction and speed setters keep the polar pair (speed, direction) and the Cartesian pair
 * (hspeed, vspeed) consistent by deriving one from the other, snapping values that come close to
 * integers. The collision tests share one pattern: reject marked instances, reject by bounding
 * box, answer true when the test is not precise, and otherwise locate the mask through PreciseFor
 * and pass it to the pixel tests.
 */
#include "world/Instance_Class.h"

#include <algorithm>
#include <cmath>

#include "world/Sprite_Collision.h"
#include "world/Instance_Path.h"
#include "world/Object_Class.h"
#include "world/World_Game.h"
#include "world/World_Hooks.h"

namespace {
constexpr double kPi = 3.1415926535897932385;
// Derived values within 0.0001 of an integer are snapped to it, so e.g. cos(90°) times a speed
// gives 0 rather than a tiny residue.
constexpr double kSnap = 0.0001;

double Rad(double deg) { return deg * kPi / 180.0; }
// Equal reals do not differ; NaN never differs from anything.
bool Differs(double a, double b) { return a < b || a > b; }
double SnapToInteger(double v) {
  double r = std::nearbyint(v);
  return std::fabs(v - r) < kSnap ? r : v;
}
// The result lies in [0, 360); e.g. -90 becomes 270 and 450 becomes 90.
double WrapDegrees(double d) { return d - std::floor(d / 360.0) * 360.0; }

// Where the mask of an instance lies, for the pixel tests.
struct RPrecise {
  const TMask* mask = nullptr;
  RRect box;
  RMaskPlace place;
};

// Fails when there is no collision sprite, it has no images, or no mask exists for the floored
// image index; every caller then reports no collision.
bool PreciseFor(const CInstance& inst, RPrecise& p) {
  const CSpriteShape* s = SpriteGetForCollision(inst.MaskSprite());
  if (!s || s->i_numb <= 0) return false;
  p.mask = MaskForImage(s->i_mask, s->i_sepmasks, static_cast<int>(std::floor(inst.i_imageindex)));
  if (!p.mask) return false;
  p.box = RRect{inst.i_bbox.left, inst.i_bbox.top, inst.i_bbox.right, inst.i_bbox.bottom};
  p.place.x = RoundEven(inst.i_x);
  p.place.y = RoundEven(inst.i_y);
  p.place.xorig = s->i_xorig;
  p.place.yorig = s->i_yorig;
  p.place.scalex = inst.i_imagescalex;
  p.place.scaley = inst.i_imagescaley;
  p.place.angle = inst.i_imageangle;
  return true;
}

// Boxes are inclusive pixel ranges, so right + 1 and bottom + 1 are the first pixels outside; e.g.
// a box from 0 to 9 misses a rectangle starting at x = 10.
bool BoxMissesRect(const RBox& b, double minx, double miny, double maxx, double maxy) {
  return minx >= b.right + 1 || maxx < b.left || miny >= b.bottom + 1 || maxy < b.top;
}
}  // namespace

// For example, 3e9 gives INT32_MAX - 1 and -3e9 gives INT32_MIN + 1.
int RoundEvenFar(double v) {
  double r = std::nearbyint(v);
  // One short of the limits, so that box edges + 1 stay in range; NaN goes low.
  if (!(r > -2147483647.0)) return INT32_MIN + 1;
  if (!(r < 2147483646.0)) return INT32_MAX - 1;
  return static_cast<int>(r);
}

// Every field is reset before being filled in; without a matching object the defaults stay and
// only the id, position and object index are set.
void CInstance::Create(int32_t id, int32_t object, double x, double y) {
  *this = CInstance();
  i_id = id;
  i_x = i_xstart = i_xprevious = x;
  i_y = i_ystart = i_yprevious = y;
  i_object_index = object;
  i_object = ObjectGet(object);
  if (i_object) {
    i_spriteindex = i_object->o_spriteindex;
    i_maskindex = i_object->o_mask;
    i_depth = i_object->o_depth;
    i_solid = i_object->o_solid;
    i_visible = i_object->o_visible;
    i_persistent = i_object->o_persistent;
  }
  ComputeBoundingBox();
}

void CInstance::Assign(const CInstance& s) {
  // Every field is copied; the variable list copies deeply.
  *this = s;
  i_indexlink.Touch();  // the box came along without being recomputed
}

void CInstance::Setspriteindex(int32_t s) {
  i_spriteindex = s;
  // An image index past the new sprite's image count restarts at 0; e.g. 4.5 with a 3-image sprite
  // becomes 0.
  if (std::floor(i_imageindex) >= SpriteImageCount(s)) i_imageindex = 0;
  ComputeBoundingBox();
}

void CInstance::Setmaskindex(int32_t m) {
  i_maskindex = m;
  ComputeBoundingBox();
}

// Setspriteindex already recomputes the box, but the mask changes afterwards, so the box is
// computed again at the end.
void CInstance::Setobjectindex(int32_t o) {
  i_object_index = o;
  i_object = ObjectGet(o);
  if (i_object) {
    Setspriteindex(i_object->o_spriteindex);
    i_maskindex = i_object->o_mask;
    i_depth = i_object->o_depth;
    i_solid = i_object->o_solid;
    i_visible = i_object->o_visible;
    i_persistent = i_object->o_persistent;
    ComputeBoundingBox();
  }
}

void CInstance::Setimagescalex(double v) {
  // An equal value skips the box computation; because NaN never differs, a NaN is never stored.
  if (!Differs(v, i_imagescalex)) return;
  i_imagescalex = v;
  ComputeBoundingBox();
}
void CInstance::Setimagescaley(double v) {
  if (!Differs(v, i_imagescaley)) return;
  i_imagescaley = v;
  ComputeBoundingBox();
}
void CInstance::Setimageangle(double v) {
  if (!Differs(v, i_imageangle)) return;
  i_imageangle = v;
  ComputeBoundingBox();
}

void CInstance::Setdirection(double d) {
  if (!Differs(d, i_direction)) return;
  // The comparison uses the unwrapped value, so 370 against a stored 10 still wraps to 10 and
  // re-derives the speeds.
  i_direction = WrapDegrees(d);
  DeriveHVSpeed();
}
void CInstance::Setspeed(double s) {
  if (!Differs(s, i_speed)) return;
  i_speed = s;
  DeriveHVSpeed();
}
void CInstance::Sethspeed(double h) {
  if (!Differs(h, i_hspeed)) return;
  i_hspeed = h;
  DeriveSpeedDirection();
}
void CInstance::Setvspeed(double v) {
  if (!Differs(v, i_vspeed)) return;
  i_vspeed = v;
  DeriveSpeedDirection();
}

// Clamps to [0, 1]; NaN fails both comparisons and becomes 0.
static double ClampPath(double p) { return p > 0 ? (p > 1 ? 1 : p) : 0; }
void CInstance::Setpathposition(double p) { i_pathposition = ClampPath(p); }
void CInstance::Setpathpositionprevious(double p) { i_pathpositionprevious = ClampPath(p); }

void CInstance::SetPosition(double x, double y) {
  // Only a real change in either coordinate recomputes the box.
  if (!Differs(x, i_x) && !Differs(y, i_y)) return;
  i_x = x;
  i_y = y;
  ComputeBoundingBox();
}

int CInstance::Getimagenumber() const { return SpriteImageCount(i_spriteindex); }

void CInstance::DeriveSpeedDirection() {
  double d;
  // y grows downward, so the atan2 angle is flipped to count counterclockwise on screen; e.g.
  // hspeed 1, vspeed -1 gives -45, hence direction 45 (up and right).
  if (i_hspeed != 0) {
    double a = std::atan2(i_vspeed, i_hspeed) * 180.0 / kPi;
    d = a > 0 ? 360 - a : -a;
  } else {
    // With no horizontal speed, moving down (positive vspeed) is 270, up is 90, and standing still
    // gives 0.
    d = i_vspeed > 0 ? 270 : i_vspeed == 0 ? 0 : 90;
  }
  d = SnapToInteger(d);
  i_direction = WrapDegrees(d);
  // Speed comes out non-negative; e.g. hspeed 3 and vspeed 4 give speed 5.
  i_speed = SnapToInteger(std::sqrt(i_hspeed * i_hspeed + i_vspeed * i_vspeed));
}

void CInstance::DeriveHVSpeed() {
  // For example, direction 90 with speed 2 gives hspeed 0 after snapping and vspeed -2, upward on
  // screen.
  i_hspeed = SnapToInteger(std::cos(Rad(i_direction)) * i_speed);
  i_vspeed = SnapToInteger(-std::sin(Rad(i_direction)) * i_speed);
}

// Adds a vector in the (hspeed, vspeed) plane, then recomputes speed and direction from the sum.
void CInstance::AddTo_Speed(double amount, double d) {
  i_hspeed += std::cos(Rad(d)) * amount;
  i_vspeed -= std::sin(Rad(d)) * amount;
  DeriveSpeedDirection();
}

// Friction moves speed toward 0 without crossing it: e.g. speed 0.3 with friction 0.5 becomes 0,
// not -0.2. Gravity is then added as a push in i_gravitydir.
void CInstance::Adapt_Speed() {
  if (i_friction != 0) {
    if (i_speed > 0) {
      double n = i_speed - i_friction;
      Setspeed(n < 0 ? 0 : n);
    } else if (i_speed < 0) {
      double n = i_speed + i_friction;
      Setspeed(n > 0 ? 0 : n);
    }
  }
  if (i_gravity != 0) AddTo_Speed(i_gravity, i_gravitydir);
}

// An instance without a path (negative index) does nothing and reports false.
bool CInstance::Adapt_Path() {
  if (i_pathindex < 0) return false;
  return InstancePathAdvance(*this);
}

bool CInstance::HasBoxSprite() const { return SpriteExists(MaskSprite()); }

// Touch runs before the sprite check, so it also runs when the box is cleared for lack of a
// sprite.
void CInstance::ComputeBoundingBox() {
  i_indexlink.Touch();
  RRect b;
  int xo = 0, yo = 0;
  if (!SpriteBoxAndOrigin(MaskSprite(), b, xo, yo)) {
    i_bbox = RBox{};
    return;
  }
  double sx = i_imagescalex, sy = i_imagescaley;
  // Unrotated: edges are offset by the origin, scaled and moved to the instance, with +1/-1
  // keeping right and bottom inclusive; e.g. box 0..31, origin 16, scale 1, x 100 gives 84..115. A
  // negative scale reverses the edges, which the swaps undo.
  if (i_imageangle == 0) {
    int l = RoundEven((b.left - xo) * sx + i_x);
    int r = RoundEven((b.right - xo + 1) * sx + i_x - 1);
    int t = RoundEven((b.top - yo) * sy + i_y);
    int bo = RoundEven((b.bottom - yo + 1) * sy + i_y - 1);
    if (r < l) std::swap(l, r);
    if (bo < t) std::swap(t, bo);
    i_bbox = RBox{l, t, r, bo};
    return;
  }
  // Rotated: takes the scaled extents around the origin and the extremes of their rotation, with y
  // pointing down, giving a box that encloses the rotated sprite.
  double x0 = (std::min(b.left, b.right) - xo) * sx, x1 = (std::max(b.left, b.right) - xo + 1) * sx - 1;
  double y0 = (std::min(b.top, b.bottom) - yo) * sy, y1 = (std::max(b.top, b.bottom) - yo + 1) * sy - 1;
  double c = std::cos(Rad(i_imageangle)), s = std::sin(Rad(i_imageangle));
  i_bbox.left = RoundEven(i_x + std::min(c * x0, c * x1) + std::min(s * y0, s * y1));
  i_bbox.right = RoundEven(i_x + std::max(c * x0, c * x1) + std::max(s * y0, s * y1));
  i_bbox.top = RoundEven(i_y + std::min(c * y0, c * y1) - std::max(s * x0, s * x1));
  i_bbox.bottom = RoundEven(i_y + std::max(c * y0, c * y1) - std::min(s * x0, s * x1));
}

bool CInstance::Collision_Point(bool precise, double px, double py) const {
  if (i_marked) return false;
  // The same inclusive-edge test as BoxMissesRect, applied to a single point.
  if (px >= i_bbox.right + 1 || px < i_bbox.left || py >= i_bbox.bottom + 1 || py < i_bbox.top) return false;
  if (!precise) return true;
  RPrecise p;
  if (!PreciseFor(*this, p)) return false;
  return CollisionPoint(*p.mask, p.place, RoundEven(px), RoundEven(py));
}

bool CInstance::Collision_Rectangle(bool precise, double x1, double y1, double x2, double y2) const {
  if (i_marked) return false;
  double minx = std::min(x1, x2), maxx = std::max(x1, x2), miny = std::min(y1, y2), maxy = std::max(y1, y2);
  if (BoxMissesRect(i_bbox, minx, miny, maxx, maxy)) return false;
  if (!precise) return true;
  RPrecise p;
  if (!PreciseFor(*this, p)) return false;
  return CollisionRectangle(*p.mask, p.box, p.place,
                            RRect{RoundEven(minx), RoundEven(miny), RoundEven(maxx), RoundEven(maxy)});
}

bool CInstance::Collision_Ellipse(bool precise, double x1, double y1, double x2, double y2) const {
  if (i_marked) return false;
  double minx = std::min(x1, x2), maxx = std::max(x1, x2), miny = std::min(y1, y2), maxy = std::max(y1, y2);
  if (BoxMissesRect(i_bbox, minx, miny, maxx, maxy)) return false;
  int rx1 = RoundEven(minx), rx2 = RoundEven(maxx), ry1 = RoundEven(miny), ry2 = RoundEven(maxy);
  // An ellipse of zero rounded width or height is tested as its rectangle.
  if (rx1 == rx2 || ry1 == ry2) return Collision_Rectangle(precise, x1, y1, x2, y2);
  double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  bool inside_h = cx >= i_bbox.left && cx <= i_bbox.right;
  bool inside_v = cy >= i_bbox.top && cy <= i_bbox.bottom;
  // When the ellipse's centre lies outside the box's column and row ranges, an overlap must
  // include a box corner, so no corner inside the ellipse means no collision.
  if (!inside_h && !inside_v) {
    double ecx = (rx1 + rx2) / 2.0, ecy = (ry1 + ry2) / 2.0, erx = (rx2 - rx1) / 2.0, ery = (ry2 - ry1) / 2.0;
    auto in = [&](double px, double py) {
      double dx = (px - ecx) / erx, dy = (py - ecy) / ery;
      return dx * dx + dy * dy <= 1;
    };
    if (!in(i_bbox.left, i_bbox.top) && !in(i_bbox.left, i_bbox.bottom) && !in(i_bbox.right, i_bbox.top) &&
        !in(i_bbox.right, i_bbox.bottom))
      return false;
  }
  if (!precise) return true;
  RPrecise p;
  if (!PreciseFor(*this, p)) return false;
  return CollisionEllipse(*p.mask, p.box, p.place, RRect{rx1, ry1, rx2, ry2});
}

bool CInstance::Collision_Line(bool precise, double x1, double y1, double x2, double y2) const {
  if (i_marked) return false;
  if (BoxMissesRect(i_bbox, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2))) return false;
  // Orders the endpoints left to right, then clips the segment to the columns from left to right +
  // 1, interpolating y linearly.
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (i_bbox.left > x1) {
    if (x2 != x1) y1 = y1 + (i_bbox.left - x1) * (y2 - y1) / (x2 - x1);
    x1 = i_bbox.left;
  }
  if (x2 > i_bbox.right + 1) {
    if (x2 != x1) y2 = y2 + (i_bbox.right + 1 - x2) * (y2 - y1) / (x2 - x1);
    x2 = i_bbox.right + 1;
  }
  // After clipping, both ends above the top or both at or below bottom + 1 mean the line misses
  // the box.
  if ((y1 < i_bbox.top && y2 < i_bbox.top) || (y1 >= i_bbox.bottom + 1 && y2 >= i_bbox.bottom + 1)) return false;
  if (!precise) return true;
  RPrecise p;
  if (!PreciseFor(*this, p)) return false;
  return CollisionLine(*p.mask, p.box, p.place, RoundEven(x1), RoundEven(y1), RoundEven(x2), RoundEven(y2));
}

bool CInstance::Collision_Instance(const CInstance& b, bool precise) const {
  const CInstance& a = *this;
  // An instance never collides with itself.
  if (&a == &b || a.i_marked || b.i_marked) return false;
  if (b.i_bbox.left >= a.i_bbox.right + 1 || a.i_bbox.left >= b.i_bbox.right + 1 ||
      b.i_bbox.top >= a.i_bbox.bottom + 1 || a.i_bbox.top >= b.i_bbox.bottom + 1)
    return false;
  if (!precise) return true;
  RPrecise pa, pb;
  if (!PreciseFor(a, pa) || !PreciseFor(b, pb)) return false;
  return CollisionMask(*pa.mask, pa.box, pa.place, *pb.mask, pb.box, pb.place);
}
