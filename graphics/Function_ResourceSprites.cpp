// Script functions over the sprite and background tables: queries, additions
// from files, the screen, surfaces, colours and gradients, replacing, copying,
// merging, saving and deleting.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "data/BM32_Image.h"
#include "graphics/Background_Gradient.h"
#include "graphics/Background_Main.h"
#include "graphics/Function_Resource.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Screenshot.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Sprite_Main.h"
#include "platform/Platform_Path.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"

namespace {

int Int(const RValue& v) { return RoundToInt(v.val); }
// Here 0.5 counts as true. FlagAbove, used by the create and add-from routines, needs more than
// 0.5.
bool Flag(const RValue& v) { return v.val >= 0.5; }
bool FlagAbove(const RValue& v) { return v.val > 0.5; }
// A mode argument truncated toward zero (0.5 is 0, -1.5 is -1).
int Truncated(const RValue& v) {
  // The value is truncated toward zero, then clamped to plus or minus one billion so the cast
  // stays within int range: 2e10 becomes 1000000000.
  double t = std::trunc(v.val);
  return t > 1e9 ? 1000000000 : t < -1e9 ? -1000000000 : static_cast<int>(t);
}
// The script's text is resolved by PathFromGame before any loader sees it.
std::filesystem::path GameFile(const RValue& v) { return PathFromGame(v.Text()); }
void Reg(const char* name, TRoutine routine, int argnumb) { FunctionRegisterAscii(name, routine, argnumb); }
void SetBool(RValue& r, bool b) { r.SetReal(b ? 1 : 0); }

bool IsPngName(const std::u16string& fname) {
  // A name shorter than four characters cannot end in ".png".
  if (fname.size() < 4) return false;
  std::u16string ext = fname.substr(fname.size() - 4);
  // Only ASCII capitals are lowered, so both "a.PNG" and "a.Png" match.
  for (char16_t& c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return ext == u".png";
}

// An image to a file of the game: a PNG with its alpha for ".png", else a
// 32-bit BMP. Write failures are not reported.
void SaveImage(const std::u16string& fname, const TBitmap32& image) {
  // The PNG branch resolves the name with PathFromGame. The other branch passes the script's text
  // to SavePicture as given.
  if (IsPngName(fname)) image.SaveToImageFile(PathFromGame(fname));
  else SavePicture(fname, image, false);
}

// The captures give an empty bitmap when there is nothing to capture.
TBitmap32 Screen(const RValue* a) {
  TBitmap32 b;
  // Arguments 0 to 3 set the region. Routines that take a sprite first pass a + 1, so these then
  // read arguments 1 to 4.
  Device().CaptureScreen(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), b);
  return b;
}
TBitmap32 Surface(const RValue* a) {
  TBitmap32 b;
  // Takes five arguments: the surface, then its region.
  SurfaceToBitmap(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4]), b);
  return b;
}

// ---- table operations shared by sprites and backgrounds ----

// A new slot loaded by `load`; its index, or -1 with the slot gone again.
template <class T, class F>
int AddLoaded(CResourceMain<T>& table, F load) {
  // The slot is added first so its index is known. The item is built separately and put into the
  // slot only if load succeeds.
  int ind = table.Add();
  auto item = std::make_unique<T>();
  if (!load(*item)) {
    // No other slot is added between Add and this call, so the last slot is the one just added.
    table.RemoveLast();
    return -1;
  }
  table.Put(ind, std::move(item));
  return ind;
}

// A new slot made by `make`, whatever it gives.
template <class T, class F>
int AddMade(CResourceMain<T>& table, F make) {
  int ind = table.Add();
  // make works on the object Add left in the slot. The index is returned whether or not make fills
  // it, for example with an empty capture or a refused size.
  make(*table.Get(ind));
  return ind;
}

// ---- sprites ----

CSprite* Sprite(const RValue& v) { return Sprites().Get(Int(v)); }

