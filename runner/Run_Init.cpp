/*
 * Sets up a loaded game for play and tears it down afterwards. InitialiseGame points the world and
 * g_game at the game, installs lookups and hooks, moves sounds, sprites, backgrounds, fonts, paths
 * and scripts into the run-time tables, exports included files, then prepares extensions,
 * constants and triggers, compiles code, prepares sounds and finally graphics, stopping at the
 * first failure. PlayLoadedGame runs that, plays the game with the debug window when asked, and
 * calls CleanUpGame, which releases graphics and sound and removes exported included files. The
 * included-file functions all work on g_game's data file list and are handed to the file library
 * by name.
 */
#include "runner/Run_Init.h"

#include <filesystem>
#include <fstream>

#include "runner/Run_GameData.h"
#include "data/Data_Text.h"
#include "datafiles/File_Secure.h"
#include "datafiles/Function_File.h"
#include "effects/Particle_Effect.h"
#include "effects/Particle_Main.h"
#include "debug/Debug_Window.h"
#include "dialogs/Dialog_Highscore.h"
#include "dialogs/Function_Dialogs.h"
#include "dialogs/Help_Main.h"
#include "graphics/Background_Main.h"
#include "graphics/Font_Main.h"
#include "graphics/Graphics_Resources.h"
#include "graphics/Sprite_Main.h"
#include "platform/Platform_Path.h"
#include "runner/Run_Load.h"
#include "runner/Run_Main.h"
#include "runner/Run_Priority.h"
#include "runner/Run_Save.h"
#include "runner/Run_Temp.h"
#include "script/Code_Constant.h"
#include "script/Code_Error.h"
#include "script/Code_Script.h"
#include "script/Code_Settings.h"
#include "sound/Sound_Mixer.h"
#include "sound/Sound_Main.h"
#include "world/Event_Name.h"
#include "world/Input_Functions.h"
#include "world/Object_Main.h"
#include "world/Path_Main.h"
#include "world/Room_Main.h"
#include "world/TimeLine_Main.h"
#include "world/World_Game.h"

namespace fs = std::filesystem;

