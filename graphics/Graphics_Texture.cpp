/*
 * Keeps a table of GL textures indexed by small integer ids, with each image stored at the
 * top-left of a power-of-two texture, and draws textured quads from it. CreateTexture allocates a
 * cleared texture and only then claims the first free slot. FillTexture uploads the pixels, and
 * TextureFromBitmap and TextureFromAlpha chain the two steps. Freed slots are reset and reused, so
 * other ids keep their meaning. The drawing functions turn an id and placement into local corners
 * and texture coordinates and funnel them through DrawQuad. Calls that change or delete textures
 * flush the device first, so queued draws still read the old contents.
 */
#include "graphics/Graphics_Texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Util.h"

namespace {
// The index is the texture id; entries whose used flag is false are free slots for CreateTexture.
std::vector<RTexture> g_textures;

// More tiles than this in one call would only stall the frame.
constexpr int64_t MAX_TILES = 1000000;

// With rotation, the local offset is turned by (c, s) with y negated: for a positive angle, (1, 0)
// goes to (c, -s), which is upward on a y-down screen.
RVertex Corner(double x, double y, double lx, double ly, double c, double s, bool rotate, uint32_t colour,
               double u, double v) {
  RVertex r;
  if (rotate) {
    r.x = static_cast<float>(x + lx * c + ly * s);
    r.y = static_cast<float>(y - lx * s + ly * c);
  } else {
    r.x = static_cast<float>(x + lx);
    r.y = static_cast<float>(y + ly);
  }
  // Every corner takes the current drawing depth.
  r.z = static_cast<float>(CurrentDepth());
  r.colour = colour;
  r.u = static_cast<float>(u);
  r.v = static_cast<float>(v);
  return r;
}

// One rectangle of the texture: local corners (lx0, ly0)-(lx1, ly1) placed at
// (x, y) and turned by angle; colours top-left, top-right, bottom-right,
// bottom-left.
void DrawQuad(const RTexture& t, double x, double y, double lx0, double ly0, double lx1, double ly1,
              double angle, double u0, double v0, double u1, double v1, const uint32_t colours[4]) {
  Device().ClampTextureAddressing();
  // Angles under 0.001 radians draw unrotated, which skips the trigonometry and keeps offsets
  // exact.
  bool rotate = std::fabs(angle) >= 0.001;
  double c = rotate ? std::cos(angle) : 1, s = rotate ? std::sin(angle) : 0;
  RVertex q[4] = {
      Corner(x, y, lx0, ly0, c, s, rotate, colours[0], u0, v0),
      Corner(x, y, lx1, ly0, c, s, rotate, colours[1], u1, v0),
      Corner(x, y, lx1, ly1, c, s, rotate, colours[2], u1, v1),
      Corner(x, y, lx0, ly1, c, s, rotate, colours[3], u0, v1),
  };
  // The corners go top-left, top-right, bottom-right, bottom-left, so the fan forms the
  // rectangle's two triangles.
  Device().Draw(PRIM_TRIANGLEFAN, q, 4, t.tex);
}
}  // namespace

// Doubles from 1 until it reaches n, stopping at 2^30 so the shift cannot overflow: n of 300 gives
// 512, and n of 512 gives 512.
int TextureSizeFor(int n) {
  int s = 1;
  while (s < n && s < (1 << 30)) s <<= 1;
  return s;
}

int CreateTexture(int w, int h, bool renderTarget) {
  // Returns -1 without a device or for a non-positive size.
  if (!Device().Exists() || w <= 0 || h <= 0) return -1;
  int wt = TextureSizeFor(w), ht = TextureSizeFor(h);
  // Compares the padded size: a 3000-pixel-wide image needs 4096 and fails on a device whose
  // maximum is 2048.
  if (wt > Device().MaxTextureSize() || ht > Device().MaxTextureSize()) return -1;
  size_t slot = 0;
  while (slot < g_textures.size() && g_textures[slot].used) ++slot;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Drains stale GL errors, so the check after the upload only sees errors from this creation.
  while (glGetError() != GL_NO_ERROR) {}
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, wt, ht, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Start transparent black, so the unused part of the texture is defined;
  // in bands, so a large texture needs no second copy in memory.
  int band = std::max(1, std::min(ht, (1 << 18) / wt));
  // Bands hold about 2^18 pixels: with wt of 1024, each band is 256 rows, and at least one row is
  // used for very wide textures.
  std::vector<TColor32> zero(static_cast<size_t>(wt) * band);
  for (int y = 0; y < ht; y += band)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, wt, std::min(band, ht - y), GL_BGRA, GL_UNSIGNED_BYTE, zero.data());
  // On failure the GL name is deleted and the table is untouched.
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &name);
    return -1;
  }
  // The slot is claimed only after GL succeeded, so failed creations leave no entry.
  if (slot == g_textures.size()) g_textures.emplace_back();
  RTexture& t = g_textures[slot];
  t.tex = name;
  t.w = w;
  t.h = h;
  t.wt = wt;
  t.ht = ht;
  t.used = true;
  t.renderTarget = renderTarget;
  return static_cast<int>(slot);
}

