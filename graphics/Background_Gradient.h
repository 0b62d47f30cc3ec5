#pragma once
// Backgrounds made from two colours: the picture of each gradient kind.
#include <cstdint>

#include "data/BM32_Bitmap.h"

// Whether a gradient or colour picture of w x h (sides below 1 count as 1)
// stays within what any picture of the runner may hold.
bool GradientSizeAllowed(int w, int h);

// The opaque max(w, 1) x max(h, 1) picture of gradient `kind` from script
// colour col1 to col2: 0 left to right, 1 top to bottom, 2 rectangles and
// 3 ellipses from the border inwards, 4 both sides and 5 top and bottom
// towards the middle, 6 and 7 outwards from either diagonal, 8 to 11 quarter
// circles around the top-left, top-right, bottom-left and bottom-right
// corners; any other kind is col1 alone. Lines leave out their end point.
// Empty when the size is not allowed.
TBitmap32 GradientBitmap(int w, int h, int col1, int col2, int kind);
