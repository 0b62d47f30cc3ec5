#pragma once
// Windows bitmap files: the reader for image files and stored bitmaps, and the writer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/BM32_Bitmap.h"

// Decodes a BMP file (with its file header): 1, 2, 4, 8, 16, 24 and 32 bits per
// pixel, palettes, bit-field masks, RLE4 and RLE8, bottom-up and top-down rows.
// 32-bit pixels keep their fourth byte as alpha (callers apply OpaqueWhenNoAlpha
// where an all-zero alpha means none); pixels of other depths are opaque, except
// those that an RLE picture skips, which are transparent black. False (out
// unchanged) for anything malformed or truncated.
bool BitmapFromBmpBytes(const uint8_t* data, size_t size, TBitmap32& out);

// Width x height that BitmapFromBmpBytes would allocate (0 when it would fail at
// the header), so callers can charge or refuse a picture before decoding it.
uint64_t BitmapBmpPixelCount(const uint8_t* data, size_t size);

// A 32-bit bottom-up BMP file with an explicit alpha mask, so that every byte of
// every pixel comes back unchanged; empty for an empty bitmap.
std::vector<uint8_t> BitmapToBmpBytes(const TBitmap32& bm);
