/*
 * Reads and writes the stored record of a collision mask. The record holds a version Integer, the
 * width and height, and the box as left, right, bottom, top, then one little-endian four-byte
 * Integer per cell in rows from the top. The loader transposes those rows into TMask's
 * column-first memory and counts any positive value as set, while the saver writes 1 or 0 for each
 * cell.
 */
#include "graphics/Sprite_MaskStored.h"

namespace {
constexpr int32_t kMaskVersion = 800;
}

bool MaskLoadFromStream(TMask& mask, CStream& str) {
  // The mask is emptied first, so a wrong version or a zero size leaves an empty mask.
  mask.Create(0, 0);
  if (str.ReadInteger() != kMaskVersion) return false;
  int32_t w = str.ReadInteger();
  int32_t h = str.ReadInteger();
  RRect box;
  box.left = str.ReadInteger();
  box.right = str.ReadInteger();
  box.bottom = str.ReadInteger();
  box.top = str.ReadInteger();
  if (w > 0 && h > 0) {
    uint64_t cells = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    // This is checked before any allocation: a 100x100 mask needs 40000 bytes left in the stream,
    // or the read throws instead.
    if (cells * 4 > str.Remaining()) throw EStreamRead("mask larger than its stream");
    mask.Create(w, h);
    // Rows from the top, each cell a full Integer; memory is column first.
    const uint8_t* p = str.s_data.data() + str.s_pos;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x, p += 4) {
        int32_t v = static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
        // Row-order cell (x, y) lands at x * h + y; zero and negative Integers read as clear.
        mask.i_mask[static_cast<size_t>(x) * h + y] = v > 0;
      }
    // The cells were read straight from the stream's buffer, so the position is advanced past all
    // of them by hand.
    str.s_pos += cells * 4;
  }
  mask.i_bbox = box;
  return true;
}

void MaskSaveToStream(const TMask& mask, CStream& str) {
  str.WriteInteger(kMaskVersion);
  str.WriteInteger(mask.i_w);
  str.WriteInteger(mask.i_h);
  str.WriteInteger(mask.i_bbox.left);
  str.WriteInteger(mask.i_bbox.right);
  str.WriteInteger(mask.i_bbox.bottom);
  str.WriteInteger(mask.i_bbox.top);
  // One row buffer is reused for every row, and each row is written as w four-byte Integers.
  std::vector<int32_t> row(mask.i_w > 0 ? mask.i_w : 0);
  for (int y = 0; y < mask.i_h; ++y) {
    for (int x = 0; x < mask.i_w; ++x) row[x] = mask.Get(x, y) ? 1 : 0;
    str.WriteBytes(row.data(), row.size() * 4);
  }
}