template <class F>
void SpriteGetter(RValue& r, const RValue& ind, F get) {
  const CSprite* s = Sprite(ind);
  // Returns -1 for a missing sprite, else the field as a number.
  r.SetReal(s ? get(*s) : -1);
}

void RegisterSpriteQueries() {
  Reg("sprite_exists", QL_HANDLER { SetBool(r, Sprites().Exists(Int(a[0]))); }, 1);
  TRoutine name = QL_HANDLER { r.SetString(Sprites().Name(Int(a[0]))); };
  Reg("sprite_name", name, 1);
  Reg("sprite_get_name", name, 1);
  Reg("sprite_get_number", QL_HANDLER { SpriteGetter(r, a[0], [](const CSprite& s) { return s.i_numb; }); }, 1);
  Reg("sprite_get_width", QL_HANDLER { SpriteGetter(r, a[0], [](const CSprite& s) { return s.GetWidth(); }); }, 1);
  Reg("sprite_get_height", QL_HANDLER {
    SpriteGetter(r, a[0], [](const CSprite& s) { return s.GetHeight(); });
  }, 1);
  Reg("sprite_get_xoffset", QL_HANDLER { SpriteGetter(r, a[0], [](const CSprite& s) { return s.i_xorig; }); }, 1);
  Reg("sprite_get_yoffset", QL_HANDLER { SpriteGetter(r, a[0], [](const CSprite& s) { return s.i_yorig; }); }, 1);
  Reg("sprite_get_bbox_left", QL_HANDLER {
    SpriteGetter(r, a[0], [](const CSprite& s) { return s.i_bbox.left; });
  }, 1);
  Reg("sprite_get_bbox_right", QL_HANDLER {
    SpriteGetter(r, a[0], [](const CSprite& s) { return s.i_bbox.right; });
  }, 1);
  Reg("sprite_get_bbox_top", QL_HANDLER {
    SpriteGetter(r, a[0], [](const CSprite& s) { return s.i_bbox.top; });
  }, 1);
  Reg("sprite_get_bbox_bottom", QL_HANDLER {
    SpriteGetter(r, a[0], [](const CSprite& s) { return s.i_bbox.bottom; });
  }, 1);
}

void RegisterSpriteChanges() {
  // A missing sprite changes nothing and is not reported.
  Reg("sprite_set_offset", QL_HANDLER {
    if (CSprite* s = Sprite(a[0])) {
      s->i_xorig = Int(a[1]);
      s->i_yorig = Int(a[2]);
    }
  }, 3);
  // Both sprites must exist. Otherwise nothing happens and nothing is reported.
  Reg("sprite_set_alpha_from_sprite", QL_HANDLER {
    CSprite* s = Sprite(a[0]);
    CSprite* from = Sprite(a[1]);
    if (s && from) s->SetAlphaFromSprite(*from);
  }, 2);
  // The capture is taken before the slot is added. Arguments 4 to 7 go to CreateFromBitmap: the
  // first is truncated, and the second needs more than 0.5 to count as true.
  Reg("sprite_create_from_screen", QL_HANDLER {
    TBitmap32 capture = Screen(a);
    r.SetReal(AddMade(Sprites(), [&](CSprite& s) {
      s.CreateFromBitmap(capture, Truncated(a[4]), FlagAbove(a[5]), Int(a[6]), Int(a[7]));
    }));
  }, 8);
  // Every argument sits one later than in the screen form, because argument 0 names the surface.
  Reg("sprite_create_from_surface", QL_HANDLER {
    TBitmap32 capture = Surface(a);
    r.SetReal(AddMade(Sprites(), [&](CSprite& s) {
      s.CreateFromBitmap(capture, Truncated(a[5]), FlagAbove(a[6]), Int(a[7]), Int(a[8]));
    }));
  }, 9);
  // The flags come from arguments 5 and 6, after the region in arguments 1 to 4.
  Reg("sprite_add_from_screen", QL_HANDLER {
    CSprite* s = Sprite(a[0]);
    if (!s) return ReportError("Trying to add to non-existing sprite.");
    s->AddFromBitmap(Screen(a + 1), FlagAbove(a[5]), FlagAbove(a[6]));
  }, 7);
  // The surface and region are in arguments 1 to 5, the flags in 6 and 7.
  Reg("sprite_add_from_surface", QL_HANDLER {
    CSprite* s = Sprite(a[0]);
    if (!s) return ReportError("Trying to add to non-existing sprite.");
    s->AddFromBitmap(Surface(a + 1), FlagAbove(a[6]), FlagAbove(a[7]));
  }, 8);
}

