#include "runner/Run_Load.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "data/Data_Bytes.h"
#include "platform/Platform_MessageBox.h"
#include "runner/Run_DemoBlock.h"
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
  uint64_t offset = LittleEndian64(tail);
  size_t end = bytes.size() - kBlockTrailerSize;
  if (offset >= end) return RBlockRange{};
  return RBlockRange{static_cast<size_t>(offset), end - static_cast<size_t>(offset)};
}

bool HasBlockHeader(const std::vector<uint8_t>& bytes, size_t start) {
  if (start > bytes.size() || bytes.size() - start < 12) return false;
  return LittleEndian32(bytes.data() + start + 8) == static_cast<uint32_t>(CGameData::kHeaderVersion);
}

// Every place the magic appears is tried: the bytes may hold it elsewhere too
// (the code that looks for it, for one).
std::optional<RBlockRange> FindCarriedBlock(const std::vector<uint8_t>& bytes) {
  constexpr std::string_view magic = QUILLON_DEMO_MAGIC;
  constexpr size_t kHead = 16;  // the magic and the size
  auto at = bytes.begin();
  while ((at = std::search(at, bytes.end(), magic.begin(), magic.end())) != bytes.end()) {
    size_t pos = static_cast<size_t>(at - bytes.begin());
    ++at;
    if (bytes.size() - pos < kHead + 12) continue;
    uint64_t size = LittleEndian64(bytes.data() + pos + 8);
    size_t start = pos + kHead;
    if (size < 12 || size > bytes.size() - start) continue;
    if (HasBlockHeader(bytes, start)) return RBlockRange{start, static_cast<size_t>(size)};
  }
  return std::nullopt;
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

namespace {

enum class EPeek { Whole, Done };

// Looks at a file before reading it whole: only a game block (its header says so)
// or a bound executable (its trailer says where the block lies, and only that part
// is read) is read; anything else is refused by its header, so that a large file or
// a device given as a game costs nothing.
EPeek PeekGameFile(const std::string& path, CGameData& game, const TMessageHook& message, bool& loaded) {
  loaded = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return EPeek::Whole;  // the whole read says why
  uint8_t head[12];
  in.read(reinterpret_cast<char*>(head), sizeof head);
  if (in.gcount() < static_cast<std::streamsize>(sizeof head)) return EPeek::Whole;  // small: read as before
  if (LittleEndian32(head + 8) == static_cast<uint32_t>(CGameData::kHeaderVersion)) return EPeek::Whole;
  std::error_code ec;
  uintmax_t size = std::filesystem::is_regular_file(path, ec) ? std::filesystem::file_size(path, ec) : 0;
  if (!ec && size >= kBlockTrailerSize) {
    std::vector<uint8_t> tail(kBlockTrailerSize);
    in.clear();
    in.seekg(static_cast<std::streamoff>(size - kBlockTrailerSize));
    in.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
    if (in.gcount() == static_cast<std::streamsize>(tail.size())) {
      if (std::optional<RBlockRange> bound = FindBoundBlock(tail)) {
        uint64_t offset = LittleEndian64(tail.data());
        uint64_t end = size - kBlockTrailerSize;
        if (offset >= end) {
          Show(message, "Error: Not a valid game file.");
          return EPeek::Done;
        }
        std::vector<uint8_t> block(static_cast<size_t>(end - offset));
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
        if (in.gcount() != static_cast<std::streamsize>(block.size())) {
          Show(message, "Error: Cannot read the game file.");
          return EPeek::Done;
        }
        loaded = LoadGameBlock(CStream(std::move(block)), game, message);
        return EPeek::Done;
      }
    }
  }
  Show(message, "Error: Wrong version number.");
  return EPeek::Done;
}

}  // namespace

// Why a file cannot be read, in the system's words ("No such file or directory").
static std::string ReadProblem(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::strerror(EISDIR);
  errno = 0;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f) {
    std::fclose(f);
    return "read error";
  }
  return std::strerror(errno ? errno : ENOENT);
}

bool LoadGameFile(const std::string& path, CGameData& game, const TMessageHook& message) {
  // Every failure names the file it is about, below the runner's own message.
  std::string problem;
  TMessageHook named = [&](std::string_view text) {
    Show(message, std::string(text) + "\n" + path + (problem.empty() ? "" : ": " + problem));
  };
  bool loaded = false;
  if (PeekGameFile(path, game, named, loaded) == EPeek::Done) return loaded;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) {
    problem = ReadProblem(path);
    named("Error: Cannot read the game file.");
    return false;
  }
  return LoadGameBytes(std::move(bytes), game, named);
}
