#pragma once
// Preparing a loaded game (included files, constants, triggers, scripts,
// actions, sounds, input) with its progress steps and messages, and the
// clean-up at shutdown.
#include <string>
#include <string_view>

class CGameData;

// `message` shows a failure (a message box unless replaced). False on failure.
bool InitialiseGame(CGameData& game, void (*message)(std::string_view text));
void CleanUpGame(CGameData& game);

// The whole run of a loaded game: initialise, play, clean up. Returns the exit
// status: 0, or 1 when the start failed or an exception escaped ("Unexpected
// error occured when running the game." to `message`). A failed run skips the
// clean-up, as a failed start does.
int PlayLoadedGame(CGameData& game, void (*message)(std::string_view text));

// Included files.
int IncludedFileFind(const std::u16string& name);
void IncludedFilePrepare(int index);
bool IncludedFileExport(int index, const std::u16string& target);
void IncludedFileDiscard(int index);
void IncludedFileRemove(int index);

// What graphics preparation adds; absent, the game runs without a window.
struct RInitHooks {
  bool (*h_prepare_extensions)(CGameData& game) = nullptr;  // false: the start fails
  bool (*h_prepare_graphics)(CGameData& game) = nullptr;  // shows its own messages
  void (*h_release_graphics)() = nullptr;
};
RInitHooks& InitHooks();
