// The demo game the runner carries, played headless with input pushed in the
// way the window would: walking, jumping, firing, pausing, saving and loading.
// Two frames are compared with reference pictures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "runner/Run_GameData.h"
#include "graphics/Graphics_Device.h"
#include "runner/Run_Graphics.h"
#include "runner/Run_Init.h"
#include "runner/Run_Load.h"
#include "runner/Run_Main.h"
#include "runner/Run_Record.h"
#include "runner/Run_Recording.h"
#include "platform/Platform_Input.h"
#include "platform/Platform_Window.h"
#include "runner/Run_Temp.h"
#include "script/Code_Error.h"
#include "runner/Run_Libraries.h"
#include "tests/common/Reference_Image.h"
#include "tests/demo/Demo_Bot.h"
#include "world/Input_State.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"
#include "world/World_Game.h"
#include "world/World_Variables.h"

namespace {

constexpr int VK_ENTER = 13, VK_RIGHT = 39, VK_UP = 38, VK_F1 = 112, VK_F5 = 116, VK_F6 = 117;

// Frames are captured just before they are presented.
TBitmap32 g_frame;
bool g_capture = false;
void (*g_present)() = nullptr;
void CaptureAndPresent() {
  if (g_capture) {
    Device().CaptureScreen(0, 0, 640, 480, g_frame);
    g_capture = false;
  }
  g_present();
}

class DemoGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps runs from other checkouts at the same time apart.
    g_dir = std::filesystem::path(testing::TempDir()) / ("demo_play_" + std::to_string(getpid()));
    const std::filesystem::path& dir = g_dir;
    std::filesystem::create_directories(dir);
    ASSERT_EQ(chdir(dir.c_str()), 0);  // the saved game goes here
    TempFolderCreate(dir.string());
    CodeInitialize();
    WorldVariablesBind();
    GraphicsInstallRunnerHooks();
    g_present = RunHooks().h_end_frame;
    RunHooks().h_end_frame = CaptureAndPresent;
  }

  static void TearDownTestSuite() {
    if (chdir("/") == 0) std::filesystem::remove_all(g_dir);
  }
  static inline std::filesystem::path g_dir;

  CGameData game;

  bool Load() {
    return LoadGameFile(std::string(QUILLON_BINARY_DIR) + "/demo.qlg", game) &&
           InitialiseGame(game, [](std::string_view text) { ADD_FAILURE() << text; });
  }
  bool Start() {
    if (!Load()) return false;
    // Paused from the start, the loop runs one frame per StepOnce.
    RunState().running = true;
    GameStart();
    RunState().paused = true;
    return true;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) StepOnce();
  }
  void Press(int key, int frames = 1) {
    InputState().KeyDown(key);
    Frames(frames);
    InputState().KeyUp(key);
    Frames(1);
  }
  TBitmap32 Shot() {
    g_capture = true;
    Frames(1);
    return g_frame;
  }

  std::u16string RoomName() { return RoomGetName(RunState().room_index); }
  CInstance* Player() {
    for (CInstance* i : RunState().room->r_instance)
      if (ObjectGetName(i->i_object_index) == u"obj_player") return i;
    return nullptr;
  }
  int Count(const std::u16string& object) {
    int n = 0;
    for (CInstance* i : RunState().room->r_instance)
      if (!i->i_marked && ObjectGetName(i->i_object_index) == object) ++n;
    return n;
  }
};

void SavePng(const TBitmap32& frame, const std::string& path) {
  std::vector<uint8_t> rgba = ReferenceRgba(frame);
  stbi_write_png(path.c_str(), frame.s_w, frame.s_h, 4, rgba.data(), frame.s_w * 4);
}

std::string Reference(const char* name) { return std::string(QUILLON_SOURCE_DIR) + "/tests/demo/reference/" + name; }

