// Start-up pieces that a whole game run cannot reach: the helper library file,
// the process priority, the temporary folder's failure, and the guard around a run.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/Platform_Signal.h"
#include "runner/Run_GameData.h"
#include "data/Data_Text.h"
#include "runner/Run_Helper.h"
#include "runner/Run_Init.h"
#include "runner/Run_Main.h"
#include "runner/Run_Priority.h"
#include "runner/Run_Temp.h"
#include "runner/Run_Libraries.h"
#include "tests/data/Game_Fixture.h"
#include "world/World_Variables.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder per test, with a folder inside it to write into.
fs::path Scratch() {
  fs::path dir = fs::path(testing::TempDir()) / testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::remove_all(dir);
  fs::create_directories(dir / "inner");
  return dir;
}

TEST(HelperLibrary, IsWrittenUnderTheLastPartOfItsName) {
  fs::path dir = Scratch();
  std::string inner = (dir / "inner").string();
  CStream bytes = FixtureBytes("MZ helper");
  struct Case {
    std::u16string name;
    bool ok;
    const char* file;  // where the bytes land, inside `inner`
  };
  const Case cases[] = {
      {u"d3dx8.dll", true, "d3dx8.dll"},
      {u"..\\..\\up.dll", true, "up.dll"},
      {u"../sub/also.dll", true, "also.dll"},
      {u"C:\\Windows\\system.dll", true, "system.dll"},
      {u"..", false, nullptr},
      {u"folder/", false, nullptr},
      {u"", false, nullptr},  // bytes without a name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HelperLibraryWrite(inner, c.name, bytes), c.ok) << Utf16ToUtf8(c.name);
    if (c.file) {
      EXPECT_EQ(ReadAll(dir / "inner" / c.file), "MZ helper") << c.file;
    }
  }
  // Nothing left the folder.
  EXPECT_FALSE(fs::exists(dir / "up.dll"));
  EXPECT_FALSE(fs::exists(dir / "sub"));
  // A game without a library needs nothing; with no folder a library cannot be written.
  EXPECT_TRUE(HelperLibraryWrite(inner, u"", CStream()));
  EXPECT_FALSE(HelperLibraryWrite("", u"d3dx8.dll", bytes));
  EXPECT_FALSE(HelperLibraryWrite((dir / "missing").string(), u"d3dx8.dll", bytes));
}

// Lowering the nice value cannot be undone without privileges: everything runs in
// a child process, which reports the change it saw.
int InChild(int (*body)()) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

template <int setting>
int NiceChange() {
  int before = getpriority(PRIO_PROCESS, 0);
  ProcessPriorityApply(setting);
  return before - getpriority(PRIO_PROCESS, 0);
}

int MayLowerNice() { return setpriority(PRIO_PROCESS, 0, getpriority(PRIO_PROCESS, 0) - 1) == 0; }

TEST(Priority, RaisesWherePermittedAndOtherwiseChangesNothing) {
  int room = getpriority(PRIO_PROCESS, 0) + 20;  // down to -20 at most
  bool permitted = InChild(MayLowerNice) == 1;
  EXPECT_EQ(InChild(NiceChange<0>), 0);
  EXPECT_EQ(InChild(NiceChange<7>), 0);  // not a setting
  EXPECT_EQ(InChild(NiceChange<1>), permitted ? std::min(5, room) : 0);
  EXPECT_EQ(InChild(NiceChange<2>), permitted ? std::min(10, room) : 0);
}

TEST(TempFolder, NoUsableBaseShowsTheMessageAndGoesOn) {
  fs::path dir = Scratch();
  std::ofstream(dir / "plain_file") << "x";
  testing::internal::CaptureStderr();
  bool made = TempFolderCreateIn({(dir / "plain_file" / "a").string(), "", (dir / "plain_file").string()});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Failed to create temp dir. This can cause serious problems with sounds, etc.\n");
  EXPECT_FALSE(made);
  EXPECT_EQ(TempFolder(), "");
  // The next usable base wins; the folder goes with everything in it.
  ASSERT_TRUE(TempFolderCreateIn({(dir / "plain_file").string(), (dir / "base" / "deeper").string()}));
  fs::path made_folder = TempFolder();
  EXPECT_EQ(made_folder.parent_path(), dir / "base" / "deeper");
  EXPECT_EQ(made_folder.filename().string().rfind("ql_ttt_", 0), 0u);
  std::ofstream(made_folder / "file") << "x";
  TempFolderRemove();
  EXPECT_FALSE(fs::exists(made_folder));
}

