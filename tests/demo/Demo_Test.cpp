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
#include "world/Input_State.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"
#include "world/World_Game.h"
#include "world/World_Variables.h"

namespace {

constexpr int VK_ENTER = 13, VK_RIGHT = 39, VK_UP = 38, VK_F5 = 116, VK_F6 = 117;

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
    std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "demo_play";
    std::filesystem::create_directories(dir);
    ASSERT_EQ(chdir(dir.c_str()), 0);  // the saved game goes here
    TempFolderCreate(dir.string());
    CodeInitialize();
    WorldVariablesBind();
    GraphicsInstallRunnerHooks();
    g_present = RunHooks().h_end_frame;
    RunHooks().h_end_frame = CaptureAndPresent;
  }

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

  // Pause: everything but the game's controller stops.
  Press('P');
  EXPECT_EQ(Count(u"obj_player"), 0);
  Frames(10);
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

// A play-through recorded through the real main loop, with the keys and the
// pointer arriving as window events, then replayed from the file: the replay
// visits the same rooms, saves and loads the same game and ends in the same
// state (the recording's hashes every 30 frames all match).
struct RPlayKey {
  int frame, key;
  bool down;
};
const RPlayKey kPlay[] = {
    {60, VK_ENTER, true}, {61, VK_ENTER, false},                        // title -> meadow
    {70, VK_RIGHT, true}, {100, VK_UP, true}, {101, VK_UP, false},      // run and jump
    {140, VK_RIGHT, false}, {150, 'X', true}, {151, 'X', false},        // fire
    {170, 'P', true}, {171, 'P', false}, {185, 'P', true}, {186, 'P', false},  // pause
    {200, VK_F5, true}, {201, VK_F5, false},                            // save
    {210, VK_RIGHT, true}, {240, VK_RIGHT, false},
    {250, VK_F6, true}, {251, VK_F6, false},                            // load
    {270, VK_RIGHT, true}, {300, VK_UP, true}, {301, VK_UP, false}, {330, VK_RIGHT, false},
    {340, 27, true},                                                    // Esc ends the game
};
uint64_t g_playFrame = 0;
bool (*g_recorderFrameDone)(bool) = nullptr;
std::vector<std::u16string> g_rooms;

bool DriveFrame(bool ending) {
  ++g_playFrame;
  std::u16string room = RoomGetName(RunState().room_index);
  if (g_rooms.empty() || g_rooms.back() != room) g_rooms.push_back(room);
  for (const RPlayKey& k : kPlay)
    if (k.frame == static_cast<int>(g_playFrame)) PlatformSendKey(k.key, k.down);
  if (g_playFrame == 120) CursorSetGlobal(300, 200);
  return g_recorderFrameDone ? g_recorderFrameDone(ending) : true;
}

bool WatchFrame(bool ending) {
  std::u16string room = RoomGetName(RunState().room_index);
  if (g_rooms.empty() || g_rooms.back() != room) g_rooms.push_back(room);
  return g_recorderFrameDone(ending);
}

TEST_F(DemoGame, RecordedPlayReplaysToTheSameEnd) {
  std::vector<uint8_t> block;
  ASSERT_TRUE(ReadWholeFile(std::string(QUILLON_BINARY_DIR) + "/demo.qlg", block));
  uint64_t hash = RecordingHash(block.data(), block.size());
  std::string path = std::filesystem::absolute("play.qrec").string();
  std::string message;

  // Begun before the game is prepared, as the runner does: the preparation fetches events too.
  ASSERT_TRUE(RecordBegin(path, 20261213, hash, message)) << message;
  ASSERT_TRUE(Load());
  g_recorderFrameDone = RunHooks().h_frame_done;
  RunHooks().h_frame_done = DriveFrame;
  RunHooks().skip_wait = true;
  g_playFrame = 0;
  g_rooms.clear();
  RunGame();
  EXPECT_EQ(RecordFinish(0), 0);
  CleanUpGame(game);
  std::vector<std::u16string> recorded = g_rooms;
  EXPECT_EQ(recorded, (std::vector<std::u16string>{u"rm_title", u"rm_level1"}));
  EXPECT_GE(g_playFrame, 340u);

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  RRecording rec;
  ASSERT_EQ(RecordingRead(bytes.data(), bytes.size(), rec, message), ERecordingRead::ok) << message;
  EXPECT_TRUE(rec.r_complete);
  EXPECT_EQ(rec.r_frames, g_playFrame);
  // The kept copy, which the runner itself replays in the whole-game tests.
  if (std::getenv("QUILLON_UPDATE_RECORDING"))
    std::filesystem::copy_file(path, std::string(QUILLON_SOURCE_DIR) + "/tests/demo/playthrough.qrec",
                               std::filesystem::copy_options::overwrite_existing);

  ASSERT_TRUE(ReplayBegin(path, 20261213, hash, true, message)) << message;
  ASSERT_TRUE(Load());
  g_recorderFrameDone = RunHooks().h_frame_done;
  RunHooks().h_frame_done = WatchFrame;
  g_rooms.clear();
  RunGame();
  EXPECT_EQ(RecordFinish(0), 0);
  EXPECT_EQ(ReplayDifferingFrame(), -1);
  EXPECT_EQ(g_rooms, recorded);
  EXPECT_EQ(ErrorShownCount(), 0);
  CleanUpGame(game);
}

}  // namespace
