// The room switch with a transition, and the screenshot key, played in this
// process on the offscreen device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runner/Run_GameData.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Resources.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Transition.h"
#include "runner/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Variable.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"
#include "world/World_Game.h"
#include "world/World_Variables.h"

namespace {

constexpr int EV_CREATE = 0, EV_STEP = 3, EV_OTHER = 7, EV_DRAW = 8;
constexpr int ROOM_START = 4, ROOM_END = 5;
const int kRoomColour[] = {0x0000C0, 0xC00000, 0x00C000};

// What the game showed: frames presented normally, and the frames of the
// recording transition with the colours of its two pictures.
struct RSeen {
  int presented = 0;
  std::vector<double> fractions;
  std::vector<int> oldColour, newColour;
  std::vector<int> drawTargets;  // the target while each room drawing began
  std::vector<std::u16string> errors;
};
RSeen g_seen;

int PixelColour(int surface) {
  TBitmap32 b;
  if (!SurfaceToBitmap(surface, 1, 1, 1, 1, b)) return -1;
  TColor32 c = b.GetPixel(0, 0);
  return c.r | c.g << 8 | c.b << 16;
}

int32_t RecorderFind(const std::u16string& name) { return name == u"recorder" ? 3 : -1; }
int32_t RecorderArgs(int32_t) { return 5; }
bool RecorderCall(int32_t, CInstance*, CInstance*, int, RValue* args, RValue&) {
  g_seen.fractions.push_back(args[4].val);
  g_seen.oldColour.push_back(PixelColour(static_cast<int>(args[0].val)));
  g_seen.newColour.push_back(PixelColour(static_cast<int>(args[1].val)));
  return true;
}

class RoomSwitch : public testing::Test {
 protected:
  CGameData g;
  int obj = -1;

  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("QUILLON_TEST", "1", 0);
    if (!Device().Exists()) {
      ASSERT_TRUE(Device().CreateDevice(640, 480, false));
    }
    CodeInitialize();
    WorldVariablesBind();
  }

  void SetUp() override {
    ASSERT_TRUE(Device().Exists());
    Device().SetDrawSize(32, 24);
    Device().SetViewport(0, 0, 32, 24);
    Device().SetProjection(0, 0, 32, 24, 0);
    ErrorChannelReset();
    ErrorHooks() = RErrorHooks();
    ErrorHooks().h_dialog = [](const std::u16string& m, bool) {
      g_seen.errors.push_back(m);
      return false;
    };
    ExtensionHooks() = RExtensionHooks{RecorderFind, RecorderArgs, RecorderCall};
    g_seen = RSeen();
    RunState() = RRunState();
    RunHooks().h_end_frame = [] {
      ++g_seen.presented;
      Device().EndFrame();
    };
    StepHooks().h_draw_room = [] {
      g_seen.drawTargets.push_back(SurfaceCurrentTarget());
      CLiveRoom* room = CurrentRoom();
      ClearTarget(kRoomColour[RunState().room_index], 1);
      if (room) DrawEventsInDepthOrder();
    };
    TransitionReset();
    ASSERT_TRUE(TransitionDefine(30, u"recorder"));

  }

  // Three rooms in order, one logging instance in each.
  void Build() {
    g.g_gameid = 31;
    g.g_settings.KeyScreenshot = true;
    g.g_libinit.push_back(u"global.log = \"\"");
    obj = g.g_objects.Count();
    g.g_objects.Add(u"obj_log");
    for (int r = 0; r < 3; ++r) {
      CRoom& room = g.g_rooms.Add(u"rm" + std::u16string(1, char16_t(u'0' + r)));
      room.r_speed = 1000;
      RRoomInstance ri;
      ri.i_objectindex = obj;
      ri.i_id = 100001 + r;
      room.r_instances.push_back(ri);
      g.g_roomorder.push_back(r);
    }
    Log(EV_CREATE, 0, u"c");
    Log(EV_OTHER, ROOM_START, u"s");
    Log(EV_OTHER, ROOM_END, u"e");
    Log(EV_DRAW, 0, u"d");
  }

  void TearDown() override {
    RunHooks() = RRunHooks();
    StepHooks() = RStepHooks();
    ExtensionHooks() = RExtensionHooks();
    TransitionReset();
    SurfaceFreeAll();
    ResourcesClear();
    WorldSetGame(nullptr);
    RunState() = RRunState();
    g = CGameData();
  }

  void Code(int type, int number, const std::u16string& text) {
    CAction a;
    a.act_kind = 7;
    a.act_exetype = 2;
    a.act_argumentcount = 1;
    a.act_argtype[0] = 1;
    a.act_argstring[0] = text;
    g.g_objects.Get(obj)->AddEvent(type, number).e_actions.push_back(a);
  }
  void Log(int type, int number, const std::u16string& letter) {
    Code(type, number, u"global.log += \"" + letter + u"\" + string(room) + \" \"");
  }

