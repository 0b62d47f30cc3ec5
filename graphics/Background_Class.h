#pragma once
// A background: one image used for room backgrounds, tiles and drawing.
//
// As with sprites, Clear and Destroy free the texture and the destructor does
// not; Assign gives the copy a texture of its own.
#include <filesystem>
#include <optional>

#include "data/Data_Stream.h"
#include "data/BM32_Bitmap.h"

class CBackground {
 public:
  TBitmap32 i_bitmap;
  int i_tex = -1;

  void Create() { Clear(); }
  void Clear();
  void Destroy() { Clear(); }
  void Assign(const CBackground& back);
  int GetWidth() const { return i_bitmap.IsEmpty() ? 0 : i_bitmap.s_w; }
  int GetHeight() const { return i_bitmap.IsEmpty() ? 0 : i_bitmap.s_h; }
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;

  // Clears first; false (background empty) when the file cannot be decoded.
  bool LoadFromFile(const std::filesystem::path& fname, bool removeback, bool smooth);
  // A ".qlbck" background file; false (background unchanged) when unreadable.
  bool LoadFromBackgroundFile(const std::filesystem::path& fname);
  void CreateFromBitmap(const TBitmap32& bbb, bool removeback, bool smooth);
  // A w x h picture of the opaque script colour col.
  void CreateColor(int w, int h, int col);
  // The opaque picture of gradient kind from col1 to col2 (Background_Gradient.h).
  void CreateGradient(int w, int h, int col1, int col2, int kind);
  void SetAlphaFromBackground(const CBackground& back);

  void InitTexture();
  void FreeTexture();
  int GetTexture() const { return i_tex; }
  std::optional<TBitmap32> GetBitmap() const;
  std::optional<TBitmap32> GetWindowsBitmap() const { return GetBitmap(); }

  // As the sprite's drawing with origin (0, 0); angles in degrees.
  void DrawSimple(double x, double y) const;
  void Draw(double x, double y, double xscale, double yscale, double angle, int color, double alpha) const;
  void DrawStretched(double x, double y, double w, double h, int color, double alpha) const;
  void DrawPart(double xo, double yo, double w, double h, double x, double y, double xscale, double yscale,
                int color, double alpha) const;
  void DrawGeneral(double xo, double yo, double w, double h, double x, double y, double xscale, double yscale,
                   double angle, int c1, int c2, int c3, int c4, double alpha) const;
  void DrawTiled(double x, double y, double xscale, double yscale, bool htiled, bool vtiled, double xr, double yr,
                 double wr, double hr, int color, double alpha) const;
};
