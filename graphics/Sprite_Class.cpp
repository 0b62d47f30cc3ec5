/*
 * Implements the sprite: it loads images from a stream, image files, GIF frames, sprite files or
 * bitmaps, builds one texture per image and the collision masks, and draws and tests collisions
 * through them. The file, sprite-file and bitmap loaders end with textures built and masks
 * recomputed, while LoadFromStream leaves every texture slot at -1 for a later InitTexture.
 * Drawing goes through GetTexture, which wraps the image index, and turns degree angles into
 * radians. Collision tests fetch a mask through MaskOf and pass the position, the sprite's origin,
 * the scale and the angle to the shared collision functions.
 */
#include "graphics/Sprite_Class.h"

#include <algorithm>
#include <cmath>

#include "data/BM32_Image.h"
#include "data/BM32_Ops.h"
#include "data/BM32_Stored.h"
#include "graphics/Graphics_Texture.h"
#include "world/Sprite_Collision.h"
#include "graphics/Sprite_File.h"
#include "graphics/Sprite_MaskStored.h"

namespace {
// Written first by SaveToStream and required by LoadFromStream; any other value fails the load
// before the origin is read.
constexpr int32_t kSpriteVersion = 800;
// Passed to ReadCount as the smallest size of one image record, so an image count is checked
// against the bytes that follow it.
constexpr size_t kMinBitmapRecord = 12;  // version, width, height
// Lower bound per mask record, used to test that the mask count fits in the remaining stream
// before the mask vector is resized.
constexpr size_t kMinMaskRecord = 4;     // a version alone when it is wrong

// Scripts give angles in degrees; Draw and DrawGeneral convert them here for the texture calls.
double Radians(double degrees) { return degrees * M_PI / 180.0; }

// The extension alone picks the GIF path, lowered first so "WALK.GIF" matches as ".gif".
bool HasGifExtension(const std::filesystem::path& fname) {
  std::string ext = fname.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".gif";
}
}  // namespace

// Textures go first because assigning a default sprite overwrites the ids in i_tex without freeing
// them.
void CSprite::Clear() {
  FreeTexture();
  *this = CSprite();
}

// The self check matters because Clear would empty the source before it is copied; the new
// textures keep the copy from sharing ids with spr.
void CSprite::Assign(const CSprite& spr) {
  if (&spr == this) return;
  Clear();
  i_numb = spr.i_numb;
  i_bitmap = spr.i_bitmap;
  i_xorig = spr.i_xorig;
  i_yorig = spr.i_yorig;
  i_bbox = spr.i_bbox;
  i_sepmasks = spr.i_sepmasks;
  i_mask = spr.i_mask;
  InitTexture();
}

// Image 0 stands for all images, which share one size.
int CSprite::GetWidth() const { return i_bitmap.empty() ? 1 : i_bitmap[0].s_w; }
int CSprite::GetHeight() const { return i_bitmap.empty() ? 1 : i_bitmap[0].s_h; }

void CSprite::ComputeBoundingBox() { i_bbox = ::ComputeBoundingBox(i_mask, i_sepmasks); }

void CSprite::FreeMask() { i_mask.clear(); }

void CSprite::ComputeMask(bool sepmasks, int bbmode, RRect bbox, int kind, int tolerance) {
  i_sepmasks = sepmasks;
  i_mask = ComputeMasks(i_bitmap, sepmasks, bbmode, bbox, kind, tolerance);
  ComputeBoundingBox();
}

// Cleared first, so a wrong version leaves an empty sprite and returns false.
bool CSprite::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != kSpriteVersion) return false;
  i_xorig = str.ReadInteger();
  i_yorig = str.ReadInteger();
  i_numb = str.ReadCount(kMinBitmapRecord);
  i_bitmap.resize(i_numb);
  for (TBitmap32& bm : i_bitmap) BitmapLoadFromStream(bm, str);
  // Slots only; textures are created later by InitTexture.
  i_tex.assign(i_numb, -1);
  i_sepmasks = str.ReadBoolean();
  if (i_numb > 0) {
    // Separate masks give one record per image, otherwise one shared record: 5 images without
    // separate masks read 1 mask.
    int masks = i_sepmasks ? i_numb : 1;
    // The product is taken in 64 bits so a huge count cannot wrap; 3 masks need at least 12
    // remaining bytes.
    if (static_cast<uint64_t>(masks) * kMinMaskRecord > str.Remaining())
      throw EStreamRead("mask records beyond the end of the stream");
    i_mask.resize(masks);
    for (TMask& m : i_mask) MaskLoadFromStream(m, str);
  }
  ComputeBoundingBox();
  return true;
}

