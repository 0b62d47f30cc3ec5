/*
 * Registers all built-in function libraries in one pass, calling each library's registration
 * routine in turn. The debug library's routine is declared directly in this file instead of coming
 * from an included header.
 */
#include "script/Code_Function.h"

#include "datafiles/Data_Structures.h"
#include "datafiles/Function_File.h"
#include "effects/Function_Motion.h"
#include "script/Code_Script.h"
#include "script/Function_Date.h"
#include "script/Function_Game.h"
#include "script/Function_Math.h"
#include "script/Function_String.h"

#include "graphics/Function_Graphics.h"
#include "graphics/Graphics_Functions.h"
#include "graphics/Graphics_TextFunctions.h"
#include "sound/Function_Sound.h"
#include "world/Input_Functions.h"
#include "world/Instance_Main.h"
#include "world/Path_Main.h"
#include "runner/Run_Save.h"

void DebugFunctionsRegister();

// Each function library adds its registration call here, in a fixed order, so
// that built-in indices are the same in every run.
void FunctionsRegisterAll() {
  // The flag is set before any routine runs, so a second call, or one made from inside a
  // registration routine, returns at once instead of registering again.
  static bool done = false;
  if (done) return;
  done = true;
  ScriptFunctionsRegister();
  DebugFunctionsRegister();
  RegisterMathFunctions();
  RegisterStringFunctions();
  RegisterDataStructureFunctions();
  RegisterFileFunctions();
  RegisterDateFunctions();
  RegisterDisplayFunctions();
  RegisterGraphicsFunctions();
  RegisterFontFunctions();
  RegisterInputFunctions();
  RegisterSoundFunctions();
  RegisterWorldFunctions();
  RegisterPathFunctions();
  RegisterTileFunctions();
  RegisterGameFunctions();
  RegisterPlacementFunctions();
  RegisterSavedGameFunctions();
}
