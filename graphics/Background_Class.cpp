/*
 * Holds one image as a TBitmap32 plus the texture made from it, and draws that texture. Every
 * loader and creator clears first, which frees the old texture, then fills i_bitmap and calls
 * InitTexture, so the texture always matches the current bitmap. The stream record is a version
 * Integer followed by a bitmap record. All drawing passes i_tex with origin (0, 0) and converts
 * angles from degrees to radians.
 */
#include "graphics/Background_Class.h"

#include <cmath>

#include "data/BM32_Image.h"
#include "data/BM32_Ops.h"
#include "data/BM32_Stored.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Sprite_File.h"

namespace {
constexpr int32_t kBackgroundVersion = 710;

double Radians(double degrees) { return degrees * M_PI / 180.0; }
}  // namespace

void CBackground::Clear() {
  // FreeTexture must run before the reset below, because assigning a fresh object overwrites i_tex
  // with -1 without releasing the texture.
  FreeTexture();
  *this = CBackground();
}

void CBackground::Assign(const CBackground& back) {
  // Without this guard, Clear would empty the source before it is copied.
  if (&back == this) return;
  Clear();
  i_bitmap = back.i_bitmap;
  // The copy gets a texture of its own rather than sharing the source's handle.
  InitTexture();
}

bool CBackground::LoadFromStream(CStream& str) {
  Clear();
  // A wrong version leaves the background cleared. Loading from a stream makes no texture, so
  // i_tex stays -1 until InitTexture is called.
  if (str.ReadInteger() != kBackgroundVersion) return false;
  BitmapLoadFromStream(i_bitmap, str);  // a bad bitmap record leaves the image empty
  return true;
}

void CBackground::SaveToStream(CStream& str) const {
  str.WriteInteger(kBackgroundVersion);
  BitmapSaveToStream(i_bitmap, str);
}

bool CBackground::LoadFromFile(const std::filesystem::path& fname, bool removeback, bool smooth) {
  Clear();
  // Clear has already run, so a failed decode leaves the background empty.
  if (!i_bitmap.LoadFromImageFile(fname)) return false;
  CleanUpImage(i_bitmap, removeback, smooth);
  InitTexture();
  return true;
}

bool CBackground::LoadFromBackgroundFile(const std::filesystem::path& fname) {
  RBackgroundFile file;
  // The file is read before Clear, so a failure leaves the current picture and texture as they
  // were.
  if (!LoadBackgroundFile(fname, file)) return false;
  Clear();
  i_bitmap = std::move(file.image);
  InitTexture();
  return true;
}

void CBackground::CreateFromBitmap(const TBitmap32& bbb, bool removeback, bool smooth) {
  Clear();
  i_bitmap = bbb;
  OpaqueWhenNoAlpha(i_bitmap);
  CleanUpImage(i_bitmap, removeback, smooth);
  InitTexture();
}

void CBackground::CreateColor(int w, int h, int col) {
  Clear();
  // Sizes come from scripts: no picture beyond what any decoder would make.
  if (static_cast<int64_t>(w) * h > kMaxImagePixels) return;
  // The product above is computed in int64_t, so a request such as 100000 x 100000 = 10^10 is
  // compared without int overflow. A refused size leaves the background cleared and without a
  // texture.
  i_bitmap.Resize(w, h, ColorFromScript(col));
  InitTexture();
}

void CBackground::SetAlphaFromBackground(const CBackground& back) {
  TBitmap32 source = back.i_bitmap;  // back may be this background
  SetAlphaFromBitmap(i_bitmap, source);
  InitTexture();
}

void CBackground::InitTexture() {
  // The old texture is freed first, so repeated calls never hold more than one.
  FreeTexture();
  i_tex = TextureFromBitmap(&i_bitmap);
  TexturePreload(i_tex);
}

void CBackground::FreeTexture() {
  // -1 marks "no texture", so freeing twice does nothing the second time.
  if (i_tex != -1) ::FreeTexture(i_tex);
  i_tex = -1;
}

std::optional<TBitmap32> CBackground::GetBitmap() const {
  // An empty picture yields nullopt; otherwise the caller gets a copy of the bitmap.
  if (i_bitmap.IsEmpty()) return std::nullopt;
  return i_bitmap;
}

void CBackground::DrawSimple(double x, double y) const { DrawTexture(i_tex, x, y); }

void CBackground::Draw(double x, double y, double xscale, double yscale, double angle, int color,
                       double alpha) const {
  DrawTextureExt(i_tex, 0, 0, x, y, xscale, yscale, Radians(angle), color, alpha);
}

void CBackground::DrawStretched(double x, double y, double w, double h, int color, double alpha) const {
  // The negated test also rejects NaN sizes, and the empty check keeps the divisions below off a
  // zero width. For example, a 64 x 32 picture stretched to 128 x 32 gets scales 2 and 1.
  if (!(w > 0 && h > 0) || i_bitmap.IsEmpty()) return;
  DrawTextureExt(i_tex, 0, 0, x, y, w / GetWidth(), h / GetHeight(), 0, color, alpha);
}

void CBackground::DrawPart(double xo, double yo, double w, double h, double x, double y, double xscale,
                           double yscale, int color, double alpha) const {
  // The source region (xo, yo, w, h) is in picture pixels; there is no rotation.
  DrawTexturePart(i_tex, xo, yo, w, h, x, y, xscale, yscale, 0, color, alpha);
}

void CBackground::DrawGeneral(double xo, double yo, double w, double h, double x, double y, double xscale,
                              double yscale, double angle, int c1, int c2, int c3, int c4, double alpha) const {
  DrawTextureGeneral(i_tex, xo, yo, w, h, x, y, xscale, yscale, Radians(angle), c1, c2, c3, c4, alpha);
}

void CBackground::DrawTiled(double x, double y, double xscale, double yscale, bool htiled, bool vtiled, double xr,
                            double yr, double wr, double hr, int color, double alpha) const {
  // The tiling flags come before the origin here, unlike the background's own parameter order.
  DrawTextureTiled(i_tex, htiled, vtiled, 0, 0, x, y, xscale, yscale, xr, yr, wr, hr, color, alpha);
}