TEST_F(DemoGame, PlaysWithPushedInput) {
  ASSERT_TRUE(Start());
  Frames(60);
  EXPECT_EQ(RoomName(), u"rm_title");
  CompareWithReference(Shot(), Reference("title.png"), "demo_title.png");
  // F1 shows the game's information (headless, it is logged and closes at once).
  testing::internal::CaptureStderr();
  Press(VK_F1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("dialog info: Quillon Quest: Quillon Quest\\nRun with"),
            std::string::npos);

  Press(VK_ENTER);
  Frames(5);
  ASSERT_EQ(RoomName(), u"rm_level1");
  CInstance* hero = Player();
  ASSERT_NE(hero, nullptr);
  double startX = hero->i_x;

  // Run right, jump on the way, fire ahead and at the mouse.
  InputState().KeyDown(VK_RIGHT);
  Frames(30);
  Press(VK_UP);
  Frames(40);
  InputState().KeyUp(VK_RIGHT);
  Frames(20);
  hero = Player();
  EXPECT_GT(hero->i_x, startX + 100);
  Press('X');
  EXPECT_EQ(Count(u"obj_bullet"), 1);
  Frames(20);
  int flying = Count(u"obj_bullet");
  InputState().MouseAdvance(hero->i_x - 100, hero->i_y - 50);
  InputState().ButtonDown(1);
  Frames(1);
  InputState().ButtonUp(1);
  EXPECT_EQ(Count(u"obj_bullet"), flying + 1);
  Frames(60);

  // Pause: everything but the game's controller stops, and the scene stays in
  // view, darkened under the label, without a pixel moving.
  Press('P');
  EXPECT_EQ(Count(u"obj_player"), 0);
  TBitmap32 paused = Shot();
  Frames(30);
  EXPECT_TRUE(Shot().s_data == paused.s_data) << "the paused picture moves";
  CompareWithReference(paused, Reference("paused.png"), "demo_paused.png");
  Press('P');
  EXPECT_EQ(Count(u"obj_player"), 1);

  // Save, walk on, load: the player is back where the game was saved.
  Press(VK_F5);
  double savedX = Player()->i_x;
  InputState().KeyDown(VK_RIGHT);
  Frames(30);
  InputState().KeyUp(VK_RIGHT);
  Frames(5);
  EXPECT_NE(Player()->i_x, savedX);
  Press(VK_F6);
  EXPECT_EQ(RoomName(), u"rm_level1");
  EXPECT_NEAR(Player()->i_x, savedX, 3);
  CompareWithReference(Shot(), Reference("loaded.png"), "demo_loaded.png");

  EXPECT_EQ(ErrorShownCount(), 0);
  GameEnd();
  RunState().running = false;
  CleanUpGame(game);
}

// The cave: ghosts plan routes over the grid, the crystals hum in space, the
// darkness surface covers the view; then the door ends the game.
TEST_F(DemoGame, CaveAndEnd) {
  ASSERT_TRUE(Start());
  Frames(2);
  RunState().room_request = 2;
  Frames(90);
  ASSERT_EQ(RoomName(), u"rm_level2");
  EXPECT_GE(Count(u"obj_ghost"), 1);
  for (CInstance* i : RunState().room->r_instance) {
    if (ObjectGetName(i->i_object_index) == u"obj_ghost") {
      EXPECT_GE(i->i_pathindex, 0);
    }
  }
  if (const char* out = std::getenv("QUILLON_DEMO_SHOTS")) SavePng(Shot(), std::string(out) + "/cave.png");
  InputState().KeyDown(VK_RIGHT);
  Frames(60);
  InputState().KeyUp(VK_RIGHT);
  Frames(5);
  RunState().room_request = 3;
  Frames(40);
  ASSERT_EQ(RoomName(), u"rm_gameover");
  if (const char* out = std::getenv("QUILLON_DEMO_SHOTS")) SavePng(Shot(), std::string(out) + "/end.png");
  Press(VK_ENTER);
  Frames(5);
  EXPECT_EQ(RoomName(), u"rm_title");
  EXPECT_EQ(ErrorShownCount(), 0);
  GameEnd();
  RunState().running = false;
  CleanUpGame(game);
}