namespace {

// Set by InitialiseGame; while null the lookups for objects, time lines and rooms fail and every
// included-file function does nothing.
CGameData* g_game = nullptr;
RInitHooks g_hooks;

// Linear search over the live slots, returning the first slot whose stored name matches exactly;
// s_names is indexed in parallel with the items.
template <class T>
bool FindName(const CResourceTable<T>& table, const std::u16string& name, int32_t& index) {
  for (int32_t i = 0; i < table.Count(); ++i) {
    if (table.Exists(i) && table.s_names[i] == name) {
      index = i;
      return true;
    }
  }
  return false;
}

// Objects, time lines and rooms are looked up in the game's own tables, while sprites, sounds,
// backgrounds, paths and fonts are looked up in the run-time tables they were moved into.
bool LookupObject(const std::u16string& n, int32_t& i) { return g_game && FindName(g_game->g_objects, n, i); }
bool LookupSprite(const std::u16string& n, int32_t& i) {
  i = Sprites().Find(n);
  return i >= 0;
}
bool LookupSound(const std::u16string& n, int32_t& i) {
  i = SoundFind(n);
  return i >= 0;
}
bool LookupBackground(const std::u16string& n, int32_t& i) {
  i = Backgrounds().Find(n);
  return i >= 0;
}
bool LookupPath(const std::u16string& n, int32_t& i) {
  i = PathFind(n);
  return i >= 0;
}
bool LookupFont(const std::u16string& n, int32_t& i) {
  i = Fonts().Find(n);
  return i >= 0;
}
bool LookupTimeLine(const std::u16string& n, int32_t& i) { return g_game && FindName(g_game->g_timelines, n, i); }
bool LookupRoom(const std::u16string& n, int32_t& i) { return g_game && FindName(g_game->g_rooms, n, i); }
bool LookupTrigger(const std::u16string& n, int32_t& i) {
  i = TriggerFindConstant(n);
  return i >= 0;
}

void InstallLookups() {
  IdentifierLookupSet(0, LookupObject);
  IdentifierLookupSet(1, LookupSprite);
  IdentifierLookupSet(2, LookupSound);
  IdentifierLookupSet(3, LookupBackground);
  IdentifierLookupSet(4, LookupPath);
  IdentifierLookupSet(5, LookupFont);
  IdentifierLookupSet(6, LookupTimeLine);
  IdentifierLookupSet(8, LookupRoom);
  IdentifierLookupSet(9, LookupTrigger);
}

// A fatal error ends the game by setting the room request to abort, which the loop acts on.
void EndGameAfterFatal() { RunState().room_request = REQUEST_ABORT; }

void InstallErrorHooks() {
  RErrorHooks& h = ErrorHooks();
  h.h_event_name = EventName;
  h.h_object_name = ObjectGetName;
  h.h_timeline_name = TimeLineGetName;
  h.h_end_game = EndGameAfterFatal;
}

void CopyCodeSettings(const RGameSettings& s) {
  RCodeSettings& c = CodeSettings();
  c.DisplayErrors = s.DisplayErrors;
  c.WriteErrors = s.WriteErrors;
  c.AbortOnError = s.AbortOnError;
  c.UninitializedAsZero = s.UninitializedAsZero;
  c.ScriptArgumentCheck = s.ScriptArgumentCheck;
}

void MoveScripts(CGameData& game) {
  ScriptsClear();
  // Every slot is handed over in index order, empty ones too, so script indices stay the same as
  // in the game table; the game's records are moved out.
  for (int32_t i = 0; i < game.g_scripts.Count(); ++i)
    ScriptAdd(game.g_scripts.s_names[i], std::move(game.g_scripts.s_items[i]));
}

bool HasFolderPart(const std::u16string& name) {
  return name.find(u'/') != std::u16string::npos || name.find(u'\\') != std::u16string::npos;
}
// Any name with a separator or two dots anywhere in it is refused, so a..b is refused too, as is
// an empty name.
bool EscapesFolder(const std::u16string& name) {
  return HasFolderPart(name) || name.find(u"..") != std::u16string::npos || name.empty();
}

std::u16string TempTarget(const std::u16string& name) {
  return Utf8ToUtf16(TempFolder()) + u"/" + name;
}

// Adapters for the file library, which names files; an unknown name gives index -1, which File
// rejects, so the call does nothing.
bool IncludedExists(const std::u16string& n) { return IncludedFileFind(n) >= 0; }
void IncludedPrepare(const std::u16string& n) { IncludedFilePrepare(IncludedFileFind(n)); }
void IncludedExport(const std::u16string& n, const std::u16string& to) { IncludedFileExport(IncludedFileFind(n), to); }
void IncludedDiscard(const std::u16string& n) { IncludedFileDiscard(IncludedFileFind(n)); }

// Bounds-checked access; null for an index outside the list or before a game is set.
CDataFile* File(int index) {
  if (!g_game || index < 0 || index >= static_cast<int>(g_game->g_datafiles.size())) return nullptr;
  return &g_game->g_datafiles[index];
}

}  // namespace

RInitHooks& InitHooks() { return g_hooks; }

int IncludedFileFind(const std::u16string& name) {
  if (!g_game) return -1;
  for (size_t i = 0; i < g_game->g_datafiles.size(); ++i)
    if (g_game->g_datafiles[i].s_filename == name) return static_cast<int>(i);
  return -1;
}

