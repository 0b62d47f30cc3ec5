#include "graphics/Sprite_Class.h"

#include <algorithm>

#include "graphics/BM32_Stored.h"
#include "graphics/Sprite_MaskStored.h"

namespace {
constexpr int32_t kSpriteVersion = 800;
constexpr size_t kMinBitmapRecord = 12;  // version, width, height
constexpr size_t kMinMaskRecord = 4;     // a version alone when it is wrong
}  // namespace

void CSprite::ComputeBoundingBox() {
  if (i_numb <= 0 || i_mask.empty()) {
    i_bbox = RRect{};
    return;
  }
  if (!i_sepmasks) {
    i_bbox = i_mask[0].i_bbox;
    return;
  }
  RRect box{Width() - 1, Height() - 1, 0, 0};
  for (const TMask& m : i_mask) {
    box.left = std::min(box.left, m.i_bbox.left);
    box.top = std::min(box.top, m.i_bbox.top);
    box.right = std::max(box.right, m.i_bbox.right);
    box.bottom = std::max(box.bottom, m.i_bbox.bottom);
  }
  i_bbox = box;
}

bool CSprite::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != kSpriteVersion) return false;
  i_xorig = str.ReadInteger();
  i_yorig = str.ReadInteger();
  i_numb = str.ReadCount(kMinBitmapRecord);
  i_bitmap.resize(i_numb);
  for (TBitmap32& bm : i_bitmap) BitmapLoadFromStream(bm, str);
  i_tex.assign(i_numb, -1);
  i_sepmasks = str.ReadBoolean();
  if (i_numb > 0) {
    int masks = i_sepmasks ? i_numb : 1;
    if (static_cast<uint64_t>(masks) * kMinMaskRecord > str.Remaining())
      throw EStreamRead("mask records beyond the end of the stream");
    i_mask.resize(masks);
    for (TMask& m : i_mask) MaskLoadFromStream(m, str);
  }
  ComputeBoundingBox();
  return true;
}

void CSprite::SaveToStream(CStream& str) const {
  str.WriteInteger(kSpriteVersion);
  str.WriteInteger(i_xorig);
  str.WriteInteger(i_yorig);
  int numb = static_cast<int>(i_bitmap.size());
  str.WriteInteger(numb);
  for (const TBitmap32& bm : i_bitmap) BitmapSaveToStream(bm, str);
  str.WriteBoolean(i_sepmasks);
  if (numb == 0) return;
  // Exactly the masks the reader expects, whatever the caller filled in.
  int masks = i_sepmasks ? numb : 1;
  TMask blank;
  for (int k = 0; k < masks; ++k) MaskSaveToStream(k < static_cast<int>(i_mask.size()) ? i_mask[k] : blank, str);
}