void CSprite::SaveToStream(CStream& str) const {
  str.WriteInteger(kSpriteVersion);
  str.WriteInteger(i_xorig);
  str.WriteInteger(i_yorig);
  // The count comes from i_bitmap itself, not i_numb, so the saved count always matches the image
  // records written.
  int numb = static_cast<int>(i_bitmap.size());
  str.WriteInteger(numb);
  for (const TBitmap32& bm : i_bitmap) BitmapSaveToStream(bm, str);
  str.WriteBoolean(i_sepmasks);
  // No images means no mask records, as LoadFromStream reads none when the count is 0.
  if (numb == 0) return;
  // Exactly the masks the reader expects, whatever the caller filled in.
  int masks = i_sepmasks ? numb : 1;
  TMask blank;
  // Masks the sprite lacks are written as blank masks, so 3 images with separate masks but 1
  // stored mask still write 3 records.
  for (int k = 0; k < masks; ++k) MaskSaveToStream(k < static_cast<int>(i_mask.size()) ? i_mask[k] : blank, str);
}

// Loading -------------------------------------------------------------------

bool CSprite::LoadFromFile(const std::filesystem::path& fname, int imgnumb, bool removeback, bool smooth, int xo,
                           int yo) {
  std::error_code ec;
  // The error_code overload turns a missing or unreadable path into false instead of an exception.
  if (!std::filesystem::is_regular_file(fname, ec)) return false;
  bool ok = HasGifExtension(fname) ? LoadGifFromFile(fname, removeback, smooth)
                                   : LoadStripFromFile(fname, imgnumb, removeback, smooth);
  // The origin, textures and masks are set only after a successful load.
  if (!ok) return false;
  i_xorig = xo;
  i_yorig = yo;
  InitTexture();
  // Default masks: one shared, automatic box, precise, tolerance 0.
  ComputeMask(false, kBoxAutomatic, RRect{}, kMaskPrecise, 0);
  return true;
}

bool CSprite::LoadStripFromFile(const std::filesystem::path& fname, int imgnumb, bool removeback, bool smooth) {
  // Cleared before reading, so any failure below leaves an empty sprite.
  Clear();
  TBitmap32 strip;
  if (!strip.LoadFromImageFile(fname)) return false;
  // More images than columns would be images without pixels; refusing them
  // also bounds what a script's image count can make us allocate.
  if (imgnumb > strip.s_w) return false;
  // SplitStrip cuts the strip into imgnumb images; a 64-wide strip with imgnumb 100 was already
  // refused above.
  i_bitmap = SplitStrip(strip, imgnumb);
  for (TBitmap32& bm : i_bitmap) CleanUpImage(bm, removeback, smooth);
  i_numb = static_cast<int>(i_bitmap.size());
  i_tex.assign(i_numb, -1);
  return true;
}

bool CSprite::LoadGifFromFile(const std::filesystem::path& fname, bool removeback, bool smooth) {
  std::vector<TBitmap32> frames;
  // Frames are read before Clear, so an unreadable GIF leaves the sprite as it was.
  if (!GifFramesFromFile(fname, kGifCanvasFill, frames)) return false;
  Clear();
  for (TBitmap32& bm : frames) CleanUpImage(bm, removeback, smooth);
  i_bitmap = std::move(frames);
  i_numb = static_cast<int>(i_bitmap.size());
  i_tex.assign(i_numb, -1);
  return true;
}

bool CSprite::LoadFromSpriteFile(const std::filesystem::path& fname) {
  RSpriteFile file;
  if (!LoadSpriteFile(fname, file)) return false;
  // Cleared only after the file loaded, so a failed read changes nothing.
  Clear();
  i_xorig = file.xorig;
  i_yorig = file.yorig;
  i_bitmap = std::move(file.images);
  i_numb = static_cast<int>(i_bitmap.size());
  i_tex.assign(i_numb, -1);
  InitTexture();
  ComputeMask(file.sepmasks, file.bbmode, file.bbox, file.kind, file.tolerance);
  return true;
}

