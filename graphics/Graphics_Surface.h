#pragma once
// Drawing surfaces: off-screen images that can be drawn into and drawn from.
// A surface id is the index of its slot; freed slots are reused.
#include <cstddef>  // the bitmap header uses size_t

#include "data/BM32_Bitmap.h"

struct RSurface {
  int tex = -1;  // render-target texture; -1 when none
  int w = 0, h = 0;
  bool used = false;
};

// The new surface's id, or -1 when no texture or depth buffer could be made.
int SurfaceCreate(int w, int h);
void SurfaceFree(int id);
// Frees every surface (the screen becomes the target again); the slots stay.
void SurfaceFreeAll();
bool SurfaceExists(int id);
// Null when the surface does not exist.
const RSurface* SurfaceGet(int id);
// Drawing goes into the surface, in its own pixel coordinates, until the
// target is reset; each surface has its own depth buffer.
bool SurfaceSetTarget(int id);
bool SurfaceResetTarget();
// -1: the screen.
int SurfaceCurrentTarget();
// The rectangle clipped to the surface; false (out empty) when nothing is left.
bool SurfaceToBitmap(int id, int x, int y, int w, int h, TBitmap32& out);
// Plain copy of a rectangle of one surface into another, clipped to both.
void SurfaceCopyPart(int destination, int x, int y, int source, int xs, int ys, int ws, int hs);
