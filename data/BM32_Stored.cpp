#include "data/BM32_Stored.h"


namespace {
constexpr int32_t kBitmapVersion = 800;
}

bool BitmapLoadFromStream(TBitmap32& bm, CStream& str) {
  if (str.ReadInteger() != kBitmapVersion) return false;
  bm.Clear();
  int32_t w = str.ReadInteger();
  int32_t h = str.ReadInteger();
  if (static_cast<int64_t>(w) * h <= 0) return true;
  // The pixel Stream is copied straight out of `str`: sprites are most of a game.
  size_t stored = str.ReadByteCount();
  const uint8_t* pixels = str.s_data.data() + str.s_pos;
  str.s_pos += stored;
  // Both negative multiplies to a positive size: the pixels are stored but unusable.
  if (w <= 0 || h <= 0) return false;
  uint64_t need = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4;
  if (stored < need) return false;
  const TColor32* first = reinterpret_cast<const TColor32*>(pixels);  // byte-aligned b, g, r, a
  bm.s_w = w;
  bm.s_h = h;
  bm.s_data.assign(first, first + static_cast<size_t>(w) * h);
  return true;
}

void BitmapSaveToStream(const TBitmap32& bm, CStream& str) {
  str.WriteInteger(kBitmapVersion);
  int32_t w = bm.IsEmpty() ? 0 : bm.s_w, h = bm.IsEmpty() ? 0 : bm.s_h;
  str.WriteInteger(w);
  str.WriteInteger(h);
  if (w * h <= 0) return;
  size_t n = static_cast<size_t>(w) * h * 4;
  str.WriteInteger(static_cast<int32_t>(n));
  str.WriteBytes(bm.s_data.data(), n);
}
