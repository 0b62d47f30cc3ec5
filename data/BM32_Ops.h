#pragma once
// In-place image operations that the sprite and background loaders apply.
#include <vector>

#include "data/BM32_Bitmap.h"

// Pixels whose red, green and blue (and with compareAlpha, alpha) are each within
// tolerance of `from` take the colour of `to`, and with replaceAlpha its alpha.
void ReplaceColor(TBitmap32& bm, TColor32 from, TColor32 to, bool replaceAlpha,
                  bool compareAlpha, int tolerance);
// Makes the colour of the bottom-left pixel transparent (keeping the colour).
void RemoveBackground(TBitmap32& bm, int tolerance);
// Fades the alpha of pixels next to transparent ones, 32 per transparent neighbour.
void SmoothEdges(TBitmap32& bm);
// Gives transparent pixels the colour of an opaque neighbour so that filtering
// at image edges does not bleed a foreign colour.
void FillTransparentColors(TBitmap32& bm);
// Alpha := (red + green + blue) div 3 of the source, over the common area.
void SetAlphaFromBitmap(TBitmap32& bm, const TBitmap32& source);
// Every alpha := 255.
void MakeOpaque(TBitmap32& bm);

// The clean-up every image made from a file or bitmap gets, in this order:
// background removal, edge smoothing, recolouring of transparent pixels.
void CleanUpImage(TBitmap32& bm, bool removeback, bool smooth);
// A horizontal strip cut into imgnumb (at least 1) images of width
// (strip width div imgnumb); columns beyond them are not used.
std::vector<TBitmap32> SplitStrip(const TBitmap32& strip, int imgnumb);