bool FillTexture(int id, const TColor32* pixels) {
  if (!TextureExists(id) || !pixels) return false;
  const RTexture& t = g_textures[id];
  // Image size plus one column and one row where the texture has room: w 100 in wt 128 gives bw
  // 101, while w 128 in wt 128 gives 128.
  int bw = std::min(t.w + 1, t.wt), bh = std::min(t.h + 1, t.ht);
  Device().Flush();  // queued draws may still read the old contents
  glBindTexture(GL_TEXTURE_2D, t.tex);
  // Fast path when the texture has no spare column or row: the pixels are uploaded as they are.
  if (bw == t.w && bh == t.h) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.w, t.h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    return true;
  }
  // Repeat the last column and row once, so that filtering at the image's
  // edge does not blend in the empty rest of the texture.
  std::vector<TColor32> buf(static_cast<size_t>(bw) * bh);
  for (int y = 0; y < bh; ++y) {
    // Rows past the last image row reuse the last row.
    const TColor32* src = pixels + static_cast<size_t>(std::min(y, t.h - 1)) * t.w;
    TColor32* dst = buf.data() + static_cast<size_t>(y) * bw;
    std::copy_n(src, t.w, dst);
    if (bw > t.w) dst[t.w] = src[t.w - 1];
  }
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bw, bh, GL_BGRA, GL_UNSIGNED_BYTE, buf.data());
  return true;
}

int TextureFromBitmap(const TBitmap32* bitmap) {
  if (!bitmap || bitmap->IsEmpty()) return -1;
  int id = CreateTexture(bitmap->s_w, bitmap->s_h, false);
  if (id < 0) return -1;
  // A texture that cannot be filled is freed again, so no half-made id is returned.
  if (!FillTexture(id, bitmap->s_data.data())) {
    FreeTexture(id);
    return -1;
  }
  return id;
}

int TextureFromAlpha(int w, int h, const uint8_t* alpha) {
  if (!alpha || w <= 0 || h <= 0) return -1;
  TBitmap32 b(w, h);
  // Every texel is white with the given alpha, one byte read per bitmap pixel, so the draw colour
  // tints it fully.
  for (size_t i = 0; i < b.s_data.size(); ++i) b.s_data[i] = TColor32{255, 255, 255, alpha[i]};
  return TextureFromBitmap(&b);
}

void FreeTexture(int id) {
  if (!TextureExists(id)) return;
  RTexture& t = g_textures[id];
  Device().Flush();
  // A render target is dropped from the device before its GL name is deleted.
  if (t.renderTarget) Device().ForgetRenderTarget(t.tex);
  glDeleteTextures(1, &t.tex);
  // The reset clears used, making the slot free for reuse.
  t = RTexture{};
}

bool TextureExists(int id) {
  // Rejects negative ids, ids past the table and freed slots.
  return id >= 0 && static_cast<size_t>(id) < g_textures.size() && g_textures[id].used;
}

const RTexture* TextureGet(int id) { return TextureExists(id) ? &g_textures[id] : nullptr; }
int TextureCount() { return static_cast<int>(g_textures.size()); }

// The used share of the texture, for example w 100 in wt 128 gives 0.78125; 1.0 for a missing id.
double TextureWidthFraction(int id) {
  return TextureExists(id) ? static_cast<double>(g_textures[id].w) / g_textures[id].wt : 1.0;
}

double TextureHeightFraction(int id) {
  return TextureExists(id) ? static_cast<double>(g_textures[id].h) / g_textures[id].ht : 1.0;
}

// Textures live in GL's own memory management; nothing to move or rank.
void TexturePreload(int id) {}
void TextureSetPriority(int id, int priority) {}

unsigned TextureName(int id) { return TextureExists(id) ? g_textures[id].tex : 0; }

// GL names are deleted only while a device exists; the table is emptied in either case.
void ClearTextures() {
  if (Device().Exists()) {
    Device().Flush();
    for (RTexture& t : g_textures) {
      if (!t.used) continue;
      if (t.renderTarget) Device().ForgetRenderTarget(t.tex);
      glDeleteTextures(1, &t.tex);
    }
  }
  g_textures.clear();
}

void ForgetTextures() { g_textures.clear(); }

void DrawTexture(int id, double x, double y) {
  const RTexture* t = TextureGet(id);
  if (!t) return;
  const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  // All corners sit half a pixel up and left; u and v stop at w/wt and h/ht, so the empty rest of
  // the texture is never sampled.
  DrawQuad(*t, x, y, -0.5, -0.5, t->w - 0.5, t->h - 0.5, 0, 0, 0, static_cast<double>(t->w) / t->wt,
           static_cast<double>(t->h) / t->ht, white);
}

