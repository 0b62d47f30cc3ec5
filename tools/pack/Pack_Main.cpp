// The quillon-pack commands: build, unpack, bind, check, functions; --help and --version.
#include "runner/Run_Libraries.h"
#include "tools/pack/Pack_Main.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/Data_Text.h"
#include "platform/Platform_Versions.h"
#include "runner/Run_Load.h"
#include "script/Code_Function.h"
#include "tools/pack/Pack_Game.h"
#include "tools/pack/Pack_Json.h"
#include "tools/pack/Pack_Reference.h"

namespace fs = std::filesystem;

namespace {

// Statuses besides 0, as the usage text gives them: a failure whose message names its file, and a
// command line that does not fit.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: quillon-pack build DIR -o GAME.qlg [--debug]\n"
    "       quillon-pack unpack GAME.qlg -o DIR\n"
    "       quillon-pack bind GAME.qlg -o GAME [--runner PATH]\n"
    "       quillon-pack check DIR\n"
    "       quillon-pack functions [--markdown]\n"
    "       quillon-pack --help | --version\n"
    "\n"
    "build      make a game file from the project folder DIR (--debug: for the debug window)\n"
    "unpack     write the project folder of a game file, a bound game or a runner\n"
    "           (`quillon-pack unpack quillon -o DIR` gives the demo's project)\n"
    "bind       write an executable that plays GAME.qlg (a copy of the runner PATH,\n"
    "           by default the quillon beside quillon-pack, with the game appended)\n"
    "check      compile every piece of code of DIR and report errors as FILE:LINE:COLUMN\n"
    "functions  list the built-in functions with their argument counts\n"
    "           (--markdown: the function reference page)\n"
    "exit status: 0 done, 1 failed (the message names the file), 2 wrong command line\n";

// Every option is gathered whatever the command; Misfit then refuses the ones the chosen command
// does not take.
struct RArgs {
  std::vector<std::string> positional;
  std::string output;
  std::string runner;
  bool debug = false;  // the game runs in debug mode, whatever the project says
  bool markdown = false;
  std::string problem;  // what is wrong with the command line
};

// Stops at the first problem, so only one is reported. A later -o or --runner replaces an earlier
// one; any other argument starting with '-' (a lone "-" too) is an unknown option, and the rest
// are positional. Example: `build DIR -o` ends with "-o needs a file name".
RArgs ParseArgs(int argc, char** argv, int first) {
  RArgs a;
  for (int i = first; i < argc && a.problem.empty(); ++i) {
    std::string arg = argv[i];
    if (arg == "-o" || arg == "--runner") {
      if (i + 1 < argc) (arg == "-o" ? a.output : a.runner) = argv[++i];
      else a.problem = arg + " needs a file name";
    } else if (arg == "--debug") {
      a.debug = true;
    } else if (arg == "--markdown") {
      a.markdown = true;
    } else if (!arg.empty() && arg[0] == '-') {
      a.problem = "unknown option " + arg;
    } else {
      a.positional.push_back(arg);
    }
  }
  return a;
}

// The block inside a game file: the whole file, the block of a bound executable,
// or the demo block a runner carries.
CStream ReadBlockFile(const std::string& path) {
  // Tried in order: a bound executable's trailer; then, only when the bytes do not start with a
  // block header, a block carried inside a runner; else the whole file is kept and ReadBlock
  // judges it. A found trailer of size 0 is refused at once.
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::optional<RBlockRange> range = FindBoundBlock(bytes);
  if (range && range->size == 0) PackFail(path, "the executable's block trailer is broken");
  if (!range && !HasBlockHeader(bytes, 0)) range = FindCarriedBlock(bytes);
  if (range) {
    // Cutting the end first and then the front leaves exactly the block: offset 1000 and size 200
    // resize to 1200 bytes, and the erase leaves 200.
    bytes.resize(range->offset + range->size);
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(range->offset));
  }
  return CStream(std::move(bytes));
}

