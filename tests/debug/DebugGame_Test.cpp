// The debug window over a running game: pause and single step, the watches,
// the information windows, typed code and speed, driven by scripted lines.
#include "Debug_Fixture.h"

#include <filesystem>
#include <fstream>

#include "debug/Debug_Text.h"
#include "script/Code_Value.h"
#include "script/Function_Debug.h"

namespace {

// Converts to UTF-8 so that failed comparisons print readable text.
std::string Text(const std::u16string& s) { return Utf16ToUtf8(s); }

// Without debug mode no form and no hooks are created, and messages and updates are ignored.
TEST_F(DebugGame, OutsideDebugModeNothingIsCreated) {
  DebugWindowStart(false);
  EXPECT_EQ(DebugForm(), nullptr);
  EXPECT_EQ(StepHooks().h_debug_update, nullptr);
  EXPECT_EQ(DebugHooks().h_message, nullptr);
  DebugMessage(u"nobody reads this");
  DebugUpdate();
  EXPECT_EQ(DebugForm(), nullptr);
}

// The create event sets n to 0 and each step adds 1, so the game ends itself when n reaches 10.
TEST_F(DebugGame, PauseSingleStepAndRunAgain) {
  Build(u"if (global.n == 10) game_end()");
  // The first step takes the wait, the next two none, the fourth pauses.
  Start({"debug wait 2", "debug pause"});
  EXPECT_TRUE(RunState().running);
  EXPECT_TRUE(RunState().paused);
  EXPECT_EQ(Global(u"n"), 4);
  struct {
    EDebugAction action;
    bool paused, ended;
  } enabled[] = {{DA_RUN, true, false}, {DA_STEP, true, false}, {DA_PAUSE, false, false},
                 {DA_RESTART, true, false}, {DA_STOP, true, false}, {DA_WATCH_ADD, true, true}};
  // While the game is paused, Pause is the only action that is off. Once the game has ended, only
  // adding a watch stays on.
  for (const auto& e : enabled) EXPECT_EQ(Form().Enabled(e.action), e.paused) << DebugActionInfo(e.action).a_script;

  Turn({"debug step"});
  Turn({"debug step"});
  // Each scripted step runs exactly one step, taking n from 4 to 6.
  EXPECT_EQ(Global(u"n"), 6);
  EXPECT_TRUE(RunState().paused);
  // Pause and Step do nothing where they are not enabled.
  Form().Perform(DA_PAUSE);
  EXPECT_EQ(Global(u"n"), 6);

  Turn({"debug run"});  // runs on to the game's own end
  EXPECT_FALSE(RunState().running);
  EXPECT_EQ(Global(u"n"), 10);
  for (const auto& e : enabled) EXPECT_EQ(Form().Enabled(e.action), e.ended) << DebugActionInfo(e.action).a_script;
}

// Build with no argument gives a counter that never ends the game by itself.
TEST_F(DebugGame, ClosingThePausedWindowEndsTheGame) {
  Build();
  // Closed while running, the window only goes away.
  Start({"debug close", "debug wait 1", "debug pause"});
  EXPECT_FALSE(Form().d_visible);
  EXPECT_TRUE(RunState().paused);
  EXPECT_EQ(Global(u"n"), 4);
  Turn({"debug close"});
  EXPECT_FALSE(RunState().running);
  EXPECT_FALSE(RunState().paused);
}

// With the game paused and no scripted line left, Finish must stop the game and warn on stderr
// instead of looping forever.
TEST_F(DebugGame, APausedGameThatNobodyCanResumeIsStopped) {
  Build();
  Start({"debug pause"});
  ASSERT_TRUE(RunState().paused);
  testing::internal::CaptureStderr();
  Finish();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("nobody can resume it"), std::string::npos);
}

// The create event logs n, so each game start adds one "created 0" line to the messages window.
TEST_F(DebugGame, RestartWhilePausedStartsAFreshGame) {
  Build();
  Code(0, 0, u"show_debug_message(\"created \" + string(global.n))");
  Start({"debug wait 2", "debug pause"});
  EXPECT_EQ(Global(u"n"), 4);
  Turn({"debug restart", "debug pause"});
  EXPECT_TRUE(RunState().paused);
  // After the restart, the create event set n to 0 and one step ran before the pause.
  EXPECT_EQ(Global(u"n"), 1);
  EXPECT_EQ(Form().d_messages.i_caption, u"Messages");
  EXPECT_FALSE(Form().d_messages.i_visible);  // created by the first message, not shown
  EXPECT_EQ(Form().d_messages.i_text, u"created 0\r\ncreated 0\r\n");
  Turn({"debug stop"});
  EXPECT_FALSE(RunState().running);
}