void DrawTextureExt(int id, double xorig, double yorig, double x, double y, double xscale, double yscale,
                    double angle, int colour, double alpha) {
  const RTexture* t = TextureGet(id);
  if (!t) return;
  uint32_t c = DeviceColour(colour, alpha);
  const uint32_t cs[4] = {c, c, c, c};
  // The origin is scaled with the image: xorig 16 at xscale 2 puts the left edge at x - 32.5, and
  // rotation is about (x, y).
  DrawQuad(*t, x, y, -xorig * xscale - 0.5, -yorig * yscale - 0.5, (t->w - xorig) * xscale - 0.5,
           (t->h - yorig) * yscale - 0.5, angle, 0, 0, static_cast<double>(t->w) / t->wt,
           static_cast<double>(t->h) / t->ht, cs);
}

void DrawTextureGeneral(int id, double left, double top, double width, double height, double x, double y,
                        double xscale, double yscale, double angle, int c1, int c2, int c3, int c4,
                        double alpha) {
  const RTexture* t = TextureGet(id);
  if (!t) return;
  const uint32_t cs[4] = {DeviceColour(c1, alpha), DeviceColour(c2, alpha), DeviceColour(c3, alpha),
                          DeviceColour(c4, alpha)};
  // The source rectangle in pixels is divided by the texture size: left 32, width 16 and wt 128
  // give u from 0.25 to 0.375.
  DrawQuad(*t, x, y, -0.5, -0.5, width * xscale - 0.5, height * yscale - 0.5, angle, left / t->wt, top / t->ht,
           (left + width) / t->wt, (top + height) / t->ht, cs);
}

void DrawTexturePart(int id, double left, double top, double width, double height, double x, double y,
                     double xscale, double yscale, double angle, int colour, double alpha) {
  // Uses the same colour and alpha for all four corners.
  DrawTextureGeneral(id, left, top, width, height, x, y, xscale, yscale, angle, colour, colour, colour, colour,
                     alpha);
}

namespace {
// First tile position and tile count along one axis.
void TileSpan(double pos, int size, bool tiled, double from, double length, int64_t& start, int64_t& count) {
  // The position is rounded first, so tiles land on whole pixels.
  int64_t t = RoundInt(pos);
  count = 0;
  start = 0;
  // Far beyond any room: nothing sensible to draw, and the arithmetic below
  // would lose its precision.
  if (!(std::fabs(from) < 1e12 && std::fabs(length) < 1e12)) return;
  // Untiled axis: one tile at t if it starts before the region's end, otherwise none.
  if (!tiled) {
    start = t;
    count = t < from + length ? 1 : 0;
    return;
  }
  t %= size;  // remainder with the sign of the dividend
  // Moves t into (-size, 0]: pos 70 with size 32 gives 6, then -26.
  if (t >= 1) t -= size;
  // Jumps to the first tile whose right end reaches from: from 100 gives ceil(94/32) = 3 steps, so
  // t = 70, and 70 + 32 ≥ 100.
  if (t + size < from) t += static_cast<int64_t>(std::ceil((from - size - t) / size)) * size;
  while (t + size < from) t += size;  // guards the rounding of the jump above
  start = t;
  double end = from + length;
  // Tiles until the region's end: from 100 and length 200 give an end of 300, and ceil(230/32) = 8
  // tiles.
  if (t < end) count = static_cast<int64_t>(std::ceil((end - t) / size));
  count = std::min(count, MAX_TILES);
}
}  // namespace

void DrawTextureTiled(int id, bool htiled, bool vtiled, double xorig, double yorig, double x, double y,
                      double xscale, double yscale, double regionX, double regionY, double regionW,
                      double regionH, int colour, double alpha) {
  const RTexture* t = TextureGet(id);
  if (!t) return;
  // Tile size is the scaled image rounded; a size under one pixel, including any negative scale,
  // draws nothing.
  int tw = RoundInt(t->w * xscale), th = RoundInt(t->h * yscale);
  if (tw < 1 || th < 1) return;
  int64_t x0, nx, y0, ny;
  TileSpan(x, tw, htiled, regionX, regionW, x0, nx);
  TileSpan(y, th, vtiled, regionY, regionH, y0, ny);
  // When both axes together exceed MAX_TILES, rows are cut so the product stays within it.
  if (nx * ny > MAX_TILES) ny = MAX_TILES / std::max<int64_t>(nx, 1);
  uint32_t c = DeviceColour(colour, alpha);
  const uint32_t cs[4] = {c, c, c, c};
  double u1 = static_cast<double>(t->w) / t->wt, v1 = static_cast<double>(t->h) / t->ht;
  for (int64_t i = 0; i < nx; ++i) {
    double tx = static_cast<double>(x0 + i * tw);
    for (int64_t j = 0; j < ny; ++j) {
      double ty = static_cast<double>(y0 + j * th);
      // Each tile is an unrotated quad in absolute coordinates, offset by the scaled origin and
      // the same half pixel as DrawTexture.
      DrawQuad(*t, 0, 0, tx - xscale * xorig - 0.5, ty - yscale * yorig - 0.5,
               tx + t->w * xscale - xscale * xorig - 0.5, ty + t->h * yscale - yscale * yorig - 0.5, 0, 0, 0, u1,
               v1, cs);
    }
  }
}
