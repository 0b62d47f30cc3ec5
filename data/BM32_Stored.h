#pragma once
// The stored record of a TBitmap32 inside sprites and backgrounds.
#include "data/Data_Stream.h"
#include "data/BM32_Bitmap.h"

// False, with the bitmap left as it was, when the record's version is wrong. A pixel
// stream shorter than the size needs leaves the bitmap empty and also gives false.
// Read errors of `str` itself propagate.
bool BitmapLoadFromStream(TBitmap32& bm, CStream& str);
void BitmapSaveToStream(const TBitmap32& bm, CStream& str);
