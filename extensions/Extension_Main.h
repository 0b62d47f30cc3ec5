#pragma once
// Extension packages at run time: their files extracted into the temporary
// folder, their constants defined, their native functions defined and their
// script-language functions compiled, initialisation at every game start and
// finalisation at every game end. Extension functions share the call index
// space of the function registry from FUNC_EXTENSION_FIRST on.
#include <cstdint>
#include <string>
#include <vector>

#include "extensions/Extension_Class.h"
#include "script/Code_Value.h"

class CInstance;

// Takes the game's packages in place of any earlier ones.
void ExtensionsAdopt(std::vector<CExtensionPackage> packages);
const std::vector<CExtensionPackage>& ExtensionPackages();
// Writes each package's files into its folder under `temp_folder` and splits
// script files into their `#define` sections. A package folder or file name
// that would lead outside `temp_folder` (absolute, or with a ".." part) is not
// written.
void ExtensionsExtract(const std::string& temp_folder);
// Constants, native definitions and compiled functions; false after a
// compilation error (shown as a fatal error).
bool ExtensionsPrepare();
// At game start and game end; false after a fatal error.
bool ExtensionsInit();
bool ExtensionsFinal();
// Back to no packages (definitions of native functions stay, as they do).
void ExtensionsClear();

int32_t ExtensionFind(const std::u16string& name);  // id or -1
int32_t ExtensionArgCount(int32_t id);              // -100 when no function has the id
std::u16string ExtensionName(int32_t id);
bool ExtensionCall(int32_t id, CInstance* self, CInstance* other, RValue& result, RValue* args, int argc);

// Points the function registry at the packages.
void ExtensionsInstallHooks();
// external_define, external_call and external_free with their fixed-count
// forms; also installs the hooks above.
void RegisterExtensionFunctions();
