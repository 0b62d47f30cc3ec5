#pragma once
// A collision mask: one boolean per image pixel plus the box of its set cells.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/BM32_Rect.h"

class TBitmap32;

// Mask kinds and bounding-box modes of sprites.
enum : int { kMaskPrecise = 0, kMaskRectangle = 1, kMaskEllipse = 2, kMaskDiamond = 3 };
enum : int { kBoxAutomatic = 0, kBoxFullImage = 1, kBoxManual = 2 };

struct TMask {
  int i_w = 0;
  int i_h = 0;
  std::vector<uint8_t> i_mask;  // column first: cell [x][y] at x * i_h + y
  RRect i_bbox;

  void Create(int w, int h) {
    i_w = w > 0 ? w : 0;
    i_h = h > 0 ? h : 0;
    i_mask.assign(static_cast<size_t>(i_w) * i_h, 0);
    i_bbox = RRect{};
  }
  bool Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= i_w || y >= i_h) return false;
    return i_mask[static_cast<size_t>(x) * i_h + y] != 0;
  }
  void Set(int x, int y, bool v) {
    if (x < 0 || y < 0 || x >= i_w || y >= i_h) return;
    i_mask[static_cast<size_t>(x) * i_h + y] = v ? 1 : 0;
  }

  // Mask of one image: box from bbmode (automatic, full image, manual bbox),
  // cells from kind (precise alpha above tolerance, rectangle, ellipse, diamond).
  void Create(const TBitmap32& bm, int bbmode, RRect bbox, int kind, int tolerance);
  // Widens this mask by another image, as a shared mask of several images.
  void Merge(const TBitmap32& bm, int bbmode, RRect bbox, int kind, int tolerance);
};

// The masks of a sprite's images: one per image when sepmasks, else one shared
// mask over all of them; none without images.
std::vector<TMask> ComputeMasks(const std::vector<TBitmap32>& images, bool sepmasks,
                                int bbmode, RRect bbox, int kind, int tolerance);
// The sprite's bounding box from its masks: a shared mask gives its own box,
// separate masks the union of theirs within the image; no masks give (0, 0, 0, 0).
RRect ComputeBoundingBox(const std::vector<TMask>& masks, bool sepmasks);
