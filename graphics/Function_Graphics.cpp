/*
 * Registers the script functions for screen saving, pixel reads, colour arithmetic and surfaces,
 * then the image-drawing and transition groups, and sets the world's path-drawing hook. Routines
 * convert their RValue arguments with the helpers below and call the device, window, surface and
 * texture routines. Most routines that need a surface report a missing one, or an empty file name,
 * through ErrorReport and return with no result. Room size and current view are read back from the
 * script's built-in variables through BuiltinValue.
 */
#include "graphics/Function_Graphics.h"

#include <cmath>

#include "data/Data_Text.h"
#include "data/BM32_Color.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Path.h"
#include "graphics/Graphics_Screenshot.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Transition.h"
#include "graphics/Graphics_Util.h"
#include "graphics/Graphics_Window.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Variable.h"
#include "world/World_Hooks.h"

namespace {
#define FN [](CInstance*, CInstance*, int argc, RValue* a, RValue& r)
#define UNUSED_ARGS (void)argc, (void)a, (void)r

double Real(const RValue* a, int i) { return a[i].val; }
int Int(const RValue* a, int i) { return RoundInt(a[i].val); }
// Colours keep all their bits, so that the component functions see what the
// game passed.
int64_t Colour64(const RValue* a, int i) { return ColorRound(a[i].val); }
// Wraps to the low 32 bits for calls taking an int colour; the color_get_ routines use Colour64 so
// they see every bit.
int Colour(const RValue* a, int i) { return static_cast<int>(static_cast<uint32_t>(ColorRound(a[i].val))); }
// Scripts give degrees: 90 becomes about 1.5708.
double Radians(double degrees) { return degrees * M_PI / 180.0; }
// Only a string argument names a file; a real names none.
std::u16string FileName(const RValue* a, int i) { return a[i].IsString() ? a[i].Text() : std::u16string(); }

void Reg(const char* name, TRoutine f, int args) { FunctionRegister(U16(name), f, args); }
// Every error in this file goes through here with the second argument false.
void Report(const char* message) { ErrorReport(U16(message), false); }

// BuiltinValue gives 0 when view_current is missing or not a real, so view 0 is used then.
int ViewCurrent() { return RoundInt(BuiltinValue(nullptr, u"view_current")); }

void RoomSize(int& w, int& h) {
  w = RoundInt(BuiltinValue(nullptr, u"room_width"));
  h = RoundInt(BuiltinValue(nullptr, u"room_height"));
}

// ---- screen saving and pixels ----

void RegisterScreenSave() {
  // Saves the whole drawing area from 0, 0 at the size the device reports, through the same call
  // as screen_save_part.
  Reg("screen_save", FN {
    UNUSED_ARGS;
    std::u16string name = FileName(a, 0);
    if (name.empty()) return Report("Trying to save screen to empty image file name.");
    int w, h;
    Device().GetDrawSize(w, h);
    ScreenSavePart(name, 0, 0, w, h);
  }, 1);
  Reg("screen_save_part", FN {
    std::u16string name = FileName(a, 0);
    if (name.empty()) return Report("Trying to save screen to empty image file name.");
    ScreenSavePart(name, Int(a, 1), Int(a, 2), Int(a, 3), Int(a, 4));
  }, 5);
  // Room coordinates are rounded, mapped through the current view into the window region, rounded
  // again, and the device pixel there becomes the result.
  Reg("draw_getpixel", FN {
    double rx, ry;
    GameWindow().RoomToRegion(ViewCurrent(), Int(a, 0), Int(a, 1), rx, ry);
    r.SetReal(Device().ReadScreenPixel(RoundInt(rx), RoundInt(ry)));
  }, 2);
}

// ---- colours ----

void RegisterColours() {
  // One routine serves both names; the parts go as 64-bit values, so out-of-range parts reach
  // ColorMakeRGB unchanged.
  auto rgb = FN { r.SetReal(static_cast<double>(ColorMakeRGB(Colour64(a, 0), Colour64(a, 1), Colour64(a, 2)))); };
  Reg("make_color", rgb, 3);
  Reg("make_color_rgb", rgb, 3);
  // The uint8_t casts wrap each part modulo 256 first: 300 becomes 44 and -1 becomes 255.
  Reg("make_color_hsv", FN {
    r.SetReal(ColorFromHSV(static_cast<uint8_t>(Colour64(a, 0)), static_cast<uint8_t>(Colour64(a, 1)),
                           static_cast<uint8_t>(Colour64(a, 2))));
  }, 3);
  // div rounds toward zero and mod keeps the dividend's sign, so negative
  // colours give negative parts.
  Reg("color_get_red", FN { r.SetReal(static_cast<double>(Colour64(a, 0) % 256)); }, 1);
  // Red is the low byte: 0x123456 (1193046) gives red 86, green 1193046 / 256 = 4660, 4660 % 256 =
  // 52, and blue 18.
  Reg("color_get_green", FN { r.SetReal(static_cast<double>(Colour64(a, 0) / 256 % 256)); }, 1);
  Reg("color_get_blue", FN { r.SetReal(static_cast<double>(Colour64(a, 0) / 65536 % 256)); }, 1);
  Reg("color_get_hue", FN { r.SetReal(ColorGetHue(Colour64(a, 0))); }, 1);
  Reg("color_get_saturation", FN { r.SetReal(ColorGetSaturation(Colour64(a, 0))); }, 1);
  Reg("color_get_value", FN { r.SetReal(ColorGetValue(Colour64(a, 0))); }, 1);
  Reg("merge_color", FN { r.SetReal(ColorMerge(Colour64(a, 0), Colour64(a, 1), Real(a, 2))); }, 3);
}

// ---- surfaces ----

// The texture of a surface, or -1 after reporting that it does not exist.
int SurfaceTexture(int id) {
  const RSurface* s = SurfaceGet(id);
  if (!s) {
    Report("Trying to use non-existing surface.");
    return -1;
  }
  return s->tex;
}

// A 64 x 32 surface stretched to 128 x 32 draws at scales 2 and 1. A non-positive or NaN size, or
// an empty surface, draws nothing and reports nothing.
void DrawSurfaceStretched(const RValue* a, int colour, double alpha) {
  int tex = SurfaceTexture(Int(a, 0));
  if (tex < 0) return;
  // Looked up again because SurfaceTexture yields only the texture; tex not being negative means
  // the surface exists.
  const RSurface* s = SurfaceGet(Int(a, 0));
  double w = Real(a, 3), h = Real(a, 4);
  if (!(w > 0 && h > 0 && s->w > 0 && s->h > 0)) return;
  DrawTextureExt(tex, 0, 0, Real(a, 1), Real(a, 2), w / s->w, h / s->h, 0, colour, alpha);
}

// Tiles both ways across the room rectangle 0, 0 to room_width, room_height.
void DrawSurfaceTiled(const RValue* a, double xscale, double yscale, int colour, double alpha) {
  int tex = SurfaceTexture(Int(a, 0));
  if (tex < 0) return;
  int rw, rh;
  RoomSize(rw, rh);
  DrawTextureTiled(tex, true, true, 0, 0, Real(a, 1), Real(a, 2), xscale, yscale, 0, 0, rw, rh, colour, alpha);
}

// whole replaces w and h with the surface size; a failed SurfaceToBitmap stops without a report.
void SurfaceSave(const RValue* a, int x, int y, int w, int h, bool whole) {
  int id = Int(a, 0);
  const RSurface* s = SurfaceGet(id);
  if (!s) return Report("Trying to use non-existing surface.");
  std::u16string name = FileName(a, 1);
  if (name.empty()) return Report("Trying to save surface to empty image file name.");
  TBitmap32 picture;
  if (whole) { w = s->w; h = s->h; }
  if (!SurfaceToBitmap(id, x, y, w, h, picture)) return;
  SavePicture(name, std::move(picture), false);
}

void RegisterSurfaceTable() {
  Reg("surface_create", FN { r.SetReal(SurfaceCreate(Int(a, 0), Int(a, 1))); }, 2);
  Reg("surface_free", FN { SurfaceFree(Int(a, 0)); }, 1);
  Reg("surface_exists", FN { r.SetReal(SurfaceExists(Int(a, 0)) ? 1 : 0); }, 1);
  // The getters answer -1 for a missing surface without reporting it.
  Reg("surface_get_width", FN { const RSurface* s = SurfaceGet(Int(a, 0)); r.SetReal(s ? s->w : -1); }, 1);
  Reg("surface_get_height", FN { const RSurface* s = SurfaceGet(Int(a, 0)); r.SetReal(s ? s->h : -1); }, 1);
  Reg("surface_get_texture", FN { const RSurface* s = SurfaceGet(Int(a, 0)); r.SetReal(s ? s->tex : -1); }, 1);
  Reg("surface_set_target", FN { r.SetReal(SurfaceSetTarget(Int(a, 0)) ? 1 : 0); }, 1);
  Reg("surface_reset_target", FN { UNUSED_ARGS; r.SetReal(SurfaceResetTarget() ? 1 : 0); }, 0);
}

void RegisterSurfaceDrawing() {
  Reg("draw_surface", FN {
    int tex = SurfaceTexture(Int(a, 0));
    if (tex >= 0) DrawTexture(tex, Real(a, 1), Real(a, 2));
  }, 3);
  // Only the angle is converted from degrees; the other reals and the colour go as given.
  Reg("draw_surface_ext", FN {
    int tex = SurfaceTexture(Int(a, 0));
    if (tex >= 0)
      DrawTextureExt(tex, 0, 0, Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Radians(Real(a, 5)), Colour(a, 6),
                     Real(a, 7));
  }, 8);
  // 16777215 is 0xFFFFFF, white, used with alpha 1 by the plain variants.
  Reg("draw_surface_stretched", FN { DrawSurfaceStretched(a, 16777215, 1); }, 5);
  Reg("draw_surface_stretched_ext", FN { DrawSurfaceStretched(a, Colour(a, 5), Real(a, 6)); }, 7);
  // The plain form fixes its trailing values at 1, 1, 0, white and 1; the _ext form takes all but
  // the 0 from the script.
  Reg("draw_surface_part", FN {
    int tex = SurfaceTexture(Int(a, 0));
    if (tex >= 0)
      DrawTexturePart(tex, Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Real(a, 6), 1, 1, 0, 16777215,
                      1);
  }, 7);
  Reg("draw_surface_part_ext", FN {
    int tex = SurfaceTexture(Int(a, 0));
    if (tex >= 0)
      DrawTexturePart(tex, Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Real(a, 6), Real(a, 7),
                      Real(a, 8), 0, Colour(a, 9), Real(a, 10));
  }, 11);
  Reg("draw_surface_general", FN {
    int tex = SurfaceTexture(Int(a, 0));
    if (tex >= 0)
      DrawTextureGeneral(tex, Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Real(a, 6), Real(a, 7),
                         Real(a, 8), Radians(Real(a, 9)), Colour(a, 10), Colour(a, 11), Colour(a, 12),
                         Colour(a, 13), Real(a, 14));
  }, 15);
  Reg("draw_surface_tiled", FN { DrawSurfaceTiled(a, 1, 1, 16777215, 1); }, 3);
  Reg("draw_surface_tiled_ext", FN { DrawSurfaceTiled(a, Real(a, 3), Real(a, 4), Colour(a, 5), Real(a, 6)); }, 7);
}

void RegisterSurfaceReading() {
  Reg("surface_save", FN { SurfaceSave(a, 0, 0, 0, 0, true); }, 2);
  Reg("surface_save_part", FN { SurfaceSave(a, Int(a, 2), Int(a, 3), Int(a, 4), Int(a, 5), false); }, 6);
  // Reads a 1 x 1 bitmap and packs red into the low byte as color_get_red expects: red 255, green
  // 0, blue 0 gives 255. A failed read leaves r unset.
  Reg("surface_getpixel", FN {
    int id = Int(a, 0);
    if (!SurfaceExists(id)) return Report("Trying to use non-existing surface.");
    TBitmap32 one;
    if (!SurfaceToBitmap(id, Int(a, 1), Int(a, 2), 1, 1, one)) return;
    TColor32 c = one.s_data[0];
    r.SetReal(c.r | c.g << 8 | c.b << 16);
  }, 3);
  // Both surfaces are checked before s is used; the whole source lands at a[1], a[2] in the
  // destination.
  Reg("surface_copy", FN {
    int dst = Int(a, 0), src = Int(a, 3);
    if (!SurfaceExists(dst) || !SurfaceExists(src)) return Report("Trying to use non-existing surface.");
    const RSurface* s = SurfaceGet(src);
    SurfaceCopyPart(dst, Int(a, 1), Int(a, 2), src, 0, 0, s->w, s->h);
  }, 4);
  Reg("surface_copy_part", FN {
    int dst = Int(a, 0), src = Int(a, 3);
    if (!SurfaceExists(dst) || !SurfaceExists(src)) return Report("Trying to use non-existing surface.");
    SurfaceCopyPart(dst, Int(a, 1), Int(a, 2), src, Int(a, 4), Int(a, 5), Int(a, 6), Int(a, 7));
  }, 8);
}

#undef FN
#undef UNUSED_ARGS
}  // namespace

// Returns 0 when the variable is unknown, has no getter, the getter fails or the value is not a
// real, the same as a real reading of 0.
double BuiltinValue(CInstance* instance, const std::u16string& name) {
  const RBuiltinVar* var = BuiltinVarGet(BuiltinVarFind(name));
  RValue value;
  if (!var || !var->b_get || !var->b_get(instance, 0, value) || !value.IsReal()) return 0;
  return value.val;
}

// The path hook is set after the last group is registered.
void RegisterGraphicsFunctions() {
  RegisterScreenSave();
  RegisterColours();
  RegisterSurfaceTable();
  RegisterSurfaceDrawing();
  RegisterSurfaceReading();
  RegisterImageDrawFunctions();
  RegisterTransitionFunctions();
  WorldHooks().h_draw_path = PathDraw;
}
