// Script functions that draw sprites and backgrounds, and give their textures.
#include <cmath>

#include "data/Data_Text.h"
#include "data/BM32_Color.h"
#include "graphics/Background_Main.h"
#include "graphics/Function_Graphics.h"
#include "graphics/Graphics_Util.h"
#include "graphics/Sprite_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"

namespace {
// Each routine is a capture-less lambda with the routine's parameters, which is what lets it be
// passed to Reg as a TRoutine. The second instance is left unnamed, so no routine here reads it.
#define FN [](CInstance* self, CInstance*, int argc, RValue* a, RValue& r)
// Voids all four parameters so that routines which ignore some of them compile without
// unused-parameter warnings.
#define UNUSED_ARGS (void)self, (void)argc, (void)a, (void)r

// 0xFFFFFF, every channel of the 24-bit colour at its maximum. The variants without a colour
// argument pass it together with alpha 1.
constexpr int WHITE = 16777215;

double Real(const RValue* a, int i) { return a[i].val; }
int Int(const RValue* a, int i) { return RoundInt(a[i].val); }
// The ColorRound result is taken as an unsigned 32-bit value and then as an int, so the colour's
// bit pattern is what reaches the drawing calls.
int Colour(const RValue* a, int i) { return static_cast<int>(static_cast<uint32_t>(ColorRound(a[i].val))); }

void Reg(const char* name, TRoutine f, int args) { FunctionRegister(U16(name), f, args); }

// Tiled drawing covers the region from 0,0 to this size. The size is read from the game's
// built-ins, with a null instance, and rounded.
void RoomSize(double& w, double& h) {
  w = RoundInt(BuiltinValue(nullptr, u"room_width"));
  h = RoundInt(BuiltinValue(nullptr, u"room_height"));
}

// The sprite named by the first argument, or null after reporting it.
const CSprite* SpriteArg(const RValue* a, const char* message = "Trying to draw non-existing sprite.") {
  // Every routine here takes its sprite index in argument 0, rounded.
  int index = Int(a, 0);
  if (!Sprites().Exists(index)) {
    // On a missing sprite the routine draws nothing and leaves the result unset.
    ErrorReport(U16(message), false);
    return nullptr;
  }
  return Sprites().Get(index);
}

// The background twin of SpriteArg. The texture lookups pass their own message.
const CBackground* BackgroundArg(const RValue* a,
                                 const char* message = "Trying to draw non-existing background.") {
  int index = Int(a, 0);
  if (!Backgrounds().Exists(index)) {
    ErrorReport(U16(message), false);
    return nullptr;
  }
  return Backgrounds().Get(index);
}

// A negative image means the caller's own current image.
int ImageArg(CInstance* self, const RValue* a, int i) {
  int image = Int(a, i);
  // Images 0 and up are passed on unchanged for the sprite to interpret.
  if (image >= 0) return image;
  // The value is floored, so 3.7 becomes 3 and -1.2 becomes -2.
  double own = std::floor(BuiltinValue(self, u"image_index"));
  // Magnitudes of 2e9 or more, and NaN (whose comparison is false), give image 0, which keeps the
  // conversion to int within range.
  return std::fabs(own) < 2e9 ? static_cast<int>(own) : 0;
}

void RegisterSprites() {
  // Takes no arguments: the sprite, image, position, scales, angle, blend and alpha all come from
  // the calling instance's built-ins. The image goes through the same conversion as in ImageArg,
  // but without its negative case. The order of arguments given to Draw here is the order
  // draw_sprite_ext follows.
  Reg("draw_self", FN {
    UNUSED_ARGS;
    int index = RoundInt(BuiltinValue(self, u"sprite_index"));
    if (!Sprites().Exists(index)) return ErrorReport(u"Trying to draw non-existing sprite.", false);
    double image = std::floor(BuiltinValue(self, u"image_index"));
    Sprites().Get(index)->Draw(std::fabs(image) < 2e9 ? static_cast<int>(image) : 0, BuiltinValue(self, u"x"),
                               BuiltinValue(self, u"y"), BuiltinValue(self, u"image_xscale"),
                               BuiltinValue(self, u"image_yscale"), BuiltinValue(self, u"image_angle"),
                               static_cast<int>(static_cast<uint32_t>(ColorRound(BuiltinValue(self, u"image_blend")))),
                               BuiltinValue(self, u"image_alpha"));
  }, 0);
  // Arguments: sprite, image, x, y.
  Reg("draw_sprite", FN {
    if (const CSprite* s = SpriteArg(a)) s->DrawSimple(ImageArg(self, a, 1), Real(a, 2), Real(a, 3));
  }, 4);
  // Arguments 2 to 8 follow draw_self's order: x, y, the two scales, angle, colour and alpha.
  Reg("draw_sprite_ext", FN {
    if (const CSprite* s = SpriteArg(a))
      s->Draw(ImageArg(self, a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Real(a, 6), Colour(a, 7),
              Real(a, 8));
  }, 9);
  // Arguments 2 to 5 go to DrawStretched, drawn with the white blend and full alpha. The _ext form
  // takes colour and alpha from arguments 6 and 7.
  Reg("draw_sprite_stretched", FN {
    if (const CSprite* s = SpriteArg(a))
      s->DrawStretched(ImageArg(self, a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), WHITE, 1);
  }, 6);
  Reg("draw_sprite_stretched_ext", FN {
    if (const CSprite* s = SpriteArg(a))
      s->DrawStretched(ImageArg(self, a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Colour(a, 6), Real(a, 7));
  }, 8);
  // Arguments 2 to 7 go to DrawPart with scale 1 by 1, white and alpha 1. The _ext form supplies
  // those four values from arguments 8 to 11.
  Reg("draw_sprite_part", FN {
    if (const CSprite* s = SpriteArg(a))
      s->DrawPart(ImageArg(self, a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Real(a, 6), Real(a, 7), 1, 1,
                  WHITE, 1);
  }, 8);
  Reg("draw_sprite_part_ext", FN {
    if (const CSprite* s = SpriteArg(a))
      s->DrawPart(ImageArg(self, a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Real(a, 6), Real(a, 7),
                  Real(a, 8), Real(a, 9), Colour(a, 10), Real(a, 11));
  }, 12);
  // Nine reals are followed by four colours from arguments 11 to 14 and alpha from argument 15.
  Reg("draw_sprite_general", FN {
    if (const CSprite* s = SpriteArg(a))
      s->DrawGeneral(ImageArg(self, a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Real(a, 6), Real(a, 7),
                     Real(a, 8), Real(a, 9), Real(a, 10), Colour(a, 11), Colour(a, 12), Colour(a, 13), Colour(a, 14),
                     Real(a, 15));
  }, 16);
  // Scale 1 by 1, the two fixed true flags and the room-sized region are all set here. Only the
  // image and the offsets come from the script.
  Reg("draw_sprite_tiled", FN {
    const CSprite* s = SpriteArg(a);
    if (!s) return;
    double w, h;
    RoomSize(w, h);
    s->DrawTiled(ImageArg(self, a, 1), Real(a, 2), Real(a, 3), 1, 1, true, true, 0, 0, w, h, WHITE, 1);
  }, 4);
  // The script supplies the scales in arguments 4 and 5, and colour and alpha in 6 and 7.
  Reg("draw_sprite_tiled_ext", FN {
    const CSprite* s = SpriteArg(a);
    if (!s) return;
    double w, h;
    RoomSize(w, h);
    s->DrawTiled(ImageArg(self, a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), true, true, 0, 0, w, h,
                 Colour(a, 6), Real(a, 7));
  }, 8);
}

// Backgrounds have no image argument, so every position sits one lower than in the sprite
// routines.
void RegisterBackgrounds() {
  Reg("draw_background", FN {
    UNUSED_ARGS;
    if (const CBackground* b = BackgroundArg(a)) b->DrawSimple(Real(a, 1), Real(a, 2));
  }, 3);
  Reg("draw_background_ext", FN {
    UNUSED_ARGS;
    if (const CBackground* b = BackgroundArg(a))
      b->Draw(Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Colour(a, 6), Real(a, 7));
  }, 8);
  Reg("draw_background_stretched", FN {
    UNUSED_ARGS;
    if (const CBackground* b = BackgroundArg(a)) b->DrawStretched(Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), WHITE, 1);
  }, 5);
  Reg("draw_background_stretched_ext", FN {
    UNUSED_ARGS;
    if (const CBackground* b = BackgroundArg(a))
      b->DrawStretched(Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Colour(a, 5), Real(a, 6));
  }, 7);
  Reg("draw_background_part", FN {
    UNUSED_ARGS;
    if (const CBackground* b = BackgroundArg(a))
      b->DrawPart(Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Real(a, 6), 1, 1, WHITE, 1);
  }, 7);
  Reg("draw_background_part_ext", FN {
    UNUSED_ARGS;
    if (const CBackground* b = BackgroundArg(a))
      b->DrawPart(Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Real(a, 6), Real(a, 7), Real(a, 8),
                  Colour(a, 9), Real(a, 10));
  }, 11);
  Reg("draw_background_general", FN {
    UNUSED_ARGS;
    if (const CBackground* b = BackgroundArg(a))
      b->DrawGeneral(Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Real(a, 6), Real(a, 7), Real(a, 8),
                     Real(a, 9), Colour(a, 10), Colour(a, 11), Colour(a, 12), Colour(a, 13), Real(a, 14));
  }, 15);
  // Uses the same fixed flags and room region as draw_sprite_tiled.
  Reg("draw_background_tiled", FN {
    UNUSED_ARGS;
    const CBackground* b = BackgroundArg(a);
    if (!b) return;
    double w, h;
    RoomSize(w, h);
    b->DrawTiled(Real(a, 1), Real(a, 2), 1, 1, true, true, 0, 0, w, h, WHITE, 1);
  }, 3);
  Reg("draw_background_tiled_ext", FN {
    UNUSED_ARGS;
    const CBackground* b = BackgroundArg(a);
    if (!b) return;
    double w, h;
    RoomSize(w, h);
    b->DrawTiled(Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), true, true, 0, 0, w, h, Colour(a, 5), Real(a, 6));
  }, 7);
}

void RegisterImageTextures() {
  // A negative image gives the caller's own image, as when drawing. A missing sprite leaves the
  // result unset.
  Reg("sprite_get_texture", FN {
    if (const CSprite* s = SpriteArg(a, "Trying to get texture from non-existing sprite."))
      r.SetReal(s->GetTexture(ImageArg(self, a, 1)));
  }, 2);
  // Only the index is read, since GetTexture takes no image here.
  Reg("background_get_texture", FN {
    UNUSED_ARGS;
    if (const CBackground* b = BackgroundArg(a, "Trying to get texture from non-existing background."))
      r.SetReal(b->GetTexture());
  }, 1);
}

#undef FN
#undef UNUSED_ARGS
}  // namespace

void RegisterImageDrawFunctions() {
  RegisterSprites();
  RegisterBackgrounds();
  RegisterImageTextures();
}
