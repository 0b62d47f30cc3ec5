#include "runner/Run_Extensions.h"

#include "extensions/Extension_Main.h"
#include "extensions/Support_DLL.h"
#include "runner/Run_GameData.h"
#include "runner/Run_Init.h"
#include "runner/Run_Main.h"
#include "runner/Run_Temp.h"

namespace {

bool Prepare(CGameData& game) {
  // The function registry may have been pointed elsewhere since registration.
  ExtensionsInstallHooks();
  ExtensionsAdopt(std::move(game.g_extensions));
  ExtensionsExtract(TempFolder());
  return ExtensionsPrepare();
}

bool Init() { return ExtensionsInit(); }
void Final() { ExtensionsFinal(); }

}  // namespace

void ExtensionsInstallRunnerHooks(const std::string& game_folder) {
  // Beside the game, then the current folder (where games also keep their
  // files), then the temporary folder (where included files may be extracted).
  ExternalSetSearchFolders({game_folder.empty() ? std::string(".") : game_folder, ".", TempFolder()});
  InitHooks().h_prepare_extensions = Prepare;
  RunHooks().h_library_init = Init;
  RunHooks().h_library_final = Final;
}

void ExtensionsShutdown() { ExternalFreeAll(); }