CGameData ReadGame(const std::string& path) {
  CStream block = ReadBlockFile(path);
  CGameData game;
  ELoadStatus status;
  try {
    // The budget lives only inside the try, so it covers just the reading of the block.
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
  CGameData game;
  BuildProject(a.positional[0], game);
  // --debug can only turn debug mode on; without it the project's own setting stays.
  if (a.debug) game.g_debugmode = true;
  CStream block;
  game.WriteBlock(block);
  WriteFileBytes(a.output, block.s_data);
  return 0;
}

int Unpack(const RArgs& a) {
  UnpackProject(ReadGame(a.positional[0]), a.output);
  return 0;
}

fs::path DefaultRunner() {
  std::error_code ec;
  // The running program's path comes from /proc/self/exe; when it cannot be read, the bare name
  // "quillon" is used instead.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path("quillon") : self.parent_path() / "quillon";
}

int Bind(const RArgs& a) {
  fs::path runner_path = a.runner.empty() ? DefaultRunner() : fs::path(a.runner);
  std::vector<uint8_t> out = ReadFileBytes(runner_path);
  // A runner that is itself a bound game gives only its own part.
  if (std::optional<RBlockRange> bound = FindBoundBlock(out); bound && bound->size > 0) out.resize(bound->offset);
  // The game is decoded only so that a damaged file fails before anything is written; what gets
  // appended is the raw block, read again.
  ReadGame(a.positional[0]);  // refuse to bind something that is no game
  CStream block = ReadBlockFile(a.positional[0]);
  // The block starts where the runner's bytes end; the trailer appended after it records this
  // offset.
  uint64_t offset = out.size();
  out.insert(out.end(), block.s_data.begin(), block.s_data.end());
  AppendBlockTrailer(out, offset);
  // Mode 0755 so that the result can be executed.
  WriteFileBytes(a.output, out, 0755u);
  return 0;
}

int Functions(const RArgs& a) {
  FunctionsRegisterAll();
  if (a.markdown) {
    std::fputs(FunctionReferenceMarkdown().c_str(), stdout);
    return 0;
  }
  // One tab-separated name and argument count per table entry; a count of -1 stands for any
  // number, as "..." does in the reference texts.
  for (const RFunction& f : FunctionTable()) std::printf("%s\t%d\n", Utf16ToUtf8(f.f_name).c_str(), f.f_argnumb);
  return 0;
}

// Exit status 1 when CheckProject reports failure; the errors themselves are not printed here.
int Check(const RArgs& a) { return CheckProject(a.positional[0]) ? 0 : kExitFailure; }

// What each command takes: its one input (none for null), whether it needs -o,
// and which of the options belong to it.
struct RCommand {
  const char* name;
  // Null: the command takes no positional argument; else this text names the missing input in
  // messages.
  const char* input;
  // Null: -o is refused; else this text names the missing output in messages.
  const char* output;
  // Which of --runner, --debug and --markdown the command accepts.
  bool runner, debug, markdown;
  int (*run)(const RArgs&);
};
constexpr RCommand kCommands[] = {
    {"build", "a project folder DIR", "-o GAME.qlg", false, true, false, Build},
    {"unpack", "a game file GAME.qlg", "-o DIR", false, false, false, Unpack},
    {"bind", "a game file GAME.qlg", "-o GAME", true, false, false, Bind},
    {"check", "a project folder DIR", nullptr, false, false, false, Check},
    {"functions", nullptr, nullptr, false, false, true, Functions},
};

// Empty when the arguments fit the command; else what is wrong.
std::string Misfit(const RCommand& c, const RArgs& a) {
  // Only the first failure is returned, in this order: a parse problem, a missing input, extra
  // positionals, then -o and each option. Example: `functions x` takes no input, so "x" is an
  // unexpected argument.
  std::string name = c.name;
  if (!a.problem.empty()) return a.problem;
  if (c.input && a.positional.empty()) return name + " needs " + c.input;
  if (a.positional.size() > (c.input ? 1u : 0u)) return "unexpected argument " + a.positional[c.input ? 1 : 0];
  if (c.output && a.output.empty()) return name + " needs " + c.output;
  if (!c.output && !a.output.empty()) return name + " writes no file: -o does not go with it";
  if (!c.runner && !a.runner.empty()) return "--runner goes with bind only";
  if (!c.debug && a.debug) return "--debug goes with build only";  // only a build marks a game for debugging
  if (!c.markdown && a.markdown) return "--markdown goes with functions only";
  return "";
}

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "quillon-pack: %s\n%s", problem.c_str(), kUsage);
  return kExitUsage;
}

}  // namespace

// The command must be argv[1]; --help, -h and --version count only there and ignore any further
// arguments.
int PackMain(int argc, char** argv) {
  if (argc < 2) return UsageError("no command given");
  std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::fputs(VersionText("quillon-pack").c_str(), stdout);
    return 0;
  }
  const RCommand* found = nullptr;
  for (const RCommand& c : kCommands)
    if (command == c.name) found = &c;
  if (!found) return UsageError("unknown command " + command);
  RArgs args = ParseArgs(argc, argv, 2);
  if (std::string problem = Misfit(*found, args); !problem.empty()) return UsageError(problem);
  try {
    return found->run(args);
  } catch (const EPackError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return kExitFailure;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillon-pack: %s\n", e.what());
    return kExitFailure;
  }
}