TEST_F(DebugGame, WatchesShowTheirValuesAfterEveryStep) {
  Build();
  Start({"debug add", "global.n", "debug add", "1/0", "debug add", "foo", "debug add", "(100001).half",
         "debug add", "1/3", "debug add", "", "debug add", "<cancel>", "debug pause"});
  // The empty answer and the cancelled one add no watch, so 5 of the 7 requests remain.
  ASSERT_EQ(Form().WatchGrid.Count(), 5);
  // 1/0 fails to compile and foo fails at run time. Reals use the debug format, where
  // (100001).half gives 0.50 and 1/3 shows ten decimals.
  const char* values[] = {"8", "COMPILE ERROR", "ERROR", "0.50", "0.3333333333"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Text(Form().WatchGrid.Watch(i).w_value), values[i]) << i;
  Turn({"debug step"});
  EXPECT_EQ(Text(Form().WatchGrid.Watch(0).w_value), "9");
  // An unknown variable reads as 0 when the game asks for it.
  CodeSettings().UninitializedAsZero = true;
  DebugUpdate();
  EXPECT_EQ(Text(Form().WatchGrid.Watch(2).w_value), "0");
  // A watch failing is no error of the game's.
  EXPECT_FALSE(ErrorFlag());

  // Row 0 is the header, so selecting row 2 changes the second watch, which becomes "2 + 2".
  // Deleting row 1 then moves it to the front.
  Turn({"debug select 2", "debug change", "2 + 2"});
  EXPECT_EQ(Text(Form().WatchGrid.Watch(1).w_value), "4");
  Turn({"debug select 1", "debug delete"});
  EXPECT_EQ(Form().WatchGrid.Count(), 4);
  EXPECT_EQ(Form().WatchGrid.Watch(0).w_expression, u"2 + 2");
  // With 4 watches in rows 1 to 4, row 5 is the empty last row, and changing it adds a watch.
  Turn({"debug select 5", "debug change", "score"});  // the empty row: a new watch
  EXPECT_EQ(Form().WatchGrid.Count(), 5);

  // The process id keeps concurrent runs from sharing one file.
  std::string path = testing::TempDir() + "debug_watches_" + std::to_string(::getpid()) + ".txt";
  Turn({"debug save", path.c_str()});
  Turn({"debug clear"});
  // A cleared grid still has its header row and its empty last row.
  EXPECT_EQ(Form().WatchGrid.RowCount(), 2);
  Turn({"debug load", ""});  // cancelled
  EXPECT_EQ(Form().WatchGrid.Count(), 0);
  // Loaded watches go behind the ones already there. The grid is empty here, so "2 + 2" comes back
  // first and is evaluated again to 4.
  Turn({"debug load", path.c_str()});
  ASSERT_EQ(Form().WatchGrid.Count(), 5);
  EXPECT_EQ(Text(Form().WatchGrid.Watch(0).w_value), "4");
  std::remove(path.c_str());
  Turn({"debug stop"});
}

