/*
 * Registers the script functions for text: setting the font and alignment, measuring a text block,
 * and drawing text in plain, extended, transformed and coloured forms. Each registration is a
 * lambda that reads its arguments from the RValue array by position, converts them with Real or
 * Int, and forwards them to the text measuring or drawing routines. Text arguments pass through
 * DrawnText or MeasuredText. Because of this, a real is drawn as its written number but measures
 * as an empty string. The plain forms pass -1 for the two values that the _ext forms take from the
 * script.
 */
#include "graphics/Graphics_TextFunctions.h"

#include "data/Data_Text.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Util.h"
#include "script/Code_Function.h"
#include "script/Function_Math.h"

namespace {

// Lambda header matching the registered routine's signature; the two instance pointers are
// unnamed, and argc and r are cast to void where unused.
#define FN [](CInstance*, CInstance*, int argc, RValue* a, RValue& r)

double Real(const RValue* a, int i) { return a[i].val; }
// Goes through RoundInt: halves round to even, NaN gives 0 and out-of-range values saturate, so
// 2.5 gives 2 and 3.5 gives 4.
int Int(const RValue* a, int i) { return RoundInt(a[i].val); }

void Reg(const char* name, TRoutine f, int args) { FunctionRegister(U16(name), f, args); }

// The drawing functions show a real as `string` writes it.
std::u16string DrawnText(const RValue& v) {
  if (v.IsString()) return v.Text();
  // When NumberToText yields no value, the word ERROR is drawn in place of the number.
  return NumberToText(v.val).value_or(U16("ERROR"));
}

// The measuring functions take a real as the empty string.
std::u16string MeasuredText(const RValue& v) { return v.IsString() ? v.Text() : std::u16string(); }

void RegisterState() {
  Reg("draw_set_font", FN { (void)argc, (void)r; TextSetFont(Int(a, 0)); }, 1);
  Reg("draw_set_halign", FN { (void)argc, (void)r; TextSetHAlign(Int(a, 0)); }, 1);
  Reg("draw_set_valign", FN { (void)argc, (void)r; TextSetVAlign(Int(a, 0)); }, 1);
}

void RegisterMeasure() {
  // The -1, -1 pair is what the plain forms use where the _ext forms pass a[1] and a[2] from the
  // script.
  Reg("string_width", FN { (void)argc; r.SetReal(TextBlockWidth(MeasuredText(a[0]), -1, -1)); }, 1);
  Reg("string_height", FN { (void)argc; r.SetReal(TextBlockHeight(MeasuredText(a[0]), -1, -1)); }, 1);
  Reg("string_width_ext", FN {
    (void)argc;
    r.SetReal(TextBlockWidth(MeasuredText(a[0]), Int(a, 1), Int(a, 2)));
  }, 3);
  Reg("string_height_ext", FN {
    (void)argc;
    r.SetReal(TextBlockHeight(MeasuredText(a[0]), Int(a, 1), Int(a, 2)));
  }, 3);
}

void RegisterDraw() {
  Reg("draw_text", FN {
    (void)argc, (void)r;
    DrawTextBlock(Real(a, 0), Real(a, 1), DrawnText(a[2]), -1, -1, DrawGetColour(), DrawGetAlpha());
  }, 3);
  Reg("draw_text_ext", FN {
    (void)argc, (void)r;
    DrawTextBlock(Real(a, 0), Real(a, 1), DrawnText(a[2]), Int(a, 3), Int(a, 4), DrawGetColour(), DrawGetAlpha());
  }, 5);
  Reg("draw_text_transformed", FN {
    (void)argc, (void)r;
    DrawTextBlockTransformed(Real(a, 0), Real(a, 1), DrawnText(a[2]), -1, -1, Real(a, 3), Real(a, 4), Real(a, 5),
                             DrawGetColour(), DrawGetAlpha());
  }, 6);
  Reg("draw_text_ext_transformed", FN {
    (void)argc, (void)r;
    DrawTextBlockTransformed(Real(a, 0), Real(a, 1), DrawnText(a[2]), Int(a, 3), Int(a, 4), Real(a, 5), Real(a, 6),
                             Real(a, 7), DrawGetColour(), DrawGetAlpha());
  }, 8);
  // The coloured forms take four corner colours and their own alpha from the arguments, so the
  // current draw colour and alpha are not used here.
  Reg("draw_text_color", FN {
    (void)argc, (void)r;
    DrawTextBlockColor(Real(a, 0), Real(a, 1), DrawnText(a[2]), -1, -1, Int(a, 3), Int(a, 4), Int(a, 5), Int(a, 6),
                       Real(a, 7));
  }, 8);
  Reg("draw_text_transformed_color", FN {
    (void)argc, (void)r;
    DrawTextBlockTransformedColor(Real(a, 0), Real(a, 1), DrawnText(a[2]), -1, -1, Real(a, 3), Real(a, 4),
                                  Real(a, 5), Int(a, 6), Int(a, 7), Int(a, 8), Int(a, 9), Real(a, 10));
  }, 11);
  Reg("draw_text_ext_color", FN {
    (void)argc, (void)r;
    DrawTextBlockColor(Real(a, 0), Real(a, 1), DrawnText(a[2]), Int(a, 3), Int(a, 4), Int(a, 5), Int(a, 6),
                       Int(a, 7), Int(a, 8), Real(a, 9));
  }, 10);
  Reg("draw_text_ext_transformed_color", FN {
    (void)argc, (void)r;
    DrawTextBlockTransformedColor(Real(a, 0), Real(a, 1), DrawnText(a[2]), Int(a, 3), Int(a, 4), Real(a, 5),
                                  Real(a, 6), Real(a, 7), Int(a, 8), Int(a, 9), Int(a, 10), Int(a, 11), Real(a, 12));
  }, 13);
}

}  // namespace

// Registers the three groups in a fixed order: state setters, then measuring, then drawing.
void RegisterFontFunctions() {
  RegisterState();
  RegisterMeasure();
  RegisterDraw();
}
