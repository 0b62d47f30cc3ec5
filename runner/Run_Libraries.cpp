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
// goes at the end, never in between.
constexpr void (*kLibraries[])() = {
    ScriptFunctionsRegister,        // script: scripts, code execution, variables
    DebugFunctionsRegister,         // script: messages and errors
    RegisterMathFunctions,          // script
    RegisterStringFunctions,        // script
    RegisterDataStructureFunctions, // datafiles
    RegisterFileFunctions,          // datafiles: files, INI, registry, programs
    RegisterDateFunctions,          // script
    RegisterDisplayFunctions,       // graphics: display, window, screen
    RegisterGraphicsFunctions,      // graphics: drawing, surfaces, transitions
    RegisterFontFunctions,          // graphics: text
    RegisterInputFunctions,         // world: keyboard, mouse, joystick
    RegisterSoundFunctions,         // sound
    RegisterWorldFunctions,         // world: instances, rooms, game
    RegisterPathFunctions,          // world
    RegisterMotionPlanningFunctions, // effects: steps, potential fields, grids
    RegisterTileFunctions,          // graphics
    RegisterGameFunctions,          // script: game and system
    RegisterPlacementFunctions,     // effects: motion and placement
    RegisterSavedGameFunctions,     // runner
    RegisterExtensionFunctions,     // extensions: native calls
    RegisterActionFunctions,        // actions: the action library
    RegisterParticleFunctions,      // effects: particles and the simple effects
    RegisterMultiplayerFunctions,   // multiplayer: sessions, players, messages, shared data
    RegisterDialogFunctions,        // dialogs: messages, menus, files, highscores, splash, game information
    RegisterSpriteResourceFunctions,     // graphics: the sprite table at run time
    RegisterBackgroundResourceFunctions, // graphics
    RegisterFontResourceFunctions,       // graphics
    RegisterTimeLineResourceFunctions,   // world
    RegisterObjectResourceFunctions,     // world
    RegisterRoomResourceFunctions,       // world
    Register3DFunctions,                 // graphics: 3D mode, lights, transformations, models
};

}  // namespace

void FunctionsRegisterAll() {
  static bool done = false;
  if (done) return;
  done = true;
  for (auto library : kLibraries) library();
}

void CodeInitialize() {
  BuiltinVarsRegisterAll();
  FunctionsRegisterAll();
  ConstantsRegisterBuiltin();
}