TEST_F(DebugGame, InformationWindowsShowTheirTexts) {
  // Object index 1 is a_rather_long_object_name, added after obj_counter at index 0.
  Build(u"if (global.n == 5) instance_create(5, 6, 1)");
  g.g_objects.Add(u"a_rather_long_object_name");
  // The instance created in the fifth step gets id 12.
  LastInstanceId() = 11;
  // One local window asks for an id that does not exist yet, one asks for an object name, and one
  // window lists the instances.
  Start({"debug local", "12", "debug local", "obj_counter", "debug instances", "debug pause"});
  ASSERT_EQ(Form().d_locals.size(), 2u);
  RInfoRec& byId = Form().d_locals[0];
  EXPECT_EQ(byId.LocalInfoForm.i_caption, u"Local Variables for 12");
  EXPECT_EQ(byId.localvarid, 12);
  // A window opened by id shows a row of '#' in place of a name, and a window opened by name keeps
  // the id -1.
  EXPECT_EQ(byId.localvarname, u"##########");
  EXPECT_EQ(byId.LocalInfoForm.i_text, u"NO SUCH INSTANCE EXISTS");
  RInfoRec& byName = Form().d_locals[1];
  EXPECT_EQ(byName.localvarid, -1);
  EXPECT_EQ(byName.localvarname, u"obj_counter");
  const char* local =
      "x:                  8\r\ny:                  4\r\ndirection:          0\r\nspeed:              0\r\n"
      "hspeed:             0\r\nvspeed:             0\r\nfriction:           0\r\ngravity:            0\r\n"
      "gravity_direction:  270\r\n________________________________\r\n"
      "id:                 100001\r\nobject_index:       0\r\nsprite_index:       -1\r\nimage_index:        4\r\n"
      "image_single:       -1\r\nimage_speed:        1\r\nimage_xscale:       1\r\nimage_yscale:       1\r\n"
      "mask_index:         -1\r\nsolid:              0\r\nvisible:            1\r\npersistent:         0\r\n"
      "depth:              0\r\n________________________________\r\n"
      "path_index:         -1\r\npath_position:      0\r\npath_orientation:   0\r\npath_scale:         1\r\n"
      "________________________________\r\nhalf:               0.50\r\n";
  EXPECT_EQ(Text(byName.LocalInfoForm.i_text), local);
  // The frame rate varies from run to run, so only the text from the first space on is compared.
  EXPECT_EQ(Text(Form().d_status[0]).substr(Text(Form().d_status[0]).find(' ')), " fps");
  EXPECT_EQ(Text(Form().d_status[1]), "1 inst");
  EXPECT_EQ(Text(Form().d_status[2]), "mouse id: ");

  // The window asked for id 12 shows the instance as soon as it exists.
  Turn({"debug step"});
  // Each of the first two lines is 23 characters long (a 20-wide name column, one digit and CRLF),
  // so 46 covers both.
  EXPECT_EQ(Text(byId.LocalInfoForm.i_text).substr(0, 46), "x:                  5\r\ny:                  6\r\n");
  EXPECT_EQ(Text(Form().d_instances.i_text),
            "   Id     Object Name    Sprite Name\r\n____________________________________\r\n"
            "100001    obj_counter    <undefined>\r\n"
            "    12 a_rather_long_object_name    <undefined>\r\n");
  EXPECT_EQ(Text(Form().d_status[1]), "2 inst");

  // The global window: the built-in values, then the global variables.
  Turn({"debug execute", "global.word = \"typed\"", "debug global"});
  // Values that depend on the machine or the window are computed with the same functions instead
  // of being written out.
  auto line = [](const char16_t* name) { return DebugLine(name, DebugBuiltinValue(name)); };
  std::u16string want;
  for (const char16_t* n : {u"mouse_x", u"mouse_y"}) want += line(n);
  want += u"mouse_button:       0\r\nmouse_lastbutton:   0\r\nkeyboard_key:       0\r\nkeyboard_lastkey:   0\r\n"
          u"keyboard_lastchar:  \r\nkeyboard_string:    \r\n" + DebugSeparator();
  want += u"score:              0\r\nlives:              -1\r\nhealth:             100\r\nroom:               0\r\n";
  want += line(u"room_width") + line(u"room_height");
  want += u"room_speed:         1000\r\nroom_persistent:    0\r\ncursor_sprite:      -1\r\n" + DebugSeparator();
  for (const char16_t* n : {u"working_directory", u"temp_directory", u"program_directory"}) want += line(n);
  want += u"secure_mode:        0\r\nerror_occurred:     0\r\nerror_last:         \r\n" + DebugSeparator();
  // n is still 5 because no step ran after the instance was created. word comes from the typed
  // code.
  want += u"n:                  5\r\nword:               typed\r\n";
  EXPECT_EQ(Text(Form().d_global.i_text), Text(want));
  EXPECT_EQ(Form().d_global.i_caption, u"Global Variables");
  Turn({"debug stop"});
}

TEST_F(DebugGame, TypedCodeAndSpeed) {
  Build();
  Start({"debug execute", "global.n = 100; score = 5", "debug speed", "45", "debug speed", "fast",
         "debug execute", "x = ", "debug pause"});
  // The typed assignment set n to 100, and the steps taken while the scripted lines were answered
  // added 4.
  EXPECT_EQ(Global(u"n"), 104);
  EXPECT_EQ(RunState().score, 5);
  EXPECT_EQ(CurrentRoom()->r_room.r_speed, 45);  // "fast" is no integer: unchanged
  // Code that fails to compile is still kept as the last code, and a cancelled query leaves it
  // unchanged.
  EXPECT_EQ(Form().d_lastcode, u"x = ");
  Turn({"debug execute", "<cancel>"});
  EXPECT_EQ(Form().d_lastcode, u"x = ");
  Turn({"debug speed", " -3 "});
  EXPECT_EQ(CurrentRoom()->r_room.r_speed, -3);  // the loop makes it 1 when it runs
  Turn({"debug stop"});
}

// Once kMaxLocalWindows windows exist, another request adds none, but the query is still asked and
// its scripted answer is used up.
TEST_F(DebugGame, AtMostAHundredLocalWindows) {
  DebugWindowStart(true);
  for (int i = 0; i < kMaxLocalWindows + 1; ++i) {
    Answers({"obj"});
    Form().Perform(DA_SHOW_LOCAL);
  }
  EXPECT_EQ(Form().d_locals.size(), static_cast<size_t>(kMaxLocalWindows));
  EXPECT_TRUE(DialogScriptedPeek() == std::nullopt);  // the query was still asked
  // A hidden one is used again.
  Form().d_locals[5].LocalInfoForm.i_visible = false;
  Answers({"42"});
  Form().Perform(DA_SHOW_LOCAL);
  EXPECT_EQ(Form().d_locals.size(), static_cast<size_t>(kMaxLocalWindows));
  EXPECT_TRUE(Form().d_locals[5].LocalInfoForm.i_visible);
  // The hidden window is reused for the new id and shown again, with its caption updated.
  EXPECT_EQ(Form().d_locals[5].localvarid, 42);
  EXPECT_EQ(Form().d_locals[5].LocalInfoForm.i_caption, u"Local Variables for 42");
}

}  // namespace