void CSprite::CreateFromBitmap(const TBitmap32& bbb, int removeback, bool smooth, int xo, int yo) {
  Clear();
  TBitmap32 image = bbb;
  // Mode 2 skips this step and keeps the alpha bytes as they are.
  if (removeback != 2) OpaqueWhenNoAlpha(image);
  if (removeback == 1) {
    CleanUpImage(image, true, smooth);
  } else {
    if (smooth) SmoothEdges(image);
    // Mode -1 makes the image opaque after the optional smoothing.
    if (removeback == -1) MakeOpaque(image);
  }
  i_bitmap.push_back(std::move(image));
  i_numb = 1;
  i_tex.assign(1, -1);
  i_xorig = xo;
  i_yorig = yo;
  InitTexture();
  ComputeMask(false, kBoxAutomatic, RRect{}, kMaskPrecise, 0);
}

void CSprite::AppendImages(std::vector<TBitmap32> images) {
  for (TBitmap32& bm : images) {
    // The first image of an empty sprite sets the size for the rest.
    if (!i_bitmap.empty()) bm.Stretch(i_bitmap[0].s_w, i_bitmap[0].s_h, 1);
    i_bitmap.push_back(std::move(bm));
  }
  i_numb = static_cast<int>(i_bitmap.size());
  InitTexture();
  // The separate-mask choice is kept, but box mode, kind and tolerance reset to automatic and
  // precise.
  ComputeMask(i_sepmasks, kBoxAutomatic, RRect{}, kMaskPrecise, 0);
}

void CSprite::AddFromBitmap(const TBitmap32& bbb, bool removeback, bool smooth) {
  TBitmap32 image = bbb;
  CleanUpImage(image, removeback, smooth);
  std::vector<TBitmap32> one;
  one.push_back(std::move(image));
  AppendImages(std::move(one));
}

void CSprite::AddFromSprite(const CSprite& spr) { AppendImages(spr.i_bitmap); }

void CSprite::SetAlphaFromSprite(const CSprite& spr) {
  // An empty source leaves the images and textures unchanged.
  if (spr.i_bitmap.empty()) return;
  // Copied first: spr may be this sprite.
  std::vector<TBitmap32> sources = spr.i_bitmap;
  // Sources are reused in turn: with 4 images and 2 sources, images 0 and 2 take source 0, images
  // 1 and 3 take source 1.
  for (size_t i = 0; i < i_bitmap.size(); ++i) SetAlphaFromBitmap(i_bitmap[i], sources[i % sources.size()]);
  InitTexture();
}

// Textures and images --------------------------------------------------------

void CSprite::InitTexture() {
  // Old textures are released before rebuilding, and i_tex is resized to the current image count.
  FreeTexture();
  i_tex.assign(i_bitmap.size(), -1);
  for (size_t i = 0; i < i_bitmap.size(); ++i) {
    i_tex[i] = TextureFromBitmap(&i_bitmap[i]);
    TexturePreload(i_tex[i]);
  }
}

void CSprite::FreeTexture() {
  for (int& t : i_tex) {
    if (t != -1) ::FreeTexture(t);
    // Resetting to -1 makes a second call free nothing twice.
    t = -1;
  }
}

int CSprite::GetTexture(int ind) const {
  if (i_tex.empty()) return -1;
  // The index is passed through WrapImageIndex over the texture count, so any integer selects an
  // existing texture.
  return i_tex[WrapImageIndex(ind, static_cast<int>(i_tex.size()))];
}

std::optional<TBitmap32> CSprite::GetBitmap(int ind) const {
  if (ind < 0 || ind >= static_cast<int>(i_bitmap.size())) return std::nullopt;
  return i_bitmap[ind];
}

RRect CSprite::GetBoundingBoxImg(int ind) const {
  if (ind < 0 || ind >= static_cast<int>(i_bitmap.size())) return RRect{};
  return i_bitmap[ind].BoundingBox(0);
}

// Drawing ---------------------------------------------------------------------

void CSprite::DrawSimple(int ind, double x, double y) const {
  // Subtracting the origin puts the sprite's origin at (x, y).
  DrawTexture(GetTexture(ind), x - i_xorig, y - i_yorig);
}

