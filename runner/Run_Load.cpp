#include "runner/Run_Load.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/Platform_MessageBox.h"
#include "runner/Run_Helper.h"

namespace {

TProgressHook g_progress;
TLoadDisplayHook g_loadDisplay;
std::optional<std::string> g_helper_folder;

void Show(const TMessageHook& message, std::string_view text) {
  if (message) message(text);
  else PlatformMessageBox("Quillon", text);
}

// The loading display takes its pictures and shape from the settings; its first
// visible state is "Loading" at 0.
void SetUpLoadingDisplay(const RGameSettings& settings, bool debugmode) {
  if (g_loadDisplay) g_loadDisplay(settings, debugmode);
  else ShowProgress(0, u"Loading");
}

bool WriteHelperLibrary(std::u16string_view name, const CStream& bytes) {
  return !g_helper_folder || HelperLibraryWrite(*g_helper_folder, name, bytes);
}

}  // namespace

void SetHelperLibraryFolder(std::string folder) { g_helper_folder = std::move(folder); }

void SetProgressHook(TProgressHook hook) { g_progress = std::move(hook); }
void SetLoadDisplayHook(TLoadDisplayHook hook) { g_loadDisplay = std::move(hook); }

void ShowProgress(int percent, std::u16string_view text) {
  if (g_progress) g_progress(percent, text);
}

bool LoadGameBlock(CStream block, CGameData& game, const TMessageHook& message, uint64_t inflate_limit) {
  ELoadStatus status;
  block.SetPosition(0);  // the whole stream is the block
  try {
    CInflateBudget budget(inflate_limit);
    RLoadHooks hooks;
    hooks.progress = ShowProgress;
    hooks.settings_read = [&game](const RGameSettings& s) { SetUpLoadingDisplay(s, game.g_debugmode); };
    hooks.helper_library = WriteHelperLibrary;
    status = game.ReadBlock(block, hooks);
  } catch (const std::exception&) {
    Show(message, "Failed to load the game data. File seems corrupted.");
    return false;
  }
  switch (status) {
    case ELoadStatus::Ok:
      game.NormaliseForRun();
      return true;
    case ELoadStatus::WrongVersion:
      Show(message, "Error: Wrong version number.");
      return false;
    case ELoadStatus::ExtensionError:
      Show(message, "Error in loading extension packages.");
      Show(message, "Error: Error in resource data.");
      return false;
    case ELoadStatus::HelperLibraryError:
      Show(message, "Error: Failed to initialize D3DX.");
      return false;
    case ELoadStatus::ResourceError:
      break;
  }
  Show(message, "Error: Error in resource data.");
  return false;
}

std::optional<RBlockRange> FindBoundBlock(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < kBlockTrailerSize) return std::nullopt;
  const uint8_t* tail = bytes.data() + bytes.size() - kBlockTrailerSize;
  if (std::memcmp(tail + 8, kBlockTrailerMagic.data(), 8) != 0) return std::nullopt;
  uint64_t offset = 0;
  for (int i = 7; i >= 0; --i) offset = offset << 8 | tail[i];
  size_t end = bytes.size() - kBlockTrailerSize;
  if (offset >= end) return RBlockRange{};
  return RBlockRange{static_cast<size_t>(offset), end - static_cast<size_t>(offset)};
}

void AppendBlockTrailer(std::vector<uint8_t>& bytes, uint64_t offset) {
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(offset >> (8 * i)));
  bytes.insert(bytes.end(), kBlockTrailerMagic.begin(), kBlockTrailerMagic.end());
}

// Read in pieces until the end, so that what is not a regular file (a folder,
// a pipe) fails or reads as it is, instead of being trusted for its size.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.clear();
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec) bytes.reserve(size);
  std::vector<char> piece(1 << 16);
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    bytes.insert(bytes.end(), piece.data(), piece.data() + in.gcount());
  }
  return in.eof() && !in.bad();
}

bool LoadGameBytes(std::vector<uint8_t> bytes, CGameData& game, const TMessageHook& message) {
  if (std::optional<RBlockRange> bound = FindBoundBlock(bytes)) {
    if (bound->size == 0) {
      Show(message, "Error: Not a valid game file.");
      return false;
    }
    bytes.resize(bound->offset + bound->size);
    bytes.erase(bytes.begin(), bytes.begin() + bound->offset);
  }
  if (bytes.empty()) {
    Show(message, "Error: Not a valid game file.");
    return false;
  }
  return LoadGameBlock(CStream(std::move(bytes)), game, message);
}

bool LoadGameFile(const std::string& path, CGameData& game, const TMessageHook& message) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) {
    Show(message, "Error: Cannot read the game file.");
    return false;
  }
  return LoadGameBytes(std::move(bytes), game, message);
}
