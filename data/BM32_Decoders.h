#pragma once
// The individual image decoders behind ImageFromBytes. Each returns false and
// leaves `out` unchanged when it cannot decode the bytes; pixels are straight
// (not premultiplied) alpha.
#include <cstddef>
#include <cstdint>

#include "data/BM32_Bitmap.h"

bool DecodePngBytes(const uint8_t* data, size_t size, TBitmap32& out);
bool DecodeJpegBytes(const uint8_t* data, size_t size, TBitmap32& out);
bool DecodeTiffBytes(const uint8_t* data, size_t size, TBitmap32& out);
// Targa, Photoshop, PNM and the other formats of stb_image.
bool DecodeStbBytes(const uint8_t* data, size_t size, TBitmap32& out);