// A play-through recorded through the real main loop, with the keys arriving
// as window events from the demo bot, then replayed from the file: the replay
// visits the same rooms, saves and loads the same game and ends in the same
// state (the recording's hashes every 30 frames all match).
CDemoBot* g_bot = nullptr;
bool (*g_recorderFrameDone)(bool) = nullptr;
std::vector<std::u16string> g_rooms;
uint64_t g_playFrame = 0;

bool DriveFrame(bool ending) {
  ++g_playFrame;
  g_bot->Frame();
  return g_recorderFrameDone ? g_recorderFrameDone(ending) : true;
}

bool WatchFrame(bool ending) {
  std::u16string room = RoomGetName(RunState().room_index);
  if (g_rooms.empty() || g_rooms.back() != room) g_rooms.push_back(room);
  return g_recorderFrameDone(ending);
}

// Kept in tests/demo, the play is replayed here from the file; with
// QUILLON_UPDATE_RECORDING=1 the bot plays the demo anew and the file is
// written first (needed after any change to the demo, whose data the
// recording is bound to).
TEST_F(DemoGame, RecordedPlayReplaysToTheSameEnd) {
  std::vector<uint8_t> block;
  ASSERT_TRUE(ReadWholeFile(std::string(QUILLON_BINARY_DIR) + "/demo.qlg", block));
  uint64_t hash = RecordingHash(block.data(), block.size());
  std::string kept = std::string(QUILLON_SOURCE_DIR) + "/tests/demo/playthrough.qrec";
  std::string message;
  const std::vector<std::u16string> rooms{u"rm_title", u"rm_level1", u"rm_level2", u"rm_gameover",
                                           u"rm_title", u"rm_level1", u"rm_level2", u"rm_gameover"};

  if (std::getenv("QUILLON_UPDATE_RECORDING")) {
    std::string path = std::filesystem::absolute("play.qrec").string();
    // Begun before the game is prepared, as the runner does: the preparation fetches events too.
    ASSERT_TRUE(RecordBegin(path, 20261213, hash, message)) << message;
    ASSERT_TRUE(Load());
    g_recorderFrameDone = RunHooks().h_frame_done;
    RunHooks().h_frame_done = DriveFrame;
    RunHooks().skip_wait = true;
    g_playFrame = 0;
    CDemoBot bot;
    g_bot = &bot;
    RunGame();
    EXPECT_EQ(RecordFinish(0), 0);
    CleanUpGame(game);
    ASSERT_EQ(bot.Stuck(), "");
    ASSERT_TRUE(bot.Done());
    ASSERT_EQ(bot.Rooms(), rooms);
    EXPECT_GE(bot.Saves(), 2);
    EXPECT_GE(bot.Loads(), 2);
    EXPECT_GE(g_playFrame, 3u * 60 * 60);  // three minutes at the demo's 60 frames a second
    std::filesystem::copy_file(path, kept, std::filesystem::copy_options::overwrite_existing);
  }

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(kept, bytes));
  RRecording rec;
  ASSERT_EQ(RecordingRead(bytes.data(), bytes.size(), rec, message), ERecordingRead::ok) << message;
  EXPECT_TRUE(rec.r_complete);
  ASSERT_TRUE(ReplayBegin(kept, 20261213, hash, true, message))
      << message << "\nAfter a change to the demo: QUILLON_UPDATE_RECORDING=1 build/tests/test_demo "
                    "--gtest_filter='*Recorded*'";
  ASSERT_TRUE(Load());
  g_recorderFrameDone = RunHooks().h_frame_done;
  RunHooks().h_frame_done = WatchFrame;
  g_rooms.clear();
  RunGame();
  EXPECT_EQ(RecordFinish(0), 0);
  EXPECT_EQ(ReplayDifferingFrame(), -1);
  EXPECT_EQ(g_rooms, rooms);
  EXPECT_EQ(ErrorShownCount(), 0);
  CleanUpGame(game);
}

}  // namespace
