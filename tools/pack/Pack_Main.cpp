// The quillon-pack commands: build, unpack, bind, check, functions.
#include "runner/Run_Libraries.h"
#include "tools/pack/Pack_Main.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "data/Data_Text.h"
#include "runner/Run_Load.h"
#include "script/Code_Function.h"
#include "tools/pack/Pack_Game.h"
#include "tools/pack/Pack_Json.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: quillon-pack build DIR -o GAME.qlg [--debug]\n"
    "       quillon-pack unpack GAME.qlg -o DIR\n"
    "       quillon-pack bind GAME.qlg -o GAME [--runner PATH]\n"
    "       quillon-pack check DIR\n"
    "       quillon-pack functions\n";

struct RArgs {
  std::vector<std::string> positional;
  std::string output;
  std::string runner;
  bool debug = false;  // the game runs in debug mode, whatever the project says
  bool ok = true;
};

RArgs ParseArgs(int argc, char** argv, int first) {
  RArgs a;
  for (int i = first; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "-o" || arg == "--runner") && i + 1 < argc) (arg == "-o" ? a.output : a.runner) = argv[++i];
    else if (arg == "--debug") a.debug = true;
    else if (!arg.empty() && arg[0] == '-') a.ok = false;
    else a.positional.push_back(arg);
  }
  return a;
}

// The block inside a game file: the whole file, or the block of a bound executable.
CStream ReadBlockFile(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  if (std::optional<RBlockRange> bound = FindBoundBlock(bytes)) {
    if (bound->size == 0) PackFail(path, "the executable's block trailer is broken");
    bytes.resize(bound->offset + bound->size);
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bound->offset));
  }
  return CStream(std::move(bytes));
}

CGameData ReadGame(const std::string& path) {
  CStream block = ReadBlockFile(path);
  CGameData game;
  ELoadStatus status;
  try {
    CInflateBudget budget(kLoadInflateLimit);
    status = game.ReadBlock(block);
  } catch (const std::exception& e) {
    PackFail(path, std::string("the game data is damaged (") + e.what() + ")");
  }
  switch (status) {
    case ELoadStatus::Ok: return game;
    case ELoadStatus::WrongVersion: PackFail(path, "not a game data block of this version");
    case ELoadStatus::ExtensionError: PackFail(path, "an extension package record is damaged");
    default: PackFail(path, "a resource record is damaged");
  }
}

int Build(const RArgs& a) {
  if (a.positional.size() != 1 || a.output.empty()) return -1;
  CGameData game;
  BuildProject(a.positional[0], game);
  if (a.debug) game.g_debugmode = true;
  CStream block;
  game.WriteBlock(block);
  WriteFileBytes(a.output, block.s_data);
  return 0;
}

int Unpack(const RArgs& a) {
  if (a.positional.size() != 1 || a.output.empty()) return -1;
  UnpackProject(ReadGame(a.positional[0]), a.output);
  return 0;
}

fs::path DefaultRunner() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path("quillon") : self.parent_path() / "quillon";
}

int Bind(const RArgs& a) {
  if (a.positional.size() != 1 || a.output.empty()) return -1;
  fs::path runner_path = a.runner.empty() ? DefaultRunner() : fs::path(a.runner);
  std::vector<uint8_t> out = ReadFileBytes(runner_path);
  // A runner that is itself a bound game gives only its own part.
  if (std::optional<RBlockRange> bound = FindBoundBlock(out); bound && bound->size > 0) out.resize(bound->offset);
  ReadGame(a.positional[0]);  // refuse to bind something that is no game
  CStream block = ReadBlockFile(a.positional[0]);
  uint64_t offset = out.size();
  out.insert(out.end(), block.s_data.begin(), block.s_data.end());
  AppendBlockTrailer(out, offset);
  WriteFileBytes(a.output, out, 0755u);
  return 0;
}

int Functions() {
  FunctionsRegisterAll();
  for (const RFunction& f : FunctionTable()) std::printf("%s\t%d\n", Utf16ToUtf8(f.f_name).c_str(), f.f_argnumb);
  return 0;
}

int Check(const RArgs& a) {
  if (a.positional.size() != 1) return -1;
  return CheckProject(a.positional[0]) ? 0 : kExitFailure;
}

}  // namespace

int PackMain(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  std::string command = argv[1];
  RArgs args = ParseArgs(argc, argv, 2);
  int result = -1;
  try {
    if (!args.ok) result = -1;
    else if (command == "build") result = Build(args);
    else if (args.debug) result = -1;  // only a build marks a game for debugging
    else if (command == "unpack") result = Unpack(args);
    else if (command == "bind") result = Bind(args);
    else if (command == "check") result = Check(args);
    else if (command == "functions" && args.positional.empty()) result = Functions();
  } catch (const EPackError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return kExitFailure;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillon-pack: %s\n", e.what());
    return kExitFailure;
  }
  if (result < 0) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  return result;
}
