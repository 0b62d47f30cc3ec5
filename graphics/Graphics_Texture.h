#pragma once
// The texture table, and textured rectangles drawn from it. Every sprite
// image, background, font and drawing surface is one texture here.
#include <cstdint>

#include <cstddef>  // the bitmap header uses size_t

#include "data/BM32_Bitmap.h"

struct RTexture {
  unsigned tex = 0;  // GL texture name
  int w = 0, h = 0;    // the image
  int wt = 0, ht = 0;  // the texture holding it, powers of two
  bool used = false;
  bool renderTarget = false;
};

// The smallest power of two holding n (1 for n of 1 or less).
int TextureSizeFor(int n);

int CreateTexture(int w, int h, bool renderTarget);
// pixels: w x h values, bytes B, G, R, A, rows from the top.
bool FillTexture(int id, const TColor32* pixels);
int TextureFromBitmap(const TBitmap32* bitmap);
int TextureFromAlpha(int w, int h, const uint8_t* alpha);
void FreeTexture(int id);
bool TextureExists(int id);
const RTexture* TextureGet(int id);
int TextureCount();
double TextureWidthFraction(int id);
double TextureHeightFraction(int id);
void TexturePreload(int id);
void TextureSetPriority(int id, int priority);
// GL name of the texture, 0 when the id does not exist.
unsigned TextureName(int id);
// Empties the table, releasing every texture.
void ClearTextures();
// Empties the table without touching GL (its context is gone).
void ForgetTextures();

// Angles in radians; colours are script colours, alpha reals.
void DrawTexture(int id, double x, double y);
void DrawTextureExt(int id, double xorig, double yorig, double x, double y, double xscale, double yscale,
                    double angle, int colour, double alpha);
void DrawTexturePart(int id, double left, double top, double width, double height, double x, double y,
                     double xscale, double yscale, double angle, int colour, double alpha);
void DrawTextureGeneral(int id, double left, double top, double width, double height, double x, double y,
                        double xscale, double yscale, double angle, int c1, int c2, int c3, int c4,
                        double alpha);
void DrawTextureTiled(int id, bool htiled, bool vtiled, double xorig, double yorig, double x, double y,
                      double xscale, double yscale, double regionX, double regionY, double regionW,
                      double regionH, int colour, double alpha);
