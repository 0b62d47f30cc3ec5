// quillon: plays a game data block, either bound to this executable or named as the
// first argument; with neither it plays the demo game it carries.
// Options before the game file are the runner's (see the usage text and
// docs/runner.md); recordings are described in docs/recording.md.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/Data_Text.h"
#include "datafiles/File_Secure.h"
#include "datafiles/Function_File.h"
#include "runner/Run_Graphics.h"
#include "platform/Platform_MessageBox.h"
#include "platform/Platform_Signal.h"
#include "platform/Platform_Versions.h"
#include "runner/Run_DemoBlock.h"
#include "runner/Run_Extensions.h"
#include "runner/Run_Init.h"
#include "runner/Run_Load.h"
#include "runner/Run_Main.h"
#include "runner/Run_Record.h"
#include "runner/Run_Recording.h"
#include "runner/Run_Temp.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Variable.h"
#include "world/World_Variables.h"

namespace {

std::string Summary(const CGameData& game) {
  auto count = [](const auto& table) {
    int n = 0;
    for (const auto& item : table.s_items) n += item ? 1 : 0;
    return n;
  };
  char line[512];
  std::snprintf(line, sizeof line,
                "loaded game %d: %d sounds, %d sprites, %d backgrounds, %d paths, %d scripts, %d fonts, "
                "%d time lines, %d objects, %d rooms",
                game.g_gameid, count(game.g_sounds), count(game.g_sprites), count(game.g_backgrounds),
                count(game.g_paths), count(game.g_scripts), count(game.g_fonts), count(game.g_timelines),
                count(game.g_objects), count(game.g_rooms));
  return line;
}

void ShowMessage(std::string_view text) { PlatformMessageBox("Quillon", text); }

std::vector<std::u16string> Parameters(int argc, char** argv, int first) {
  std::vector<std::u16string> p;
  p.push_back(Utf8ToUtf16(argv[0]));
  for (int i = first; i < argc; ++i) p.push_back(Utf8ToUtf16(argv[i]));
  return p;
}

// What --record / --replay ask for.
struct RRecordOptions {
  std::string record, replay;
  bool fast = false;
};

int Play(CGameData& game, const std::string& game_folder, const RRecordOptions& rec,
         const std::vector<uint8_t>& block) {
  if (!rec.record.empty() || !rec.replay.empty()) {
    uint64_t hash = RecordingHash(block.data(), block.size());
    std::string message;
    bool ok = rec.replay.empty() ? RecordBegin(rec.record, game.g_gameid, hash, message)
                                 : ReplayBegin(rec.replay, game.g_gameid, hash, rec.fast, message);
    if (!ok) {
      std::fprintf(stderr, "quillon: %s\n", message.c_str());
      return RECORD_REFUSED;
    }
  }
  ExtensionsInstallRunnerHooks(game_folder);
  int status = PlayLoadedGame(game, ShowMessage);
  status = RecordFinish(status);
  ExtensionsShutdown();
  return status;
}

constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: quillon [OPTIONS] [GAME.qlg [PARAMETERS...]]\n"
    "Plays GAME.qlg (a game data block, or a game bound to a runner); without it,\n"
    "the demo game. Everything after GAME.qlg is the game's own parameters.\n"
    "A copy of quillon with a game bound to it takes no options: every argument\n"
    "goes to its game.\n"
    "\n"
    "options:\n"
    "  --record FILE   record the run into FILE\n"
    "  --replay FILE   play the recording FILE back\n"
    "  --replay-fast   with --replay: do not wait between frames\n"
    "  --summary       print what the game holds instead of playing it\n"
    "  --help          print this text\n"
    "  --version       print the versions of quillon and its main libraries\n"
    "  --              end of options (for a game file whose name starts with -)\n"
    "\n"
    "environment: QUILLON_VIDEO (desktop, offscreen, dummy),\n"
    "             QUILLON_AUDIO (default, null, silent: no sound at all)\n"
    "exit status: 0 game ended, 1 game could not start, 2 wrong command line,\n"
    "             3 a replay went another way than its recording\n";

struct RCommandLine {
  int cl_exit = -1;      // 0 or more: end at once with this status
  bool cl_bound = false; // this executable carries its game
  std::vector<uint8_t> cl_self;
  bool cl_summary = false;
  RRecordOptions cl_rec;
  int cl_first = 1;      // the game file (argc: none given, the demo plays)
};

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "quillon: %s\n%s", problem.c_str(), kUsage);
  return kExitUsage;
}

