#pragma once
// Saving the screen and surfaces to files.
#include <cstddef>  // the bitmap header uses size_t
#include <string>

#include "data/BM32_Bitmap.h"

// Writes a picture under the game's file name: PNG when the name ends in
// ".png" (any case), else a 32-bit BMP. The screen has no alpha of its own,
// so opaque makes every alpha byte 255. Failures leave no file and are not
// reported.
void SavePicture(const std::u16string& fname, TBitmap32 picture, bool opaque);
// A rectangle of the draw area saved with SavePicture; nothing when the
// rectangle holds no pixel.
void ScreenSavePart(const std::u16string& fname, int x, int y, int w, int h);
// The F9 key: the draw area to "screenshot" + n + ".png" in the current
// folder, n the smallest number from 100 up whose file does not exist yet.
// Returns the name written, or an empty string.
std::u16string ScreenshotSave();
