#pragma once
// A background: one image used for room backgrounds, tiles and drawing.
#include "data/Data_Stream.h"
#include "graphics/BM32_Bitmap.h"

class CBackground {
 public:
  TBitmap32 i_bitmap;
  int i_tex = -1;

  void Clear() { *this = CBackground(); }
  int GetWidth() const { return i_bitmap.IsEmpty() ? 0 : i_bitmap.s_w; }
  int GetHeight() const { return i_bitmap.IsEmpty() ? 0 : i_bitmap.s_h; }
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};
