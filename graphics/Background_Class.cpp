#include "graphics/Background_Class.h"

#include "graphics/BM32_Stored.h"

namespace {
constexpr int32_t kBackgroundVersion = 710;
}

bool CBackground::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != kBackgroundVersion) return false;
  BitmapLoadFromStream(i_bitmap, str);  // a bad bitmap record leaves the image empty
  return true;
}

void CBackground::SaveToStream(CStream& str) const {
  str.WriteInteger(kBackgroundVersion);
  BitmapSaveToStream(i_bitmap, str);
}
