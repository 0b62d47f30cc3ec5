#pragma once
// A sprite: equally sized images with one origin, their textures and their
// collision masks.
//
// Copies made with the copy constructor share texture ids with the original;
// Assign makes an independent copy with textures of its own. Textures are
// freed by Clear and Destroy, not by the destructor, so that a table dropped
// after the device is gone never touches it.
#include <filesystem>
#include <optional>
#include <vector>

#include "data/Data_Stream.h"
#include "data/BM32_Bitmap.h"
#include "world/Sprite_Mask.h"
#include "world/World_Hooks.h"

class CSprite : public CSpriteShape {
 public:
  std::vector<TBitmap32> i_bitmap;
  std::vector<int> i_tex;  // texture per image, -1 none

  void Create() { Clear(); }
  // Frees images, textures and masks; origin 0, box (0, 0, 0, 0).
  void Clear();
  void Destroy() { Clear(); }
  // Deep copy with textures of its own.
  void Assign(const CSprite& spr);

  // Size of image 0, or 1 x 1 without images.
  int GetWidth() const;
  int GetHeight() const;

  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;

  // Image files (a ".gif" reads every frame, anything else is a strip of
  // imgnumb images); origin (xo, yo), one shared precise mask.
  bool LoadFromFile(const std::filesystem::path& fname, int imgnumb, bool removeback, bool smooth, int xo,
                    int yo);
  // Clears first; false (sprite empty) when the file cannot be read or cut.
  bool LoadStripFromFile(const std::filesystem::path& fname, int imgnumb, bool removeback, bool smooth);
  // False, with the sprite unchanged, when the file is no readable GIF.
  bool LoadGifFromFile(const std::filesystem::path& fname, bool removeback, bool smooth);
  // A ".qlspr" sprite file; false (sprite unchanged) when it cannot be read.
  bool LoadFromSpriteFile(const std::filesystem::path& fname);

  // One image from a bitmap. removeback: 1 removes the background (the usual
  // clean-up), 0 keeps the picture, 2 keeps its alpha bytes untested, -1 makes
  // it opaque; smoothing applies in every case.
  void CreateFromBitmap(const TBitmap32& bbb, int removeback, bool smooth, int xo, int yo);
  // Appends an image stretched to the sprite's size; masks become precise.
  void AddFromBitmap(const TBitmap32& bbb, bool removeback, bool smooth);
  void AddFromSprite(const CSprite& spr);
  void SetAlphaFromSprite(const CSprite& spr);

  void ComputeMask(bool sepmasks, int bbmode, RRect bbox, int kind, int tolerance);
  void ComputeBoundingBox();
  void FreeMask();

  void InitTexture();
  void FreeTexture();
  // Texture of image ind (wrapped); -1 without images.
  int GetTexture(int ind) const;
  // Copy of image ind (not wrapped); none outside 0 .. count - 1.
  std::optional<TBitmap32> GetBitmap(int ind) const;
  // The platform's bitmap is our own 32-bit bitmap.
  std::optional<TBitmap32> GetWindowsBitmap(int ind) const { return GetBitmap(ind); }
  // Alpha box of image ind; (0, 0, 0, 0) outside 0 .. count - 1.
  RRect GetBoundingBoxImg(int ind) const;

  // Drawing; colours are script colours, alpha 0..1, angles in degrees.
  void DrawSimple(int ind, double x, double y) const;
  void Draw(int ind, double x, double y, double xscale, double yscale, double angle, int color,
            double alpha) const;
  void DrawStretched(int ind, double x, double y, double w, double h, int color, double alpha) const;
  void DrawPart(int ind, double xo, double yo, double w, double h, double x, double y, double xscale,
                double yscale, int color, double alpha) const;
  void DrawGeneral(int ind, double xo, double yo, double w, double h, double x, double y, double xscale,
                   double yscale, double angle, int c1, int c2, int c3, int c4, double alpha) const;
  void DrawTiled(int ind, double x, double y, double xscale, double yscale, bool htiled, bool vtiled, double xr,
                 double yr, double wr, double hr, int color, double alpha) const;

  // Pixel part of the collision tests; positions rounded, angles in degrees.
  bool CheckCollision(int img1, RRect bb1, int x1, int y1, double scale1x, double scale1y, double angle1,
                      const CSprite* spr, int img2, RRect bb2, int x2, int y2, double scale2x, double scale2y,
                      double angle2) const;
  bool CheckCollisionPoint(int img1, RRect bb1, int x1, int y1, double scalex, double scaley, double angle, int x,
                           int y) const;
  bool CheckCollisionRectangle(int img1, RRect bb1, int x1, int y1, double scalex, double scaley, double angle,
                               RRect rr) const;
  bool CheckCollisionEllipse(int img1, RRect bb1, int x1, int y1, double scalex, double scaley, double angle,
                             RRect rr) const;
  bool CheckCollisionLine(int img1, RRect bb1, int x1, int y1, double scalex, double scaley, double angle, int xl,
                          int yl, int xr, int yr) const;

 private:
  // Appends image copies at the sprite's size, then rebuilds textures and masks.
  void AppendImages(std::vector<TBitmap32> images);
  const TMask* MaskOf(int ind) const;
};
