#pragma once
// Windows bitmap files: the reader for image files and stored bitmaps, and the writer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/BM32_Bitmap.h"

// Decodes a BMP file (with its file header): 1, 2, 4, 8, 16, 24 and 32 bits per
// pixel, palettes, bit-field masks, RLE4 and RLE8, bottom-up and top-down rows.
// The fourth byte of 32-bit pixels is alpha, except that a plain 32-bit file
// whose fourth bytes are all 0 is opaque; pixels of other depths are opaque,
// except those that an RLE picture skips, which are transparent black. A file
// of width or height 0 gives an empty bitmap. False (out unchanged) for
// anything malformed or truncated.
bool BitmapFromBmpBytes(const uint8_t* data, size_t size, TBitmap32& out);

// The number of pixels BitmapFromBmpBytes would allocate for these bytes; 0 when
// it would refuse them early. Lets callers budget before decoding.
uint64_t BitmapBmpPixelCount(const uint8_t* data, size_t size);

// A 32-bit bottom-up BMP file with an explicit alpha mask, so that every byte of
// every pixel comes back unchanged (an empty bitmap gives a 0 x 0 file).
std::vector<uint8_t> BitmapToBmpBytes(const TBitmap32& bm);

// The names the stream primitives call.
inline std::vector<uint8_t> BitmapToBMP(const TBitmap32& bm) { return BitmapToBmpBytes(bm); }
inline bool BitmapFromBMP(const uint8_t* data, size_t size, TBitmap32& bm) {
  return BitmapFromBmpBytes(data, size, bm);
}
inline uint64_t BitmapBMPPixelCount(const uint8_t* data, size_t size) {
  return BitmapBmpPixelCount(data, size);
}
