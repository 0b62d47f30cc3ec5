#pragma once
// The runner's own PNG encoder: 8-bit RGBA, no filtering, one IDAT chunk.
#include <cstdint>
#include <vector>

#include "data/BM32_Bitmap.h"

// The complete PNG file of a bitmap; empty for an empty bitmap (PNG has no 0 x 0 form).
std::vector<uint8_t> EncodePng(const TBitmap32& bm);
