// Script functions over the font table: queries, fonts from system font names
// and from sprites, replacing and deleting.
#include <memory>

#include "graphics/Font_Main.h"
#include "graphics/Function_Resource.h"
#include "graphics/Sprite_Main.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"

namespace {

int Int(const RValue& v) { return RoundToInt(v.val); }
// The threshold is 0.5: 0.5 is true and 0.49 is false.
bool Flag(const RValue& v) { return v.val >= 0.5; }
void Reg(const char* name, TRoutine routine, int argnumb) { FunctionRegisterAscii(name, routine, argnumb); }

// A null result stands for no font. Getter and font_get_fontname both check for it.
const CFont* Font(const RValue& v) { return Fonts().Get(Int(v)); }

template <class F>
void Getter(RValue& r, const RValue& ind, F get) {
  const CFont* f = Font(ind);
  // A missing font reads as -1. Otherwise bold and italic read as 1 or 0.
  r.SetReal(f ? get(*f) : -1);
}

// A font made by `make` in slot ind (a new one when ind is -1); the font it
// replaces is freed. Returns the slot.
template <class F>
int PutFont(int ind, F make) {
  // The font is built in full before any slot is taken, so a new slot is added only after make
  // returns.
  auto font = std::make_unique<CFont>();
  make(*font);
  if (ind < 0) ind = Fonts().Add();
  // Put stores the new font into the slot, whether the slot is fresh or already in use.
  Fonts().Put(ind, std::move(font));
  return ind;
}

void RegisterQueries() {
  Reg("font_exists", QL_HANDLER { r.SetReal(Fonts().Exists(Int(a[0])) ? 1 : 0); }, 1);
  // One routine serves both names.
  TRoutine name = QL_HANDLER { r.SetString(Fonts().Name(Int(a[0]))); };
  Reg("font_name", name, 1);
  Reg("font_get_name", name, 1);
  Reg("font_get_fontname", QL_HANDLER {
    const CFont* f = Font(a[0]);
    r.SetString(f ? f->s_name : std::u16string());
  }, 1);
  Reg("font_get_size", QL_HANDLER { Getter(r, a[0], [](const CFont& f) { return f.s_size; }); }, 1);
  Reg("font_get_bold", QL_HANDLER { Getter(r, a[0], [](const CFont& f) { return f.s_bold ? 1 : 0; }); }, 1);
  Reg("font_get_italic", QL_HANDLER { Getter(r, a[0], [](const CFont& f) { return f.s_italic ? 1 : 0; }); }, 1);
  Reg("font_get_first", QL_HANDLER { Getter(r, a[0], [](const CFont& f) { return f.s_first; }); }, 1);
  Reg("font_get_last", QL_HANDLER { Getter(r, a[0], [](const CFont& f) { return f.s_last; }); }, 1);
}

void RegisterChanges() {
  // Arguments 0 to 5 go to CreateFont in order. The result is the new slot.
  Reg("font_add", QL_HANDLER {
    r.SetReal(PutFont(-1, [&](CFont& f) {
      f.CreateFont(a[0].Text(), Int(a[1]), Flag(a[2]), Flag(a[3]), Int(a[4]), Int(a[5]));
    }));
  }, 6);
  // The sprite is checked before a slot is added, so a missing sprite adds nothing and leaves the
  // result unset.
  Reg("font_add_sprite", QL_HANDLER {
    int spr = Int(a[0]);
    if (!Sprites().Exists(spr)) return ReportError("Trying to create font from non-existing sprite.");
    r.SetReal(PutFont(-1, [&](CFont& f) { f.CreateFromSprite(spr, Int(a[1]), Flag(a[2]), Int(a[3])); }));
  }, 4);
  // Returns 1 once the font is replaced. A missing font is reported and the result left unset.
  Reg("font_replace", QL_HANDLER {
    int ind = Int(a[0]);
    if (!Fonts().Exists(ind)) return ReportError("Trying to replace non-existing font.");
    PutFont(ind, [&](CFont& f) {
      f.CreateFont(a[1].Text(), Int(a[2]), Flag(a[3]), Flag(a[4]), Int(a[5]), Int(a[6]));
    });
    r.SetReal(1);
  }, 7);
  // The font is checked before the sprite, so only the first missing one is reported.
  Reg("font_replace_sprite", QL_HANDLER {
    int ind = Int(a[0]), spr = Int(a[1]);
    if (!Fonts().Exists(ind)) return ReportError("Trying to replace non-existing font.");
    if (!Sprites().Exists(spr)) return ReportError("Trying to replace font from non-existing sprite.");
    PutFont(ind, [&](CFont& f) { f.CreateFromSprite(spr, Int(a[2]), Flag(a[3]), Int(a[4])); });
    r.SetReal(1);
  }, 5);
  // Delete returning false is what triggers the report.
  Reg("font_delete", QL_HANDLER {
    if (!Fonts().Delete(Int(a[0]))) ReportError("Trying to delete non-existing font.");
  }, 1);
}

}  // namespace

void RegisterFontResourceFunctions() {
  RegisterQueries();
  RegisterChanges();
}
