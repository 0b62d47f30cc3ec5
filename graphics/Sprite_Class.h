#pragma once
// A sprite: equally sized images with one origin and their collision masks.
#include <vector>

#include "data/Data_Stream.h"
#include "graphics/BM32_Bitmap.h"
#include "graphics/Sprite_Mask.h"

class CSprite {
 public:
  int i_numb = 0;  // number of images
  std::vector<TBitmap32> i_bitmap;
  int i_xorig = 0, i_yorig = 0;
  RRect i_bbox;  // union of the masks' boxes, in image pixels
  std::vector<TMask> i_mask;  // one per image with i_sepmasks, else one; none without images
  bool i_sepmasks = false;
  std::vector<int> i_tex;  // texture per image, -1 none

  void Clear() { *this = CSprite(); }
  int Width() const { return i_bitmap.empty() ? 0 : i_bitmap[0].s_w; }
  int Height() const { return i_bitmap.empty() ? 0 : i_bitmap[0].s_h; }
  void ComputeBoundingBox();
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};