void RegisterSpriteFiles() {
  // Returns the new index. When LoadFromFile fails it returns -1 and the slot is removed again.
  Reg("sprite_add", QL_HANDLER {
    r.SetReal(AddLoaded(Sprites(), [&](CSprite& s) {
      return s.LoadFromFile(GameFile(a[0]), Int(a[1]), Flag(a[2]), Flag(a[3]), Int(a[4]), Int(a[5]));
    }));
  }, 6);
  Reg("sprite_add_sprite", QL_HANDLER {
    r.SetReal(AddLoaded(Sprites(), [&](CSprite& s) { return s.LoadFromSpriteFile(GameFile(a[0])); }));
  }, 1);
  // Returns 1 or 0 from ReplaceLoaded. A missing sprite is reported and leaves the result unset.
  Reg("sprite_replace", QL_HANDLER {
    int ind = Int(a[0]);
    if (!Sprites().Exists(ind)) return ReportError("Trying to replace non-existing sprite.");
    SetBool(r, Sprites().ReplaceLoaded(ind, [&](CSprite& s) {
      return s.LoadFromFile(GameFile(a[1]), Int(a[2]), Flag(a[3]), Flag(a[4]), Int(a[5]), Int(a[6]));
    }));
  }, 7);
  Reg("sprite_replace_sprite", QL_HANDLER {
    int ind = Int(a[0]);
    if (!Sprites().Exists(ind)) return ReportError("Trying to replace non-existing sprite.");
    SetBool(r, Sprites().ReplaceLoaded(ind, [&](CSprite& s) { return s.LoadFromSpriteFile(GameFile(a[1])); }));
  }, 2);
}

void RegisterSpriteTable() {
  Reg("sprite_delete", QL_HANDLER {
    if (!Sprites().Delete(Int(a[0]))) ReportError("Trying to delete non-existing sprite.");
  }, 1);
  // Duplicate returns a negative index when the source sprite is missing.
  Reg("sprite_duplicate", QL_HANDLER {
    int copy = Sprites().Duplicate(Int(a[0]));
    if (copy < 0) return ReportError("Trying to duplicate non-existing sprite.");
    r.SetReal(copy);
  }, 1);
  Reg("sprite_assign", QL_HANDLER {
    if (!Sprites().Assign(Int(a[0]), Int(a[1]))) ReportError("Error assigning a sprite.");
  }, 2);
  // The target is checked first, so with both missing only the target is reported.
  Reg("sprite_merge", QL_HANDLER {
    CSprite* to = Sprite(a[0]);
    CSprite* from = Sprite(a[1]);
    if (!to) return ReportError("Trying to merge to non-existing sprite.");
    if (!from) return ReportError("Trying to merge from non-existing sprite.");
    to->AddFromSprite(*from);
  }, 2);
  // The empty-name check comes after the sprite check. GetBitmap may give nothing for the image,
  // and then nothing is saved.
  Reg("sprite_save", QL_HANDLER {
    const CSprite* s = Sprite(a[0]);
    if (!s) return ReportError("Trying to save non-existing sprite bitmap.");
    if (a[2].Text().empty()) return ReportError("Trying to save sprite bitmap to empty image file name.");
    if (auto image = s->GetBitmap(Int(a[1]))) SaveImage(a[2].Text(), *image);
  }, 3);
  // A sprite with no frames saves nothing and reports nothing. The pixel count is computed in 64
  // bits so it cannot overflow before the limit check: 64 by 64 with 10 frames gives a 640 by 64
  // strip of 40960 pixels. Frame i is drawn at x = i * w. The strip goes through SaveToImageFile
  // whatever the extension, unlike SaveImage.
  Reg("sprite_save_strip", QL_HANDLER {
    const CSprite* s = Sprite(a[0]);
    if (!s) return ReportError("Trying to save non-existing sprite bitmap.");
    if (a[1].Text().empty()) return ReportError("Trying to save sprite bitmap to empty image file name.");
    if (s->i_bitmap.empty()) return;
    const int w = s->GetWidth(), h = s->GetHeight(), n = static_cast<int>(s->i_bitmap.size());
    if (static_cast<int64_t>(w) * n * h > kMaxImagePixels) return;
    TBitmap32 strip(w * n, h);
    for (int i = 0; i < n; ++i) strip.Draw(i * w, 0, s->i_bitmap[i]);
    strip.SaveToImageFile(PathFromGame(a[1].Text()));
  }, 2);
  // Arguments 3 to 6 form the rectangle in RRect's field order.
  Reg("sprite_collision_mask", QL_HANDLER {
    CSprite* s = Sprite(a[0]);
    if (!s) return ReportError("Trying to set collision mode for non-existing sprite.");
    s->ComputeMask(Flag(a[1]), Int(a[2]), RRect{Int(a[3]), Int(a[4]), Int(a[5]), Int(a[6])}, Int(a[7]), Int(a[8]));
  }, 9);
}