bool IncludedFileExport(int index, const std::u16string& target) {
  CDataFile* f = File(index);
  if (!f || !f->s_exists) return false;
  std::error_code ec;
  std::string path = PathFromGame(target);
  // An existing target is replaced only when the file allows overwriting; an error from the
  // existence check counts as the target being absent.
  if (fs::exists(path, ec) && !f->s_overwrite) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  const std::vector<uint8_t>& bytes = f->s_data.s_data;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void IncludedFilePrepare(int index) {
  CDataFile* f = File(index);
  // Action 0 exports nothing and also skips discarding, as does a file already discarded.
  if (!f || !f->s_exists || f->s_exportaction == 0) return;
  bool secure = SecureMode();
  std::u16string target;
  bool refused = false;
  // Secure-mode refusals are checked before the action is chosen, so a refused file is never
  // written but is still discarded below if s_freedata is set.
  if (secure && HasFolderPart(f->s_filename)) {
    ErrorReport(u"In secure mode you cannot export a data file to " + f->s_filename, false);
    refused = true;
  } else if (secure && f->s_exportaction == 3) {
    ErrorReport(u"In secure mode you cannot export a data file to an indicated directory.", false);
    refused = true;
  } else if (f->s_exportaction == 1 && EscapesFolder(f->s_filename)) {
    // The temporary folder is the runner's own: nothing written for it may land elsewhere.
    ErrorReport(u"In secure mode you cannot export a data file to " + f->s_filename, false);
    refused = true;
  } else if (f->s_exportaction == 1) {
    target = TempTarget(f->s_filename);
  } else if (f->s_exportaction == 2) {
    target = f->s_filename;
  } else {
    std::error_code ec;
    fs::create_directories(PathFromGame(f->s_exportdir), ec);
    // For action 3 with s_exportdir data and s_filename a.txt, the folder data is created first
    // and the target is data/a.txt.
    target = f->s_exportdir + u"/" + f->s_filename;
  }
  if (!refused) IncludedFileExport(index, target);
  // Discarding follows whether or not the export happened or succeeded.
  if (f->s_freedata) IncludedFileDiscard(index);
}

void IncludedFileDiscard(int index) {
  CDataFile* f = File(index);
  if (!f || !f->s_exists) return;
  // Clearing s_exists makes later prepare, export and discard calls on this file return at once.
  f->s_data = CStream();
  f->s_exists = false;
}

void IncludedFileRemove(int index) {
  CDataFile* f = File(index);
  // Removal picks the target the way IncludedFilePrepare does and skips the same cases it refused;
  // a removal error is ignored.
  if (!f || !f->s_removeend) return;
  bool secure = SecureMode();
  if (secure && HasFolderPart(f->s_filename)) return;
  std::u16string target;
  switch (f->s_exportaction) {
    case 1:
      if (EscapesFolder(f->s_filename)) return;
      target = TempTarget(f->s_filename);
      break;
    case 2: target = f->s_filename; break;
    case 3:
      if (secure) return;
      target = f->s_exportdir + u"/" + f->s_filename;
      break;
    default: return;
  }
  std::error_code ec;
  fs::remove(PathFromGame(target), ec);
}

bool InitialiseGame(CGameData& game, void (*message)(std::string_view text)) {
  g_game = &game;
  WorldSetGame(&game);
  // The world continues from the instance and tile ids stored with the game.
  LastInstanceId() = game.g_lastinstanceid;
  LastTileId() = game.g_lasttileid;
  CopyCodeSettings(game.g_settings);
  InstallErrorHooks();
  DialogsInstall();
  HighscoreSetGameId(game.g_gameid);
  GameInfoSet(game.g_gameinfo);
  InstallLookups();
  SavedGamesInstall();
  ParticlesInstall();
  RunHooks().h_clear_particles = EffectClear;
  FileLibrarySetGameId(game.g_gameid);
  FileLibrarySetIncludedFiles(RIncludedFileHooks{IncludedExists, IncludedPrepare, IncludedExport, IncludedDiscard});
  SoundSetTempDirectory(Utf8ToUtf16(TempFolder()));
  // Sounds, sprites, backgrounds, fonts and paths leave the game here, before anything that looks
  // them up by name runs.
  SoundTableAdopt(std::move(game.g_sounds));
  ResourcesTakeFrom(game);
  PathAdoptAll(game);
  auto fail = [&](const char* text) {
    message(text);
    return false;
  };

  ProcessPriorityApply(game.g_settings.Priority);
  ShowProgress(50, u"Extracting included files");
  // Included files are exported before extensions are prepared, so any written into the temporary
  // folder are already there when extension preparation runs.
  for (size_t i = 0; i < game.g_datafiles.size(); ++i) IncludedFilePrepare(static_cast<int>(i));
  // Scripts are known by name before extension code is compiled, so that
  // code can call them; they are compiled later with the rest.
  MoveScripts(game);
  ShowProgress(55, u"Preparing extension pacakges");
  if (g_hooks.h_prepare_extensions && !g_hooks.h_prepare_extensions(game))
    return fail("Failed to prepare extension packages.");
  ShowProgress(60, u"Preparing constants");
  // Cleared before refilling so a second initialisation does not define each constant twice.
  UserConstants().clear();
  for (const RConstant& c : game.g_constants) UserConstants().emplace_back(c.name, c.value);
  if (!ConstantsDefineAll()) return fail("Failed to define the constants.");
  ShowProgress(61, u"Preparing triggers");
  if (!TriggerPrepareAll()) return fail("Failed to prepare triggers.");
  ShowProgress(62, u"Compiling scripts");
  if (!ScriptsCompileAll()) return fail("Failed to compile the scripts.");
  ShowProgress(70, u"Compiling time line actions");
  if (!TimeLineCompileAll()) return fail("Failed to compile the actions in the time lines.");
  ShowProgress(72, u"Compiling object actions");
  if (!ObjectsCompileAll()) return fail("Failed to compile the actions in the objects.");
  ShowProgress(80, u"Preparing sounds");
  SoundInit();
  SoundSetGlobalVolume(1.0);
  if (!SoundPrepareAll()) return fail("Failed to prepare the sounds.");
  ShowProgress(90, u"Preparing graphics");
  // A graphics failure adds no message here, leaving it to the hook; sound is finished because it
  // was initialised above.
  if (g_hooks.h_prepare_graphics && !g_hooks.h_prepare_graphics(game)) {
    SoundFinish();
    return false;
  }
  InputBindWindow();
  ShowProgress(100, u"Ready");
  return true;
}

void CleanUpGame(CGameData& game) {
  if (g_hooks.h_release_graphics) g_hooks.h_release_graphics();
  // Graphics are released before the remaining resources and sound, and exported included files
  // are removed last.
  ResourcesClear();
  SoundFinish();
  for (size_t i = 0; i < game.g_datafiles.size(); ++i) IncludedFileRemove(static_cast<int>(i));
}

static void InstallDebugLoop() {
  RDebugLoopHooks& h = DebugLoopHooks();
  h.h_run = RunGame;
  h.h_pause = PauseGame;
  h.h_step = StepOnce;
  h.h_stop = StopGame;
}

// Outside debug mode nothing of the debug window is created.
static void Play(CGameData& game) {
  InstallDebugLoop();
  DebugWindowStart(game.g_debugmode);
  // Runs DebugWindowEnd whenever Play leaves, also when RunGame throws.
  struct SEnd {
    ~SEnd() { DebugWindowEnd(); }
  } end;
  RunGame();
  // The debug window may have paused the game: the loop has returned, and
  // the window drives the game until it is stopped or ends itself.
  if (game.g_debugmode)
    while (RunState().running) DebugIdle();
}

// Returns 1 without CleanUpGame after a failed initialisation or any std::exception, whose own
// text is not shown; 0 means the game ran and was cleaned up.
int PlayLoadedGame(CGameData& game, void (*message)(std::string_view text)) {
  try {
    if (!InitialiseGame(game, message)) return 1;
    Play(game);
  } catch (const std::exception&) {
    message("Unexpected error occured when running the game.");
    return 1;
  }
  CleanUpGame(game);
  return 0;
}
