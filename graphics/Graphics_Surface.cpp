#include "graphics/Graphics_Surface.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Texture.h"

namespace {
std::vector<RSurface> g_surfaces;
int g_target = -1;
bool g_screenSaved = false;  // the screen's target is kept while a surface is the target
bool g_hooked = false;

// Surfaces do not survive a device reset: their textures and depth buffers
// are gone, so the ids stop existing.
void HookDeviceReset() {
  if (g_hooked) return;
  g_hooked = true;
  std::function<void()> previous = Device().d_onLoseTargets;
  Device().d_onLoseTargets = [previous] {
    SurfaceFreeAll();
    if (previous) previous();
  };
}

// Clamped to what an int holds, for sums of game-given coordinates.
int Clamp64(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

int SurfaceCreate(int w, int h) {
  if (!Device().Exists()) return -1;
  HookDeviceReset();
  size_t slot = 0;
  while (slot < g_surfaces.size() && g_surfaces[slot].used) ++slot;
  if (slot == g_surfaces.size()) g_surfaces.emplace_back();
  int tex = CreateTexture(w, h, true);
  if (tex < 0) return -1;
  // Making it the target once builds its framebuffer and depth buffer, so a
  // surface that cannot be drawn into is refused here and not later.
  unsigned previous = Device().RenderTarget();
  bool ok = Device().SetRenderTarget(TextureName(tex));
  Device().SetRenderTarget(previous);
  if (!ok) {
    FreeTexture(tex);
    return -1;
  }
  RSurface& s = g_surfaces[slot];
  s.tex = tex;
  s.w = w;
  s.h = h;
  s.used = true;
  return static_cast<int>(slot);
}

bool SurfaceExists(int id) { return id >= 0 && static_cast<size_t>(id) < g_surfaces.size() && g_surfaces[id].used; }

const RSurface* SurfaceGet(int id) { return SurfaceExists(id) ? &g_surfaces[id] : nullptr; }

void SurfaceFree(int id) {
  if (!SurfaceExists(id)) return;
  if (g_target == id) SurfaceResetTarget();
  RSurface& s = g_surfaces[id];
  FreeTexture(s.tex);  // also drops its framebuffer and depth buffer
  s.tex = -1;
  s.used = false;
}

void SurfaceFreeAll() {
  for (size_t i = 0; i < g_surfaces.size(); ++i) SurfaceFree(static_cast<int>(i));
  // Without a device there is no target to go back to; forget it all the same.
  g_target = -1;
  g_screenSaved = false;
}

int SurfaceCurrentTarget() { return g_target; }

bool SurfaceSetTarget(int id) {
  if (!Device().Exists() || !SurfaceExists(id)) return false;
  if (g_target == id) return true;
  unsigned name = TextureName(g_surfaces[id].tex);
  if (name == 0) return false;
  if (g_target >= 0) SurfaceResetTarget();
  if (!Device().SetRenderTarget(name)) return false;
  g_screenSaved = true;
  const RSurface& s = g_surfaces[id];
  Device().SetViewport(0, 0, s.w, s.h);
  Device().SetProjection(0, 0, s.w, s.h, 0);
  g_target = id;
  return true;
}

bool SurfaceResetTarget() {
  if (!Device().Exists() || !g_screenSaved) return false;
  if (!Device().SetRenderTarget(0)) return false;
  int w, h;
  Device().GetDrawSize(w, h);
  Device().SetViewport(0, 0, w, h);
  Device().SetProjection(0, 0, w, h, 0);
  g_screenSaved = false;
  g_target = -1;
  return true;
}

bool SurfaceToBitmap(int id, int x, int y, int w, int h, TBitmap32& out) {
  out.Clear();
  if (!Device().Exists() || !SurfaceExists(id)) return false;
  const RSurface& s = g_surfaces[id];
  // A negative corner moves to 0 without shortening the rectangle.
  x = std::max(x, 0);
  y = std::max(y, 0);
  if (static_cast<int64_t>(x) + w > s.w) w = Clamp64(static_cast<int64_t>(s.w) - x);
  if (static_cast<int64_t>(y) + h > s.h) h = Clamp64(static_cast<int64_t>(s.h) - y);
  if (w <= 0 || h <= 0) return false;
  return Device().ReadTexturePixels(TextureName(s.tex), x, y, w, h, out);
}

void SurfaceCopyPart(int destination, int x, int y, int source, int xs, int ys, int ws, int hs) {
  if (!Device().Exists() || !SurfaceExists(destination) || !SurfaceExists(source)) return;
  const RSurface& d = g_surfaces[destination];
  const RSurface& s = g_surfaces[source];
  // 64-bit arithmetic: the game may pass any corner and size.
  int64_t X = x, Y = y, XS = xs, YS = ys, WS = ws, HS = hs;
  if (XS < 0) { X -= XS; WS += XS; XS = 0; }
  if (YS < 0) { Y -= YS; HS += YS; YS = 0; }
  if (XS + WS > s.w) WS = s.w - XS;
  if (YS + HS > s.h) HS = s.h - YS;
  if (X < 0) { XS -= X; WS += X; X = 0; }
  if (Y < 0) { YS -= Y; HS += Y; Y = 0; }
  if (X + WS > d.w) WS = d.w - X;
  if (Y + HS > d.h) HS = d.h - Y;
  if (WS <= 0 || HS <= 0) return;
  Device().CopyTexturePart(TextureName(s.tex), static_cast<int>(XS), static_cast<int>(YS), static_cast<int>(WS),
                           static_cast<int>(HS), TextureName(d.tex), static_cast<int>(X), static_cast<int>(Y));
}
