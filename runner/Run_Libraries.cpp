/*
 * Registers the script language's built-in function libraries in one fixed order and records which
 * span of the function table each one filled. FunctionsRegisterAll walks kLibraries and reads the
 * table size before and after each register call; those two sizes become that library's [first,
 * end) range. FunctionLibraries runs the registration first and then hands out those ranges.
 * CodeInitialize registers the built-in variables, then the functions, then the constants.
 */
#include "runner/Run_Libraries.h"

#include "datafiles/Data_Structures.h"
#include "datafiles/Function_File.h"
#include "dialogs/Function_Dialogs.h"
#include "effects/Function_Motion.h"
#include "effects/Function_Particles.h"
#include "extensions/Extension_Main.h"
#include "graphics/Function_3D.h"
#include "graphics/Function_Graphics.h"
#include "graphics/Function_Resource.h"
#include "graphics/Graphics_Functions.h"
#include "graphics/Graphics_TextFunctions.h"
#include "multiplayer/Function_Multiplayer.h"
#include "runner/Run_Save.h"
#include "script/Code_Function.h"
#include "script/Code_Constant.h"
#include "script/Code_Script.h"
#include "script/Code_Variable.h"
#include "script/Function_Date.h"
#include "script/Function_Debug.h"
#include "script/Function_Game.h"
#include "script/Function_Math.h"
#include "script/Function_String.h"
#include "sound/Function_Sound.h"
#include "world/Function_Resource.h"
#include "world/Input_Functions.h"
#include "world/Instance_Main.h"
#include "world/Path_Main.h"
#include "world/actions/Action_Library.h"

namespace {

// The order of this list is the order of the function table: a new library
// goes at the end, never in between. The titles head the function reference.
struct RLibrary {
  // Everything this call adds to FunctionTable between the two size readings counts as this
  // library's functions.
  void (*l_register)();
  const char* l_title;
};
// Consecutive ranges meet, because the table size is read again right before each call: each
// library's first is the previous library's end.
constexpr RLibrary kLibraries[] = {
    {ScriptFunctionsRegister, "Scripts"},
    {DebugFunctionsRegister, "Messages and errors"},
    {RegisterMathFunctions, "Numbers and random values"},
    {RegisterStringFunctions, "Strings"},
    {RegisterDataStructureFunctions, "Data structures"},
    {RegisterFileFunctions, "Files, INI files, registry and programs"},
    {RegisterDateFunctions, "Dates and times"},
    {RegisterDisplayFunctions, "Display, window, shapes and textures"},
    {RegisterGraphicsFunctions, "Colours, surfaces, sprites and backgrounds drawn, transitions"},
    {RegisterFontFunctions, "Text"},
    {RegisterInputFunctions, "Keyboard, mouse and joysticks"},
    {RegisterSoundFunctions, "Sound"},
    {RegisterWorldFunctions, "Instances, rooms and the game"},
    {RegisterPathFunctions, "Paths"},
    {RegisterMotionPlanningFunctions, "Motion planning"},
    {RegisterTileFunctions, "Tiles"},
    {RegisterGameFunctions, "Code at run time, variables by name, clipboard and process"},
    {RegisterPlacementFunctions, "Motion and placement"},
    {RegisterSavedGameFunctions, "Saved games"},
    {RegisterExtensionFunctions, "Native libraries"},
    {RegisterActionFunctions, "The action library"},
    {RegisterParticleFunctions, "Particles and effects"},
    {RegisterMultiplayerFunctions, "Multiplayer"},
    {RegisterDialogFunctions, "Dialogs, menus, highscores, splash screens and game information"},
    {RegisterSpriteResourceFunctions, "Sprites as resources"},
    {RegisterBackgroundResourceFunctions, "Backgrounds as resources"},
    {RegisterFontResourceFunctions, "Fonts as resources"},
    {RegisterTimeLineResourceFunctions, "Time lines as resources"},
    {RegisterObjectResourceFunctions, "Objects as resources"},
    {RegisterRoomResourceFunctions, "Rooms as resources"},
    {Register3DFunctions, "3D mode, lights, transformations and models"},
};

// Kept in a function-local static, so it exists on first use; only FunctionsRegisterAll ever fills
// it.
std::vector<RFunctionLibrary>& Ranges() {
  static std::vector<RFunctionLibrary> ranges;
  return ranges;
}

}  // namespace

void FunctionsRegisterAll() {
  // The flag is set before the loop, so a register function that reaches FunctionsRegisterAll
  // again returns at once instead of registering every library twice.
  static bool done = false;
  if (done) return;
  done = true;
  for (const RLibrary& library : kLibraries) {
    size_t first = FunctionTable().size();
    library.l_register();
    // Example: with 40 functions already in the table and a library adding 12, its range is
    // {title, 40, 52}; a library adding none gets first equal to end.
    Ranges().push_back({library.l_title, first, FunctionTable().size()});
  }
}

const std::vector<RFunctionLibrary>& FunctionLibraries() {
  FunctionsRegisterAll();
  return Ranges();
}

void CodeInitialize() {
  BuiltinVarsRegisterAll();
  FunctionsRegisterAll();
  ConstantsRegisterBuiltin();
}