// The runner's own options come before the game file; what follows it is the game's.
RCommandLine ParseCommandLine(int argc, char** argv) {
  RCommandLine cl;
  if (ReadWholeFile("/proc/self/exe", cl.cl_self) && FindBoundBlock(cl.cl_self)) {
    cl.cl_bound = true;
    return cl;
  }
  // Not a bound runner: give the copy of the executable back (clear() would
  // keep its storage, several megabytes, for the whole game).
  std::vector<uint8_t>().swap(cl.cl_self);
  int i = 1;
  for (; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--") {
      ++i;
      break;
    }
    if (option.empty() || option[0] != '-') break;
    if (option == "--help" || option == "-h") {
      std::fputs(kUsage, stdout);
      cl.cl_exit = 0;
      return cl;
    }
    if (option == "--version") {
      std::fputs(VersionText("quillon").c_str(), stdout);
      cl.cl_exit = 0;
      return cl;
    }
    if (option == "--summary") {
      cl.cl_summary = true;
    } else if (option == "--replay-fast") {
      cl.cl_rec.fast = true;
    } else if (option == "--record" || option == "--replay") {
      if (i + 1 >= argc) {
        cl.cl_exit = UsageError(option + " needs a FILE");
        return cl;
      }
      (option == "--record" ? cl.cl_rec.record : cl.cl_rec.replay) = argv[++i];
    } else {
      cl.cl_exit = UsageError("unknown option " + option);
      return cl;
    }
  }
  cl.cl_first = i;
  if (!cl.cl_rec.record.empty() && !cl.cl_rec.replay.empty())
    cl.cl_exit = UsageError("--record and --replay cannot be used together");
  else if (cl.cl_rec.fast && cl.cl_rec.replay.empty())
    cl.cl_exit = UsageError("--replay-fast goes with --replay FILE");
  return cl;
}

// The way out of every run: the folder goes, the output reaches its reader, and
// a run ended by a signal ends by that signal.
int Finish(int status) {
  std::fflush(nullptr);
  TempFolderRemove();
  SignalEndIfPending();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  RCommandLine cl = ParseCommandLine(argc, argv);
  if (cl.cl_exit >= 0) return cl.cl_exit;
  SignalsInstall();
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  TempFolderCreate(ec ? std::string(".") : exe.parent_path().string());
  SetHelperLibraryFolder(TempFolder());
  SecureModeInit();
  CodeInitialize();
  WorldVariablesBind();
  BuiltinVarBind(u"temp_directory", [](CInstance*, int32_t, RValue& v) {
    v = RValue(Utf8ToUtf16(TempFolder()));
    return true;
  }, nullptr);
  BuiltinVarBind(u"secure_mode", [](CInstance*, int32_t, RValue& v) {
    v = RValue(SecureMode() ? 1.0 : 0.0);
    return true;
  }, nullptr);

  CGameData game;
  std::string game_folder = ec ? std::string(".") : exe.parent_path().string();
  std::vector<uint8_t> block;  // the game's bytes, which a recording is tied to
  bool loaded;
  if (cl.cl_bound) {
    // Every argument belongs to the game.
    FileLibrarySetParameters(Parameters(argc, argv, 1));
    GraphicsInstallRunnerHooks();
    loaded = LoadGameBytes(std::move(cl.cl_self), game);
  } else {
    if (!cl.cl_summary) GraphicsInstallRunnerHooks();
    if (cl.cl_first >= argc) {
      FileLibrarySetParameters(Parameters(argc, argv, cl.cl_first));
      block = DemoBlock();
      loaded = LoadGameBytes(block, game);
    } else {
      const char* file = argv[cl.cl_first];
      FileLibrarySetParameters(Parameters(argc, argv, cl.cl_first + 1));
      if (!cl.cl_rec.record.empty() || !cl.cl_rec.replay.empty()) ReadWholeFile(file, block);
      loaded = LoadGameFile(file, game);
      game_folder = std::filesystem::absolute(std::filesystem::path(file), ec).parent_path().string();
    }
  }
  if (!loaded) return Finish(1);
  if (cl.cl_summary) {
    std::printf("%s\n", Summary(game).c_str());
    return Finish(0);
  }
  if (SignalPending()) return Finish(1);
  return Finish(Play(game, game_folder, cl.cl_rec, block));
}
