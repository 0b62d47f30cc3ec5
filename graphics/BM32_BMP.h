#pragma once
// Windows bitmap files (BMP) to and from TBitmap32: what bitmaps inside streams hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/BM32_Bitmap.h"

// A complete 32-bit BMP file with an alpha channel, rows bottom-up.
std::vector<uint8_t> BitmapToBMP(const TBitmap32& bm);
// Decodes uncompressed 1/4/8-bit paletted, 16/24/32-bit and bitfield BMP files, rows
// either way up. False (and bm untouched) for anything else or for damaged data.
bool BitmapFromBMP(const uint8_t* data, size_t size, TBitmap32& bm);
// Width x height that BitmapFromBMP would allocate (0 when it would fail), so callers can
// refuse pictures that are too large before decoding them.
uint64_t BitmapBMPPixelCount(const uint8_t* data, size_t size);