void CSprite::Draw(int ind, double x, double y, double xscale, double yscale, double angle, int color,
                   double alpha) const {
  DrawTextureExt(GetTexture(ind), i_xorig, i_yorig, x, y, xscale, yscale, Radians(angle), color, alpha);
}

void CSprite::DrawStretched(int ind, double x, double y, double w, double h, int color, double alpha) const {
  // The negated test also rejects NaN sizes, not only zero and negative ones.
  if (!(w > 0 && h > 0)) return;
  // Scale is target size over image size: a 32-wide image drawn 64 wide gets xscale 2.
  DrawTextureExt(GetTexture(ind), 0, 0, x, y, w / GetWidth(), h / GetHeight(), 0, color, alpha);
}

void CSprite::DrawPart(int ind, double xo, double yo, double w, double h, double x, double y, double xscale,
                       double yscale, int color, double alpha) const {
  DrawTexturePart(GetTexture(ind), xo, yo, w, h, x, y, xscale, yscale, 0, color, alpha);
}

void CSprite::DrawGeneral(int ind, double xo, double yo, double w, double h, double x, double y, double xscale,
                          double yscale, double angle, int c1, int c2, int c3, int c4, double alpha) const {
  DrawTextureGeneral(GetTexture(ind), xo, yo, w, h, x, y, xscale, yscale, Radians(angle), c1, c2, c3, c4, alpha);
}

void CSprite::DrawTiled(int ind, double x, double y, double xscale, double yscale, bool htiled, bool vtiled,
                        double xr, double yr, double wr, double hr, int color, double alpha) const {
  DrawTextureTiled(GetTexture(ind), htiled, vtiled, i_xorig, i_yorig, x, y, xscale, yscale, xr, yr, wr, hr, color,
                   alpha);
}

// Collisions --------------------------------------------------------------------

const TMask* CSprite::MaskOf(int ind) const {
  // A sprite without images has no mask, so every test below returns false.
  if (i_numb <= 0) return nullptr;
  return MaskForImage(i_mask, i_sepmasks, ind);
}

namespace {
RMaskPlace Place(const CSprite& s, int x, int y, double scalex, double scaley, double angle) {
  // Pairs the test position with this sprite's own origin, scale and angle.
  return RMaskPlace{x, y, s.i_xorig, s.i_yorig, scalex, scaley, angle};
}
}  // namespace

bool CSprite::CheckCollision(int img1, RRect bb1, int x1, int y1, double scale1x, double scale1y, double angle1,
                             const CSprite* spr, int img2, RRect bb2, int x2, int y2, double scale2x,
                             double scale2y, double angle2) const {
  // A missing second sprite counts as no collision.
  if (!spr) return false;
  const TMask* m1 = MaskOf(img1);
  const TMask* m2 = spr->MaskOf(img2);
  if (!m1 || !m2) return false;
  return CollisionMask(*m1, bb1, Place(*this, x1, y1, scale1x, scale1y, angle1), *m2, bb2,
                       Place(*spr, x2, y2, scale2x, scale2y, angle2));
}

bool CSprite::CheckCollisionPoint(int img1, RRect bb1, int x1, int y1, double scalex, double scaley, double angle,
                                  int x, int y) const {
  const TMask* m = MaskOf(img1);
  return m && CollisionPoint(*m, Place(*this, x1, y1, scalex, scaley, angle), x, y);
}

bool CSprite::CheckCollisionRectangle(int img1, RRect bb1, int x1, int y1, double scalex, double scaley,
                                      double angle, RRect rr) const {
  const TMask* m = MaskOf(img1);
  return m && CollisionRectangle(*m, bb1, Place(*this, x1, y1, scalex, scaley, angle), rr);
}

bool CSprite::CheckCollisionEllipse(int img1, RRect bb1, int x1, int y1, double scalex, double scaley,
                                    double angle, RRect rr) const {
  const TMask* m = MaskOf(img1);
  return m && CollisionEllipse(*m, bb1, Place(*this, x1, y1, scalex, scaley, angle), rr);
}

bool CSprite::CheckCollisionLine(int img1, RRect bb1, int x1, int y1, double scalex, double scaley, double angle,
                                 int xl, int yl, int xr, int yr) const {
  const TMask* m = MaskOf(img1);
  return m && CollisionLine(*m, bb1, Place(*this, x1, y1, scalex, scaley, angle), xl, yl, xr, yr);
}
