#pragma once
// Loading the game data block: finding it, reading it in loading order with the
// progress display, and reporting failures with the runner's own messages.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/Run_GameData.h"

// The loading display. The graphics side installs its drawing; until then nothing is shown.
using TProgressHook = std::function<void(int percent, std::u16string_view text)>;
void SetProgressHook(TProgressHook hook);
void ShowProgress(int percent, std::u16string_view text);
// Sets the display up from the settings (and the header's debug flag) once they
// are read; without it the display only gets its first progress step.
using TLoadDisplayHook = std::function<void(const RGameSettings& settings, bool debugmode)>;
void SetLoadDisplayHook(TLoadDisplayHook hook);

// The folder the graphics helper library is written into while loading (the
// temporary folder; empty when none could be made, which fails the load of a game
// that carries a library). Until it is set the library is not written at all, so
// programs that only read games (tests, tools) leave no files behind.
void SetHelperLibraryFolder(std::string folder);

// Where failure messages go; PlatformMessageBox unless a caller (a test) replaces it.
using TMessageHook = std::function<void(std::string_view text)>;

// Total inflated bytes one load may produce.
inline constexpr uint64_t kLoadInflateLimit = uint64_t(2) << 30;

// Reads a whole block into `game`. On failure every message has gone to `message`.
bool LoadGameBlock(CStream block, CGameData& game, const TMessageHook& message = {},
                   uint64_t inflate_limit = kLoadInflateLimit);

// The block of a bound executable: [offset, end of block) when the bytes end with the
// trailer; std::nullopt without a trailer; {0, 0} (no block) when the trailer is broken.
struct RBlockRange {
  size_t offset = 0, size = 0;
};
std::optional<RBlockRange> FindBoundBlock(const std::vector<uint8_t>& bytes);
// Whether a game block starts at `start` of `bytes` (its header's version).
bool HasBlockHeader(const std::vector<uint8_t>& bytes, size_t start);
// The demo block a runner carries in its read-only data (after QUILLON_DEMO_MAGIC
// and its size), or std::nullopt.
std::optional<RBlockRange> FindCarriedBlock(const std::vector<uint8_t>& bytes);
// Appends the trailer for a block that starts at `offset` of `bytes`.
void AppendBlockTrailer(std::vector<uint8_t>& bytes, uint64_t offset);

// Reads a game file: a plain block or a bound executable. Each failure message
// has a second line naming the file (and why it could not be read).
bool LoadGameFile(const std::string& path, CGameData& game, const TMessageHook& message = {});
// Takes the block out of file bytes already read; false (with the message) when none.
bool LoadGameBytes(std::vector<uint8_t> bytes, CGameData& game, const TMessageHook& message = {});

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
