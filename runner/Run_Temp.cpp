#include "runner/Run_Temp.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include <unistd.h>

#include "platform/Platform_MessageBox.h"

namespace fs = std::filesystem;

namespace {

std::string g_folder;
// A copy the signal handler can read without touching the string's allocation.
char g_folder_c[4096] = {};

bool TryBase(const std::string& base, std::mt19937& rng) {
  if (base.empty()) return false;
  std::uniform_int_distribution<int> pick(0, 99999);
  std::error_code ec;
  for (int tries = 0; tries < 1000; ++tries) {
    fs::path p = fs::path(base) / ("ql_ttt_" + std::to_string(pick(rng)));
    if (fs::exists(p, ec)) continue;
    fs::create_directories(p, ec);
    if (ec || !fs::is_directory(p, ec)) return false;
    g_folder = p.string();
    return true;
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

// Removing a folder is not async-signal-safe in general; the process is about to
// end anyway, and leaving the folder behind is the worse outcome.
void OnSignal(int sig) {
  if (g_folder_c[0]) {
    std::error_code ec;
    fs::remove_all(g_folder_c, ec);
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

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

bool TempFolderCreateIn(const std::vector<std::string>& bases) {
  std::mt19937 rng(static_cast<uint32_t>(std::random_device{}()));
  bool ok = false;
  for (const std::string& base : bases)
    if ((ok = TryBase(base, rng))) break;
  if (!ok) {
    PlatformMessageBox("Quillon", "Failed to create temp dir. This can cause serious problems with sounds, etc.");
    return false;
  }
  // A name too long for the copy is left to the exit handler: a cut name could
  // name a folder above ours.
  size_t n = g_folder.size() < sizeof g_folder_c ? g_folder.copy(g_folder_c, sizeof g_folder_c - 1) : 0;
  g_folder_c[n] = 0;
  std::atexit(RemoveAtExit);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGHUP, OnSignal);
  return true;
}

const std::string& TempFolder() { return g_folder; }

void TempFolderRemove() {
  if (g_folder.empty()) return;
  std::error_code ec;
  fs::remove_all(g_folder, ec);
  g_folder.clear();
  g_folder_c[0] = 0;
}
