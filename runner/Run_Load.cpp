#include "runner/Run_Load.h"

#include <cstring>
#include <fstream>

#include "platform/Platform_MessageBox.h"

namespace {

TProgressHook g_progress;
TLoadDisplayHook g_loadDisplay;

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

}  // namespace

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

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0, std::ios::beg);
  bytes.resize(static_cast<size_t>(size));
  return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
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
