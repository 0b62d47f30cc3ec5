#pragma once
// The file, INI, registry and program functions, and the hooks through which
// the runner gives them what only it knows.
#include <cstdint>
#include <string>
#include <vector>

// The game id names the game's own registry key ("\Software\Quillon\" + id).
void FileLibrarySetGameId(int32_t id);
// The command line: the program's full path first, then the parameters. When
// never set, the process's own command line is used.
void FileLibrarySetParameters(std::vector<std::u16string> parameters);
// Called every 50 ms while execute_program waits, to keep the window responsive.
void FileLibrarySetMessagePump(void (*pump)());

// The included files of the game, owned by the runner; names are exact. Until
// the runner sets the hooks the game has no included files.
struct RIncludedFileHooks {
  bool (*exists)(const std::u16string& name) = nullptr;
  void (*prepare)(const std::u16string& name) = nullptr;
  void (*export_to)(const std::u16string& name, const std::u16string& location) = nullptr;
  void (*discard)(const std::u16string& name) = nullptr;
};
void FileLibrarySetIncludedFiles(const RIncludedFileHooks& hooks);

// Resets every file table, the search, the INI file and the registry root.
void FileLibraryReset();

void RegisterFileFunctions();
