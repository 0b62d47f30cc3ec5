#pragma once
// A small game played in this process with the debug window, driven by the
// scripted lines of the dialogs' answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/Data_Text.h"
#include "debug/Debug_Window.h"
#include "dialogs/Dialog_Answer.h"
#include "runner/Run_GameData.h"
#include "runner/Run_Libraries.h"
#include "runner/Run_Main.h"
#include "graphics/Graphics_Resources.h"
#include "script/Code_Error.h"
#include "script/Code_Settings.h"
#include "script/Code_Variable.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"
#include "world/World_Game.h"
#include "world/World_Variables.h"

class DebugGame : public testing::Test {
 protected:
  CGameData g;
  int obj = -1;

  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("QUILLON_TEST", "1", 0);
    CodeInitialize();
    WorldVariablesBind();
  }

  void SetUp() override {
    ErrorChannelReset();
    ErrorHooks() = RErrorHooks();
    ErrorHooks().h_dialog = [](const std::u16string&, bool) { return false; };
    CodeSettings() = RCodeSettings();
    RunState() = RRunState();
    DialogAnswersReset();
    RDebugLoopHooks& h = DebugLoopHooks();
    h.h_run = RunGame;
    h.h_pause = PauseGame;
    h.h_step = StepOnce;
    h.h_stop = StopGame;
  }

  void TearDown() override {
    DebugWindowEnd();
    DialogAnswersReset();
    RunHooks() = RRunHooks();
    StepHooks() = RStepHooks();
    ResourcesClear();
    WorldSetGame(nullptr);
    RunState() = RRunState();
    g = CGameData();
  }

  // One object counting its steps in global.n, with an instance of id 100001 at (8, 4).
  void Build(const std::u16string& step = u"") {
    g.g_gameid = 7;
    g.g_debugmode = true;
    obj = g.g_objects.Count();
    g.g_objects.Add(u"obj_counter");
    CRoom& room = g.g_rooms.Add(u"rm");
    room.r_speed = 1000;
    RRoomInstance ri;
    ri.i_objectindex = obj;
    ri.i_id = 100001;
    ri.i_x = 8;
    ri.i_y = 4;
    room.r_instances.push_back(ri);
    g.g_roomorder.push_back(0);
    g.g_lastinstanceid = 100001;
    Code(0, 0, u"global.n = 0; half = 0.5");
    Code(3, 0, u"global.n += 1; " + step);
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

  static void Answers(std::initializer_list<const char*> answers) {
    for (const char* a : answers) DialogAnswersPush(Utf8ToUtf16(a));
  }
  // Starts the game as the runner does in debug mode; returns once the main
  // loop has returned (the game paused or ended).
  void Start(std::initializer_list<const char*> answers) {
    Answers(answers);
    WorldSetGame(&g);
    ResourcesTakeFrom(g);
    ASSERT_TRUE(ObjectsCompileAll());
    DebugWindowStart(true);
    ASSERT_NE(DebugForm(), nullptr);
    RunGame();
  }
  // The runner's outer loop until these lines are taken (one a turn).
  static void Turn(std::initializer_list<const char*> answers) {
    Answers(answers);
    do DebugIdle();
    while (RunState().running && DialogScriptedPeek());
  }
  // The outer loop until the game is over.
  static void Finish() {
    int turns = 0;
    while (RunState().running && turns++ < 1000) DebugIdle();
    EXPECT_FALSE(RunState().running);
  }
  static TDebugForm& Form() { return *DebugForm(); }

  static double Global(const char16_t* name) {
    RValue v;
    GlobalVarGet(VarNameIndex(name), 0, v);
    return v.val;
  }
};