// The folder is this user's alone, and a folder already there under the name
// that comes up (planted by someone else) is never taken: the next name is.
TEST(TempFolder, IsNewAndPrivate) {
  fs::path dir = Scratch();
  ASSERT_TRUE(TempFolderCreateIn({dir.string()}, 77));
  fs::path first = TempFolder();
  struct stat st {};
  ASSERT_EQ(stat(first.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  TempFolderRemove();
  // Planted: a folder with a file, and a link to a folder elsewhere.
  fs::create_directories(first);
  std::ofstream(first / "planted") << "x";
  ASSERT_TRUE(TempFolderCreateIn({dir.string()}, 77));
  fs::path second = TempFolder();
  EXPECT_NE(second, first);
  EXPECT_TRUE(fs::is_empty(second));
  TempFolderRemove();
  EXPECT_EQ(ReadAll(first / "planted"), "x");
  fs::remove_all(first);
  fs::create_directory_symlink(dir / "inner", first);
  ASSERT_TRUE(TempFolderCreateIn({dir.string()}, 77));
  EXPECT_NE(TempFolder(), first.string());
  EXPECT_FALSE(fs::is_symlink(TempFolder()));
  TempFolderRemove();
  EXPECT_TRUE(fs::is_directory(dir / "inner"));
}

std::string g_messages;
void Collect(std::string_view text) { g_messages += std::string(text) + "\n"; }

int g_end_frames = 0;
// The first frame is presented when the room is entered; the one after is the
// first frame of the loop.
void ThrowInTheFirstLoopFrame() {
  if (++g_end_frames == 2) throw std::runtime_error("frame");
}
bool ThrowingGraphics(CGameData&) { throw std::runtime_error("graphics"); }

CAction Code(const std::u16string& text) {
  CAction a;
  a.act_kind = 7;
  a.act_exetype = 2;
  a.act_argumentcount = 1;
  a.act_argtype[0] = 1;
  a.act_argstring[0] = text;
  return a;
}

CGameData StepsGame() {
  CGameData g;
  CObject& o = g.g_objects.Add(u"obj");
  o.AddEvent(0, 0).e_actions.push_back(Code(u"steps = 0"));
  o.AddEvent(3, 0).e_actions.push_back(
      Code(u"steps += 1; show_debug_message(\"step \" + string(steps)); if (steps == 3) game_end()"));
  CRoom& r = g.g_rooms.Add(u"rm");
  r.r_speed = 1000;
  RRoomInstance ri;
  ri.i_objectindex = 0;
  ri.i_id = ++g.g_lastinstanceid;
  r.r_instances.push_back(ri);
  g.g_roomorder = {0};
  return g;
}

TEST(Run, AFrameThatThrowsIsDroppedAndTheGameGoesOn) {
  CodeInitialize();
  WorldVariablesBind();
  RunHooks().h_end_frame = ThrowInTheFirstLoopFrame;
  CGameData g = StepsGame();
  g_messages.clear();
  testing::internal::CaptureStdout();
  int status = PlayLoadedGame(g, Collect);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "step 1\nstep 2\nstep 3\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(g_messages, "");
  EXPECT_GE(g_end_frames, 2);
}

bool FailingExtensions(CGameData&) { return false; }

// Puts the start-up hooks back, so a test that replaces one leaves the next
// test in the same process the real start-up.
struct CInitHooksRestore {
  RInitHooks saved = InitHooks();
  ~CInitHooksRestore() { InitHooks() = saved; }
};

TEST(Run, ExtensionPackagesThatCannotBePreparedStopTheStart) {
  CodeInitialize();
  WorldVariablesBind();
  CInitHooksRestore restore;
  InitHooks().h_prepare_extensions = FailingExtensions;
  CGameData g = StepsGame();
  g_messages.clear();
  testing::internal::CaptureStdout();
  EXPECT_EQ(PlayLoadedGame(g, Collect), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(g_messages, "Failed to prepare extension packages.\n");
}

TEST(Run, AnExceptionOutsideTheFramesEndsTheRunWithTheMessage) {
  CodeInitialize();
  WorldVariablesBind();
  CInitHooksRestore restore;
  InitHooks().h_prepare_graphics = ThrowingGraphics;
  CGameData g = StepsGame();
  g_messages.clear();
  EXPECT_EQ(PlayLoadedGame(g, Collect), 1);
  EXPECT_EQ(g_messages, "Unexpected error occured when running the game.\n");
}

// The handler only notes the first signal; a second one, while the way out is
// still being taken, ends the process at once by that signal.
TEST(Signals, TheFirstIsNotedAndTheSecondEndsTheProcess) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    pid_t pid = fork();
    if (pid == 0) {
      SignalsInstall();
      raise(sig);
      if (SignalPending() != sig) _exit(3);
      raise(sig);
      _exit(4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " status " << status;
  }
}

// A native message box waits in a loop of its own and never reads the note:
// while one is open, the first signal still cleans up and ends the process.
TEST(Signals, OneSignalEndsAWaitThatNeverReadsTheNote) {
  static std::string marker;
  marker = testing::TempDir() + "signal_cleanup_" + std::to_string(getpid());
  std::filesystem::remove(marker);
  pid_t pid = fork();
  if (pid == 0) {
    SignalsInstall();
    SignalSetCleanup([] { std::ofstream(marker) << "cleaned"; });
    CSignalWatch watch;
    raise(SIGTERM);
    sleep(10);  // stands for the box's own loop
    _exit(4);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_TRUE(std::filesystem::exists(marker));
  std::filesystem::remove(marker);
}

}  // namespace
