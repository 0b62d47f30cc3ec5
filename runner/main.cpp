// quillon: plays a game data block, either bound to this executable or named as the
// first argument; with neither it plays the demo game it carries.
// `quillon --summary [GAME.qlg]` prints what the block holds instead.
// `--record FILE` writes a recording of the run, `--replay FILE` plays one back
// (`--replay-fast` without waiting for the frames' time); see docs/recording.md.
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
  bool loaded;
  bool summary = false;
  RRecordOptions rec;
  std::vector<uint8_t> block;  // the game's bytes, which a recording is tied to
  std::vector<uint8_t> self;
  bool self_read = ReadWholeFile("/proc/self/exe", self);
  if (self_read && FindBoundBlock(self)) {
    // Every argument belongs to the game.
    FileLibrarySetParameters(Parameters(argc, argv, 1));
    GraphicsInstallRunnerHooks();
    loaded = LoadGameBytes(std::move(self), game);
  } else {
    int first = 1;
    if (argc >= 2 && std::string(argv[1]) == "--summary") {
      summary = true;
      first = 2;
    }
    for (; first < argc && !summary; ++first) {
      std::string option = argv[first];
      if (option == "--replay-fast") {
        rec.fast = true;
      } else if ((option == "--record" || option == "--replay") && first + 1 < argc) {
        (option == "--record" ? rec.record : rec.replay) = argv[++first];
      } else {
        break;
      }
    }
    if (!rec.record.empty() && !rec.replay.empty()) {
      std::fprintf(stderr, "quillon: --record and --replay cannot be used together\n");
      return Finish(RECORD_REFUSED);
    }
    if (rec.fast && rec.replay.empty()) {
      std::fprintf(stderr, "quillon: --replay-fast goes with --replay FILE\n");
      return Finish(RECORD_REFUSED);
    }
    self.clear();
    if (!summary) GraphicsInstallRunnerHooks();
    if (argc <= first) {
      FileLibrarySetParameters(Parameters(argc, argv, first));
      block = DemoBlock();
      loaded = LoadGameBytes(block, game);
    } else {
      FileLibrarySetParameters(Parameters(argc, argv, first + 1));
      if (!rec.record.empty() || !rec.replay.empty()) ReadWholeFile(argv[first], block);
      loaded = LoadGameFile(argv[first], game);
      game_folder = std::filesystem::absolute(std::filesystem::path(argv[first]), ec).parent_path().string();
    }
  }
  if (!loaded) return Finish(1);
  if (summary) {
    std::printf("%s\n", Summary(game).c_str());
    return Finish(0);
  }
  if (SignalPending()) return Finish(1);
  return Finish(Play(game, game_folder, rec, block));
}
