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

  bool Start() {
    if (!LoadGameFile(std::string(QUILLON_BINARY_DIR) + "/demo.qlg", game)) return false;
    if (!InitialiseGame(game, [](std::string_view text) { ADD_FAILURE() << text; })) return false;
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

}  // namespace
