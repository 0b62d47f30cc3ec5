#include "runner/Run_Temp.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Platform_MessageBox.h"
#include "platform/Platform_Signal.h"

namespace fs = std::filesystem;

namespace {

std::string g_folder;

// The folder is made by this process alone (mkdir fails on any name that is
// already there, a link included), readable by this user alone, and never one
// that existed before: another user who guesses the name cannot read or plant
// the included files and the helper library.
bool TryBase(const std::string& base, std::mt19937& rng) {
  if (base.empty()) return false;
  std::uniform_int_distribution<int> pick(0, 99999);
  std::error_code ec;
  fs::create_directories(base, ec);
  if (!fs::is_directory(base, ec)) return false;
  for (int tries = 0; tries < 1000; ++tries) {
    fs::path p = fs::path(base) / ("ql_ttt_" + std::to_string(pick(rng)));
    if (mkdir(p.c_str(), 0700) == 0) {
      g_folder = p.string();
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

std::string TempDirFile(const std::string& exe_dir) {
  std::ifstream in(fs::path(exe_dir) / "tempdir.txt");
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

void RemoveAtExit() { TempFolderRemove(); }

}  // namespace

bool TempFolderCreate(const std::string& exe_dir) {
  std::string base = TempDirFile(exe_dir);
  if (base.empty()) {
    const char* env = std::getenv("TMPDIR");
    base = env && *env ? env : "/tmp";
  }
  std::error_code ec;
  return TempFolderCreateIn({base, "/tmp", fs::current_path(ec).string()});
}

bool TempFolderCreateIn(const std::vector<std::string>& bases, uint32_t seed) {
  std::mt19937 rng(seed ? seed : static_cast<uint32_t>(std::random_device{}()));
  bool ok = false;
  for (const std::string& base : bases)
    if ((ok = TryBase(base, rng))) break;
  if (!ok) {
    PlatformMessageBox("Quillon", "Failed to create temp dir. This can cause serious problems with sounds, etc.");
    return false;
  }
  // A signal takes the normal way out (see Platform_Signal.h), which ends here.
  static bool registered = false;
  if (!registered) std::atexit(RemoveAtExit);
  registered = true;
  SignalSetCleanup(RemoveAtExit);  // for a signal that arrives in a native box
  return true;
}

const std::string& TempFolder() { return g_folder; }

void TempFolderRemove() {
  if (g_folder.empty()) return;
  std::error_code ec;
  fs::remove_all(g_folder, ec);
  g_folder.clear();
}