// ---- backgrounds ----

CBackground* Background(const RValue& v) { return Backgrounds().Get(Int(v)); }

// Pictures made from sizes that scripts give stay within what any decoder
// would make; anything larger is refused before allocating.
bool SizeAllowed(int w, int h) {
  // A refused size is reported with both of its dimensions.
  if (GradientSizeAllowed(w, h)) return true;
  ReportError(u"Background of " + Utf8ToUtf16(std::to_string(w)) + u" x " + Utf8ToUtf16(std::to_string(h)) +
              u" pixels is too large.");
  return false;
}

void RegisterBackgroundQueries() {
  Reg("background_exists", QL_HANDLER { SetBool(r, Backgrounds().Exists(Int(a[0]))); }, 1);
  TRoutine name = QL_HANDLER { r.SetString(Backgrounds().Name(Int(a[0]))); };
  Reg("background_name", name, 1);
  Reg("background_get_name", name, 1);
  // Returns -1 for a missing background.
  Reg("background_get_width", QL_HANDLER {
    const CBackground* b = Background(a[0]);
    r.SetReal(b ? b->GetWidth() : -1);
  }, 1);
  Reg("background_get_height", QL_HANDLER {
    const CBackground* b = Background(a[0]);
    r.SetReal(b ? b->GetHeight() : -1);
  }, 1);
}

void RegisterBackgroundChanges() {
  // Both backgrounds must exist. Otherwise nothing happens and nothing is reported.
  Reg("background_set_alpha_from_background", QL_HANDLER {
    CBackground* b = Background(a[0]);
    CBackground* from = Background(a[1]);
    if (b && from) b->SetAlphaFromBackground(*from);
  }, 2);
  // The region comes from arguments 0 to 3, and the two flags from 4 and 5 with Flag's 0.5
  // threshold.
  Reg("background_create_from_screen", QL_HANDLER {
    TBitmap32 capture = Screen(a);
    r.SetReal(AddMade(Backgrounds(), [&](CBackground& b) { b.CreateFromBitmap(capture, Flag(a[4]), Flag(a[5])); }));
  }, 6);
  Reg("background_create_from_surface", QL_HANDLER {
    TBitmap32 capture = Surface(a);
    r.SetReal(AddMade(Backgrounds(), [&](CBackground& b) { b.CreateFromBitmap(capture, Flag(a[5]), Flag(a[6])); }));
  }, 7);
  // The size is checked before the slot is added. A refused size still adds a slot and returns its
  // index, left as Add made it.
  Reg("background_create_color", QL_HANDLER {
    int w = Int(a[0]), h = Int(a[1]);
    bool allowed = SizeAllowed(w, h);
    r.SetReal(AddMade(Backgrounds(), [&](CBackground& b) {
      if (allowed) b.CreateColor(w, h, Int(a[2]));
    }));
  }, 3);
  // Arguments 2 to 4 go to CreateGradient, but only when the size is allowed.
  Reg("background_create_gradient", QL_HANDLER {
    int w = Int(a[0]), h = Int(a[1]);
    bool allowed = SizeAllowed(w, h);
    r.SetReal(AddMade(Backgrounds(), [&](CBackground& b) {
      if (allowed) b.CreateGradient(w, h, Int(a[2]), Int(a[3]), Int(a[4]));
    }));
  }, 5);
}

