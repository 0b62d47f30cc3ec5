#include "script/Code_Function.h"
#include "script/Code_Script.h"

void DebugFunctionsRegister();

// Each function library adds its registration call here, in a fixed order, so
// that built-in indices are the same in every run.
void FunctionsRegisterAll() {
  static bool done = false;
  if (done) return;
  done = true;
  ScriptFunctionsRegister();
  DebugFunctionsRegister();
}
