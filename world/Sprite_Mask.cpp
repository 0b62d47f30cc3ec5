// Building collision masks from images.
#include "world/Sprite_Mask.h"

#include <algorithm>
#include <cmath>

#include "data/BM32_Bitmap.h"

namespace {

// Smallest box holding both boxes; the corners are inclusive cell coordinates.
RRect BoxUnion(RRect a, RRect b) {
  return RRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom)};
}

RRect MaskBox(const TBitmap32& bm, int bbmode, RRect bbox, int tolerance) {
  switch (bbmode) {
    // Automatic boxes come from the bitmap's own pixels at the tolerance; a manual box is clipped
    // to the image.
    case kBoxAutomatic: return bm.BoundingBox(tolerance);
    case kBoxFullImage: return RRect{0, 0, bm.s_w - 1, bm.s_h - 1};
    default:
      return RRect{std::max(bbox.left, 0), std::max(bbox.top, 0), std::min(bbox.right, bm.s_w - 1),
                   std::min(bbox.bottom, bm.s_h - 1)};
  }
}

// Whether cell (x, y) lies in the ellipse or diamond inscribed in the box.
bool ShapeContains(int kind, RRect box, int x, int y) {
  // Radii reach half a cell past the centre of the edge cells: box 0..3 gives cx 1.5, rx 2, so
  // cell 0 has u = -0.75 and lies inside.
  const double cx = (box.left + box.right) / 2.0, rx = cx - box.left + 0.5;
  const double cy = (box.top + box.bottom) / 2.0, ry = cy - box.top + 0.5;
  const double u = (x - cx) / rx, v = (y - cy) / ry;
  if (kind == kMaskEllipse) return u * u + v * v < 1;
  return std::abs(u) + std::abs(v) < 1;
}

// Calls f(x, y) for every cell of the box that lies inside the mask.
template <typename F>
void ForCellsInBox(const TMask& m, RRect box, F f) {
  // The box is clipped to the mask, so a manual box larger than the image cannot write outside it.
  for (int x = std::max(box.left, 0); x <= std::min(box.right, m.i_w - 1); ++x)
    for (int y = std::max(box.top, 0); y <= std::min(box.bottom, m.i_h - 1); ++y) f(x, y);
}

}  // namespace

void TMask::Create(const TBitmap32& bm, int bbmode, RRect bbox, int kind, int tolerance) {
  // Reset first, so an empty bitmap leaves a 0 by 0 mask with an empty box.
  Create(0, 0);
  if (bm.IsEmpty()) return;
  Create(bm.s_w, bm.s_h);
  i_bbox = MaskBox(bm, bbmode, bbox, tolerance);
  ForCellsInBox(*this, i_bbox, [&](int x, int y) {
    switch (kind) {
      // Alpha must be strictly above the tolerance to set a cell.
      case kMaskPrecise: Set(x, y, bm.GetPixel(x, y).a > tolerance); break;
      case kMaskRectangle: Set(x, y, true); break;
      case kMaskEllipse:
      case kMaskDiamond: Set(x, y, ShapeContains(kind, i_bbox, x, y)); break;
      default: break;
    }
  });
}

void TMask::Merge(const TBitmap32& bm, int bbmode, RRect bbox, int kind, int tolerance) {
  TMask other;
  other.Create(bm, bbmode, bbox, kind, tolerance);
  // The box grows to the union first. Precise masks then add the other image's cells where both
  // sizes overlap; the other kinds redraw their shape over the whole union box.
  i_bbox = BoxUnion(i_bbox, other.i_bbox);
  if (kind == kMaskPrecise) {
    // The mask keeps the first image's size, so cells of a larger image beyond it are dropped.
    for (int x = 0; x < std::min(i_w, other.i_w); ++x)
      for (int y = 0; y < std::min(i_h, other.i_h); ++y)
        if (other.Get(x, y)) Set(x, y, true);
    return;
  }
  ForCellsInBox(*this, i_bbox, [&](int x, int y) {
    const bool shaped = kind == kMaskEllipse || kind == kMaskDiamond;
    Set(x, y, shaped ? ShapeContains(kind, i_bbox, x, y) : true);
  });
}

std::vector<TMask> ComputeMasks(const std::vector<TBitmap32>& images, bool sepmasks,
                                int bbmode, RRect bbox, int kind, int tolerance) {
  std::vector<TMask> masks;
  // No images give no masks.
  if (images.empty()) return masks;
  if (sepmasks) {
    masks.resize(images.size());
    for (size_t i = 0; i < images.size(); ++i)
      masks[i].Create(images[i], bbmode, bbox, kind, tolerance);
    return masks;
  }
  masks.resize(1);
  masks[0].Create(images[0], bbmode, bbox, kind, tolerance);
  // The remaining images are folded into the first mask one by one.
  for (size_t i = 1; i < images.size(); ++i) masks[0].Merge(images[i], bbmode, bbox, kind, tolerance);
  return masks;
}

RRect ComputeBoundingBox(const std::vector<TMask>& masks, bool sepmasks) {
  if (masks.empty()) return RRect{};
  if (!sepmasks) return masks[0].i_bbox;
  // Starts inverted at the image's far corner and origin, so each union pulls the box out to the
  // masks' extremes; one mask box 4..10 in a 32-wide image gives 4..10.
  RRect box{masks[0].i_w - 1, masks[0].i_h - 1, 0, 0};
  for (const TMask& m : masks) box = BoxUnion(box, m.i_bbox);
  return box;
}