void RegisterBackgroundFiles() {
  // Returns -1 when LoadFromFile fails, and the slot is removed.
  Reg("background_add", QL_HANDLER {
    r.SetReal(AddLoaded(Backgrounds(), [&](CBackground& b) {
      return b.LoadFromFile(GameFile(a[0]), Flag(a[1]), Flag(a[2]));
    }));
  }, 3);
  Reg("background_add_background", QL_HANDLER {
    r.SetReal(AddLoaded(Backgrounds(), [&](CBackground& b) { return b.LoadFromBackgroundFile(GameFile(a[0])); }));
  }, 1);
  // Returns 1 or 0. A missing background is reported and the result left unset.
  Reg("background_replace", QL_HANDLER {
    int ind = Int(a[0]);
    if (!Backgrounds().Exists(ind)) return ReportError("Trying to replace non-existing background.");
    SetBool(r, Backgrounds().ReplaceLoaded(ind, [&](CBackground& b) {
      return b.LoadFromFile(GameFile(a[1]), Flag(a[2]), Flag(a[3]));
    }));
  }, 4);
  Reg("background_replace_background", QL_HANDLER {
    int ind = Int(a[0]);
    if (!Backgrounds().Exists(ind)) return ReportError("Trying to replace non-existing background.");
    SetBool(r, Backgrounds().ReplaceLoaded(ind, [&](CBackground& b) {
      return b.LoadFromBackgroundFile(GameFile(a[1]));
    }));
  }, 2);
}

void RegisterBackgroundTable() {
  Reg("background_delete", QL_HANDLER {
    if (!Backgrounds().Delete(Int(a[0]))) ReportError("Trying to delete non-existing background.");
  }, 1);
  Reg("background_duplicate", QL_HANDLER {
    int copy = Backgrounds().Duplicate(Int(a[0]));
    if (copy < 0) return ReportError("Trying to duplicate non-existing background.");
    r.SetReal(copy);
  }, 1);
  Reg("background_assign", QL_HANDLER {
    if (!Backgrounds().Assign(Int(a[0]), Int(a[1]))) ReportError("Error assigning a background.");
  }, 2);
  // Takes no image argument. GetBitmap may give nothing, and then nothing is saved.
  Reg("background_save", QL_HANDLER {
    const CBackground* b = Background(a[0]);
    if (!b) return ReportError("Trying to save non-existing background bitmap.");
    if (a[1].Text().empty()) return ReportError("Trying to save background bitmap to empty image file name.");
    if (auto image = b->GetBitmap()) SaveImage(a[1].Text(), *image);
  }, 2);
}

}  // namespace

void RegisterSpriteResourceFunctions() {
  RegisterSpriteQueries();
  RegisterSpriteChanges();
  RegisterSpriteFiles();
  RegisterSpriteTable();
}

void RegisterBackgroundResourceFunctions() {
  RegisterBackgroundQueries();
  RegisterBackgroundChanges();
  RegisterBackgroundFiles();
  RegisterBackgroundTable();
}