  // Plays until the game ends itself; returns the event log.
  std::u16string Play() {
    WorldSetGame(&g);
    ResourcesTakeFrom(g);
    EXPECT_TRUE(ObjectsCompileAll());
    RunGame();
    RValue log;
    GlobalVarGet(VarNameIndex(u"log"), 0, log);
    return log.Text();
  }
};

std::u16string Text(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TEST_F(RoomSwitch, ATransitionPlaysInPlaceOfTheNewRoomsFirstFrame) {
  struct Case {
    const char* name;
    int kind;
    std::u16string log;
    int presented;  // frames presented by the loop itself
    size_t frames;  // frames of the recording transition
    int firstDrawTarget;  // where the new room's first drawing goes
  };
  const Case cases[] = {
      {"no transition", 0, u"c0 s0 e0 c1 s1 d1 e1 ", 1, 0, -1},
      // Capturing the old room runs its draw events, although a change is pending.
      {"script transition", 30, u"c0 s0 d0 e0 c1 s1 d1 e1 ", 0, 4, 1},
      {"built-in transition", 20, u"c0 s0 d0 e0 c1 s1 d1 e1 ", 0, 0, 1},
      {"unknown kind", 99, u"c0 s0 e0 c1 s1 d1 e1 ", 1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Build();
    // Room 0 goes on to room 1, which ends the game in its first step.
    Code(EV_OTHER, ROOM_START,
         u"if (room == 0) { transition_steps = 3; transition_kind = " + Text(std::to_string(c.kind)) +
             u"; room_goto_next() }");
    Code(EV_STEP, 0, u"game_end()");
    EXPECT_EQ(Play(), c.log);
    EXPECT_EQ(g_seen.presented, c.presented);
    ASSERT_EQ(g_seen.fractions.size(), c.frames);
    for (size_t i = 0; i < c.frames; ++i) {
      EXPECT_DOUBLE_EQ(g_seen.fractions[i], i / 3.0);
      EXPECT_EQ(g_seen.oldColour[i], kRoomColour[0]);
      EXPECT_EQ(g_seen.newColour[i], kRoomColour[1]);
    }
    ASSERT_FALSE(g_seen.drawTargets.empty());
    EXPECT_EQ(g_seen.drawTargets.back(), c.firstDrawTarget);
    // Afterwards drawing goes to the screen, and no picture is left.
    EXPECT_EQ(SurfaceCurrentTarget(), -1);
    EXPECT_EQ(RunState().transition_kind, 0);
    EXPECT_FALSE(SurfaceExists(0));
    EXPECT_FALSE(SurfaceExists(1));
    EXPECT_TRUE(g_seen.errors.empty());
  }
}

// Room 1 moves on at once, without a transition of its own: the one prepared
// for it is dropped, and room 2 draws on the screen.
TEST_F(RoomSwitch, ATransitionNotShownIsDropped) {
  Build();
  Code(EV_OTHER, ROOM_START,
       u"if (room == 0) { transition_steps = 3; transition_kind = 30; room_goto_next() }"
       u"else if (room == 1) { transition_kind = 0; room_goto_next() }");
  Code(EV_STEP, 0, u"game_end()");
  EXPECT_EQ(Play(), u"c0 s0 d0 e0 c1 s1 e1 c2 s2 d2 e2 ");
  EXPECT_TRUE(g_seen.fractions.empty());
  EXPECT_EQ(g_seen.drawTargets.back(), -1);
  EXPECT_EQ(g_seen.presented, 1);
  EXPECT_EQ(SurfaceCurrentTarget(), -1);
  EXPECT_TRUE(g_seen.errors.empty());
}

// F9 saves the screen as the next free numbered file in the current folder.
TEST_F(RoomSwitch, F9SavesAScreenshot) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("quillon-f9-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::path before = fs::current_path();
  fs::current_path(folder);
  std::ofstream("screenshot100.png") << "taken";
  Build();
  // The key arrives before the first step; the second step ends the game.
  Code(EV_OTHER, ROOM_START, u"keyboard_lastkey = 120");
  Code(EV_STEP, 0, u"global.steps += 1; global.key = keyboard_lastkey; if (global.steps == 2) game_end()");
  g.g_libinit.push_back(u"global.steps = 0");
  Play();
  RValue key;
  GlobalVarGet(VarNameIndex(u"key"), 0, key);
  EXPECT_EQ(key.val, 0);  // the key is used up
  TBitmap32 shot;
  bool read = shot.LoadFromImageFile((folder / "screenshot101.png").string());
  EXPECT_FALSE(fs::exists("screenshot102.png"));
  fs::current_path(before);
  fs::remove_all(folder);
  ASSERT_TRUE(read);
  EXPECT_EQ(shot.s_w, 32);
  EXPECT_EQ(shot.s_h, 24);
  TColor32 p = shot.GetPixel(5, 5);
  EXPECT_EQ(p.r | p.g << 8 | p.b << 16, kRoomColour[0]);  // the room's first frame
  EXPECT_EQ(p.a, 255);
}

}  // namespace
