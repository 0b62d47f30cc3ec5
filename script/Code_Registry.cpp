#include "script/Code_Function.h"

#include "graphics/Graphics_Functions.h"
#include "graphics/Graphics_TextFunctions.h"

// Each function library adds its registration call here, in a fixed order, so
// that built-in indices are the same in every run.
void FunctionsRegisterAll() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterDisplayFunctions();
  RegisterFontFunctions();
}
