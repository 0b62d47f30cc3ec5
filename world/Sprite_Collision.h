#pragma once
// The pixel part of precise collision tests: whether room pixels hit the set
// cells of a mask placed with a position, an origin, scales and a rotation.
// The caller has already compared bounding boxes.
#include <vector>

#include "world/Sprite_Mask.h"

// How a mask lies in the room: the instance position rounded to integers, the
// sprite origin, and the image transform (angle in degrees, counter-clockwise).
struct RMaskPlace {
  int x = 0, y = 0;
  int xorig = 0, yorig = 0;
  double scalex = 1, scaley = 1, angle = 0;
};

// Image index `ind` wrapped into 0 .. count - 1 (-1 wraps to count - 1); 0 without images.
int WrapImageIndex(int ind, int count);
// The mask of image `ind` (wrapped) when each image has its own, else the shared
// one; none when there are no masks.
const TMask* MaskForImage(const std::vector<TMask>& masks, bool sepmasks, int ind);

// Whether the room pixel (px, py) falls on a set cell.
bool MaskHitsPixel(const TMask& m, const RMaskPlace& p, double px, double py);

// Any room pixel inside both boxes that hits both masks.
bool CollisionMask(const TMask& m1, RRect bb1, const RMaskPlace& p1, const TMask& m2, RRect bb2,
                   const RMaskPlace& p2);
// The single pixel (x, y); the box is the caller's business here.
bool CollisionPoint(const TMask& m, const RMaskPlace& p, int x, int y);
// Any pixel of the box within rr that hits.
bool CollisionRectangle(const TMask& m, RRect bb, const RMaskPlace& p, RRect rr);
// Any pixel of the box within the ellipse inscribed in rr that hits.
bool CollisionEllipse(const TMask& m, RRect bb, const RMaskPlace& p, RRect rr);
// The line from (xl, yl) to (xr, yr), sampled once per pixel along its longer axis.
bool CollisionLine(const TMask& m, RRect bb, const RMaskPlace& p, int xl, int yl, int xr, int yr);
