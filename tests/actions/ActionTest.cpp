/*
 * Tests the built-in action functions through the fixture's Act helper: their registration order
 * and argument counts, the relative rule, comparisons, error messages, random choices at fixed
 * seeds, events fired when lives and health run out, room and game requests, instance counts and
 * path following. SetUpTestSuite runs once for the whole suite, SetUp installs a game with room 0
 * and object 0, and a test adds any further resources before calling Start, which builds the live
 * room with self in it. TearDown clears the relative flag and the room state before the room is
 * freed and the game is detached.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>

#include "data/Data_Text.h"
#include "datafiles/File_Secure.h"
#include "graphics/Graphics_Resources.h"
#include "runner/Run_GameData.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Variable.h"
#include "script/Function_Random.h"
#include "world/Event_Perform.h"
#include "world/Instance_Class.h"
#include "world/Object_Main.h"
#include "world/Path_Main.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"
#include "world/World_Game.h"
#include "world/World_Variables.h"
#include "world/actions/Action_Common.h"
#include "world/actions/Action_Library.h"

namespace {

// Wraps an ASCII literal as a string value, so a test can pass a string where an action also
// accepts a number.
RValue S(const char* ascii) { return RValue(U16(ascii)); }

class Actions : public testing::Test {
 protected:
  CGameData g;
  std::unique_ptr<CLiveRoom> room;
  CInstance* self = nullptr;

  static void SetUpTestSuite() {
    CodeInitialize();
    WorldVariablesBind();
    // Replaces the error dialog hook with one that only answers false, so a reported error shows
    // nothing and the test goes on; the message is still read through ErrorLast.
    ErrorHooks().h_dialog = [](const std::u16string&, bool) { return false; };
  }
  void SetUp() override {
    WorldSetGame(&g);
    // Index 0 of each list is what the tests name as room 0 and object 0; tests add more resources
    // at indices 1 and up.
    g.g_rooms.Add(u"rm");
    g.g_objects.Add(u"obj");
  }
  void TearDown() override {
    ArgumentRelative() = false;
    // The run state's room pointer is cleared before the room itself is destroyed, so it never
    // points to a freed room.
    RunState().room = nullptr;
    RunState().room_request = REQUEST_NONE;
    room.reset();
    ResourcesClear();
    WorldSetGame(nullptr);
  }
  // Must come after a test has added its own events, objects, paths or rooms, because the
  // resources are taken from g and the objects compiled here.
  void Start() {
    ResourcesTakeFrom(g);
    ASSERT_TRUE(ObjectsCompileAll());
    BuildDispatchLists();
    room = std::make_unique<CLiveRoom>();
    room->AssignFromResource(*g.g_rooms.Get(0));
    RunState().room = room.get();
    RunState().room_request = REQUEST_NONE;
    GlobalVarsReset();
    // Self is an instance of object 0 at (10, 20); the relative cases below count from this
    // position.
    self = room->AddInstance(0, 10, 20);
  }
  // Calls an action function as an action record does: with self as self and
  // other, and argument_relative as given.
  RValue Act(const char* name, std::initializer_list<RValue> args, bool relative = false) {
    int index = FunctionFindBuiltin(U16(name));
    // An unknown name fails the test and returns an empty value instead of calling anything.
    EXPECT_GE(index, 0) << name;
    if (index < 0) return RValue();
    RValue slots[MAX_ARGUMENTS];
    int argc = 0;
    for (const RValue& v : args) slots[argc++] = v;
    // The argument count must match the registered one, so a case written with the wrong number of
    // arguments fails here.
    EXPECT_EQ(argc, FunctionArgCount(index)) << name;
    ArgumentRelative() = relative;
    // Cleared first so LastMessage reports only what this call wrote.
    ErrorLast().clear();
    RValue result;
    FunctionCall(index, self, self, argc, slots, result);
    // Reset right after the call so a later call is absolute unless it asks otherwise.
    ArgumentRelative() = false;
    return result;
  }
  std::string LastMessage() { return Utf16ToUtf8(ErrorLast()); }
};

// The 129 actions take consecutive builtin indices from action_set_sprite to action_effect, and
// each a_kinds string has one character per argument.
TEST_F(Actions, EveryActionIsRegisteredInOrderWithItsArgumentCount) {
  FunctionsRegisterAll();
  const auto& infos = ActionInfos();
  ASSERT_EQ(infos.size(), 129u);
  int first = FunctionFindBuiltin(u"action_set_sprite");
  ASSERT_GE(first, 0);
  for (size_t i = 0; i < infos.size(); ++i) {
    EXPECT_EQ(FunctionFindBuiltin(U16(infos[i].a_name)), first + int(i)) << infos[i].a_name;
    EXPECT_EQ(FunctionArgCount(first + int(i)), infos[i].a_argnumb) << infos[i].a_name;
    EXPECT_EQ(std::string(infos[i].a_kinds).size(), size_t(infos[i].a_argnumb)) << infos[i].a_name;
  }
  EXPECT_EQ(std::string(infos.back().a_name), "action_effect");
  EXPECT_TRUE(ActionInfoFind(u"action_if_dice")->a_question);
  EXPECT_FALSE(ActionInfoFind(u"action_move")->a_question);
  EXPECT_EQ(ActionInfoFind(u"action_nothing"), nullptr);
}

// What a relative call adds to and what an absolute one sets, per action.
TEST_F(Actions, RelativeRule) {
  // Each case reads the value left by all earlier cases; the expected values match rounding half
  // to even of the argument, e.g. an alarm off at 5 plus 2.5 gives 5 + 2 = 7, while health is not
  // rounded, so 100 - 0.25 gives 99.75.
  Start();
  struct Case {
    const char* name;
    std::initializer_list<RValue> args;
    bool relative;
    std::function<double(const CInstance&)> read;
    double expected;
  };
  const Case cases[] = {
      {"action_set_hspeed", {2.0}, false, [](auto& i) { return i.i_hspeed; }, 2},
      {"action_set_hspeed", {2.0}, true, [](auto& i) { return i.i_hspeed; }, 4},
      {"action_set_vspeed", {-1.0}, true, [](auto& i) { return i.i_vspeed; }, -1},
      {"action_set_friction", {0.25}, true, [](auto& i) { return i.i_friction; }, 0.25},
      {"action_set_friction", {0.25}, true, [](auto& i) { return i.i_friction; }, 0.5},
      {"action_move_to", {1.0, 2.0}, true, [](auto& i) { return i.i_x * 1000 + i.i_y; }, 11 * 1000 + 22},
      {"action_move_to", {1.0, 2.0}, false, [](auto& i) { return i.i_x * 1000 + i.i_y; }, 1 * 1000 + 2},
      // An alarm that is off is set, not counted down from -1.
      {"action_set_alarm", {5.0, 3.0}, true, [](auto& i) { return i.i_timer[3]; }, 5},
      {"action_set_alarm", {2.5, 3.0}, true, [](auto& i) { return i.i_timer[3]; }, 7},
      {"action_set_alarm", {3.5, 3.0}, false, [](auto& i) { return i.i_timer[3]; }, 4},
      {"action_set_timeline_speed", {0.5}, true, [](auto& i) { return i.i_timelinespeed; }, 1.5},
      {"action_set_timeline_position", {2.5}, true, [](auto& i) { return i.i_timelineposition; }, 2},
      {"action_set_timeline_position", {3.0}, true, [](auto& i) { return i.i_timelineposition; }, 5},
      {"action_path_speed", {3.0}, true, [](auto& i) { return i.i_pathspeed; }, 3},
      {"action_set_score", {2.5}, false, [](auto&) { return RunState().score; }, 2},
      {"action_set_score", {3.5}, true, [](auto&) { return RunState().score; }, 6},
      {"action_set_health", {-0.25}, true, [](auto&) { return RunState().health; }, 99.75},
  };
  // Sets hspeed to 2 before the cases, so the absolute case gives 2 and the relative one 2 + 2 =
  // 4.
  self->Sethspeed(2);
  RunState().score = 0;
  RunState().health = 100;
  for (const Case& c : cases) {
    Act(c.name, c.args, c.relative);
    EXPECT_DOUBLE_EQ(c.read(*self), c.expected) << c.name << (c.relative ? " relative" : "");
  }
  // A relative creation goes beside self (moved to (1, 2) above).
  Act("action_create_object", {0.0, 1.0, 1.0}, true);
  // Self stands at (1, 2) after the absolute move_to, so the offset (1, 1) puts the new instance
  // at (2, 3).
  EXPECT_EQ(room->r_instance.back()->i_x, 2);
  EXPECT_EQ(room->r_instance.back()->i_y, 3);
}

TEST_F(Actions, ComparisonOperators) {
  Start();
  RunState().score = 5;
  RunState().lives = 3;
  struct Case {
    const char* name;
    double value;
    double op;
    double answer;
  };
  // Operator 0 tests equality, 1 tests score < value and 2 tests score > value, as the cases with
  // score 5 show; 5.4 against 5 answers 0, since the value is not rounded.
  const Case cases[] = {
      {"action_if_score", 6, 1, 1}, {"action_if_score", 5, 1, 0}, {"action_if_score", 4, 2, 1},
      {"action_if_score", 5, 2, 0}, {"action_if_score", 5, 0, 1}, {"action_if_score", 5, 7, 1},
      {"action_if_score", 5.4, 0, 0}, {"action_if_life", 3, 0, 1}, {"action_if_life", 2, 1, 0},
      {"action_if_health", 100, 0, 1}, {"action_if_health", 99.5, 2, 1},
      // The operator is rounded: 1.5 is 2 (larger), 2.5 is 2 as well.
      {"action_if_score", 4, 1.5, 1}, {"action_if_score", 4, 2.5, 1},
  };
  RunState().health = 100;
  for (const Case& c : cases)
    EXPECT_EQ(Act(c.name, {c.value, c.op}).val, c.answer) << c.name << " " << c.value << " op " << c.op;
  EXPECT_EQ(Act("action_if_variable", {S("abc"), S("abd"), 1.0}).val, 1);
  EXPECT_EQ(Act("action_if_variable", {S("B"), S("a"), 1.0}).val, 1);  // code units: upper case first
  EXPECT_EQ(Act("action_if_variable", {S("x"), S("x"), 0.0}).val, 1);
  EXPECT_EQ(Act("action_if_variable", {2.0, 1.0, 2.0}).val, 1);
  // A number compared with a string answers 0 and reports an error instead of converting one side.
  EXPECT_EQ(Act("action_if_variable", {2.0, S("2"), 0.0}).val, 0);
  EXPECT_EQ(LastMessage(), "Cannot compare arguments.");
}

// Each fixed message once: the action reports it and does nothing more.
TEST_F(Actions, MessagesForMissingThings) {
  Start();
  // Secure mode is needed for the webpage case and is turned off again before the checks below.
  SecureModeSet(true);
  struct Case {
    const char* name;
    std::initializer_list<RValue> args;
    const char* message;
  };
  // The first move case passes a string of 8 characters instead of 9, and the second passes a
  // number.
  const Case cases[] = {
      {"action_move", {S("10000000"), 3.0}, "Wrong argument to action_move()."},
      {"action_move", {100000000.0, 3.0}, "Wrong argument to action_move()."},
      {"action_create_object", {7.0, 0.0, 0.0}, "Creating instance for non-existing object: 7"},
      {"action_create_object_motion", {-1.0, 0.0, 0.0, 1.0, 1.0}, "Creating instance for non-existing object: -1"},
      {"action_sound", {3.0, 0.0}, "Trying to play non-existing sound."},
      {"action_end_sound", {3.0}, "Trying to stop non-existing sound."},
      {"action_draw_sprite", {0.0, 0.0, 0.0, 0.0}, "Trying to draw a non-existing sprite."},
      {"action_draw_background", {0.0, 0.0, 0.0, 0.0}, "Trying to draw a non-existing background."},
      {"action_replace_sprite", {0.0, S("x.png"), 1.0}, "Trying to replace non-existing resource."},
      {"action_replace_sound", {0.0, S("x.wav")}, "Trying to replace non-existing resource."},
      {"action_replace_background", {0.0, S("x.png")}, "Trying to replace non-existing resource."},
      {"action_webpage", {S("http://example.invalid/")}, "In secure mode you cannot open webpages."},
      {"action_execute_script", {4.0, 0.0, 0.0, 0.0, 0.0, 0.0}, "Trying to execute non-existing script."},
  };
  for (const Case& c : cases) {
    Act(c.name, c.args);
    EXPECT_EQ(LastMessage(), c.message) << c.name;
  }
  SecureModeSet(false);
  // Only self remains in the room, so neither create case added an instance.
  EXPECT_EQ(room->Number(), 1);  // nothing was created
  EXPECT_EQ(self->i_speed, 0);   // nor moved
}

TEST_F(Actions, KeypadDirectionsAtAFixedSeed) {
  Start();
  // The nine characters are the keypad from its bottom row up: index 4, the middle, stops self,
  // index 5 is direction 0 and indices 0 and 8 are 225 and 45.
  Act("action_move", {S("000010000"), 4.0});
  EXPECT_EQ(self->i_speed, 0);
  EXPECT_EQ(self->i_direction, 0);
  Act("action_move", {S("000000000"), 4.0});
  EXPECT_EQ(self->i_speed, 0);  // no position chosen: nothing happens
  RandomSetSeed(1234);
  int at225 = 0, at45 = 0;
  // With both corners marked, every pick is one of them and each is chosen more than 150 times in
  // 400 at this seed.
  for (int k = 0; k < 400; ++k) {
    self->Setspeed(0);
    Act("action_move", {S("100000001"), 2.0});
    EXPECT_NEAR(self->i_speed, 2, 1e-9);
    if (std::fabs(self->i_direction - 225) < 1e-9) ++at225;
    else if (std::fabs(self->i_direction - 45) < 1e-9) ++at45;
  }
  EXPECT_EQ(at225 + at45, 400);
  EXPECT_GT(at225, 150);
  EXPECT_GT(at45, 150);
  // Relative: the speed is added to the current one.
  Act("action_move", {S("000001000"), 1.5}, true);
  // The relative call adds 1.5 to the speed 2 left by the loop, giving 3.5, and takes direction 0
  // from index 5.
  EXPECT_NEAR(self->i_speed, 3.5, 1e-9);
  EXPECT_NEAR(self->i_direction, 0, 1e-9);
}

TEST_F(Actions, DiceAtAFixedSeed) {
  Start();
  // A dice of one side, or fewer, always answers yes.
  EXPECT_EQ(Act("action_if_dice", {1.0}).val, 1);
  EXPECT_EQ(Act("action_if_dice", {-3.0}).val, 1);
  RandomSetSeed(99);
  int yes = 0;
  const int rolls = 20000;
  for (int k = 0; k < rolls; ++k) yes += Act("action_if_dice", {2.0}).val >= 0.5 ? 1 : 0;
  // With two sides about half the rolls answer yes, within 0.015 over 20000 rolls at seed 99.
  EXPECT_NEAR(double(yes) / rolls, 1001.0 / 2000.0, 0.015);
  EXPECT_EQ(Act("action_if_dice", {std::nan("")}).val >= 0, true);  // answers, without a crash
}

TEST_F(Actions, NumbersAsTheDrawingActionsWriteThem) {
  // Whole numbers are written without decimals and the others with two, so -0.125 becomes -0.13.
  EXPECT_EQ(Utf16ToUtf8(actions::NumberText(2.5)), "2.50");
  EXPECT_EQ(Utf16ToUtf8(actions::NumberText(3)), "3");
  EXPECT_EQ(Utf16ToUtf8(actions::NumberText(-0.125)), "-0.13");
  EXPECT_EQ(Utf16ToUtf8(actions::NumberText(-7)), "-7");
}

TEST_F(Actions, LivesAndHealthRunTheirEventsOnceWhenTheyRunOut) {
  CAction log;
  log.act_kind = 7;
  log.act_exetype = 2;
  log.act_argumentcount = 1;
  log.act_argtype[0] = 1;
  log.act_argstring[0] = u"global.log += string(event_number) + \" \"";
  // Events 6 and 9 of kind 7 each append their event number to global.log, so the log records
  // which of them ran and in what order.
  g.g_objects.Get(0)->AddEvent(7, 6).e_actions = {log};
  g.g_objects.Get(0)->AddEvent(7, 9).e_actions = {log};
  Start();
  GlobalVarSet(VarNameIndex(u"log"), 0, RValue(std::u16string()));
  RunState().lives = 2;
  RunState().health = 10;
  // Lives go 2, 1, 0, -1; only the step that reaches 0 logs event 6. Health goes 10, 0, 5, -0.5;
  // both steps that reach 0 or below log event 9, giving "6 9 9 ".
  Act("action_set_life", {-1.0}, true);
  Act("action_set_life", {-1.0}, true);  // 1 -> 0: the event
  Act("action_set_life", {-1.0}, true);  // already out: no event
  Act("action_set_health", {-10.0}, true);
  Act("action_set_health", {5.0}, false);
  Act("action_set_health", {-0.5}, false);
  RValue v;
  GlobalVarGet(VarNameIndex(u"log"), 0, v);
  EXPECT_EQ(Utf16ToUtf8(v.Text()), "6 9 9 ");
  EXPECT_EQ(RunState().lives, -1);
}

// An action record passes its relative checkbox to the function only when it has one.
TEST_F(Actions, ActionRecordsSetTheRelativeFlag) {
  auto hspeed = [](bool userelative, bool relative) {
    CAction a;
    a.act_exetype = 1;
    a.act_funcname = u"action_set_hspeed";
    a.act_functionid = FunctionFindBuiltin(u"action_set_hspeed");
    a.act_userelative = userelative;
    a.act_relative = relative;
    a.act_argumentcount = 1;
    a.act_argstring[0] = u"3";
    return a;
  };
  CAction ask;
  ask.act_exetype = 1;
  ask.act_isquestion = true;
  ask.act_funcname = u"action_if_variable";
  ask.act_functionid = FunctionFindBuiltin(u"action_if_variable");
  ask.act_argumentcount = 3;
  ask.act_argstring[0] = u"hspeed";
  ask.act_argstring[1] = u"6";
  ask.act_argstring[2] = u"0";
  CAction mark = hspeed(false, false);
  mark.act_argstring[0] = u"100";
  // The question compares hspeed with 6 using operator 0 and guards only the mark that follows it,
  // which sets 100.
  g.g_objects.Get(0)->AddEvent(7, 10).e_actions = {hspeed(true, true), hspeed(false, true), hspeed(true, true), ask, mark};
  Start();
  self->Sethspeed(0);
  PerformInstanceEvent(self, self, 7, 10);
  EXPECT_EQ(self->i_hspeed, 100);  // 3, then 3 (no checkbox), then 6; the question holds
}


// The room and game actions leave a request for the main loop.
TEST_F(Actions, RequestsOfTheGameAndRoomActions) {
  g.g_rooms.Add(u"rm2");
  // The room order is 0 then 1, so from room 0 there is a next room but no previous one.
  g.g_roomorder = {0, 1};
  Start();
  RunState().room_index = 0;
  EXPECT_EQ(Act("action_if_previous_room", {}).val, 0);
  EXPECT_EQ(Act("action_if_next_room", {}).val, 1);
  struct Case {
    const char* name;
    std::initializer_list<RValue> args;
    int32_t request;
  };
  // Room actions leave the index of the target room as the request, here room 1.
  const Case cases[] = {
      {"action_end_game", {}, REQUEST_END},
      {"action_restart_game", {}, REQUEST_RESTART},
      {"action_load_game", {S("slot.sav")}, REQUEST_LOAD},
      {"action_another_room", {1.0, 0.0}, 1},
      {"action_next_room", {0.0}, 1},
  };
  for (const Case& c : cases) {
    RunState().room_request = REQUEST_NONE;
    Act(c.name, c.args);
    EXPECT_EQ(RunState().room_request, c.request) << c.name;
  }
  EXPECT_EQ(Utf16ToUtf8(RunState().load_file), "slot.sav");
}

TEST_F(Actions, CountingInstances) {
  // Object 1 is a child of object 0, so counting object 0 includes its instances too.
  g.g_objects.Add(u"child").o_parent = 0;
  Start();
  room->AddInstance(1, 0, 0);
  CInstance* gone = room->AddInstance(1, 0, 0);
  gone->i_marked = true;
  struct Case {
    double object, number, op, answer;
  };
  const Case cases[] = {
      {0, 2, 0, 1},   // self and the child that is not marked
      {1, 1, 0, 1},   // the child's own
      {-3, 2, 0, 1},  // all
      {double(self->i_id), 1, 0, 1},
      {double(gone->i_id), 0, 0, 1},  // a marked instance is not counted
      {5, 0, 0, 1},   // no such object
      {0, 3, 1, 1},
  };
  // The last case asks whether the 2 counted instances are fewer than 3, using operator 1.
  for (const Case& c : cases)
    EXPECT_EQ(Act("action_if_number", {c.object, c.number, c.op}).val, c.answer) << c.object << " " << c.number;
}


TEST_F(Actions, PathActionsStartAndEndFollowing) {
  CPath& p = g.g_paths.Add(u"pth");
  p.i_closed = false;
  // Two points on a path that is not closed; the third argument of AddPoint is each point's speed.
  p.AddPoint(100, 100, 100);
  p.AddPoint(200, 100, 100);
  Start();
  // Called after Start, which took the resources, so the live path list holds this path.
  PathAdoptAll(g);
  // Absolute: self goes to the path's start; orientation 0 and scale 1 whatever they were.
  self->i_pathscale = 3;
  self->i_pathorientation = 90;
  Act("action_path", {0.0, 2.0, 1.0, 1.0});
  EXPECT_EQ(self->i_pathindex, 0);
  EXPECT_EQ(self->i_pathspeed, 2);
  EXPECT_EQ(self->i_pathend, 1);
  EXPECT_EQ(self->i_pathscale, 1);
  EXPECT_EQ(self->i_pathorientation, 0);
  EXPECT_EQ(self->i_x, 100);
  // Two relative steps of 0.25 add up to position 0.5.
  Act("action_path_position", {0.25}, true);
  Act("action_path_position", {0.25}, true);
  EXPECT_DOUBLE_EQ(self->i_pathposition, 0.5);
  Act("action_path_end", {});
  EXPECT_EQ(self->i_pathindex, -1);
  // Relative to where self stands: it stays there.
  self->SetPosition(5, 6);
  Act("action_path", {0.0, 1.0, 0.0, 0.0});
  EXPECT_EQ(self->i_pathindex, 0);
  EXPECT_EQ(self->i_x, 5);
  Act("action_path", {9.0, 1.0, 0.0, 0.0});  // no such path: follows none
  EXPECT_EQ(self->i_pathindex, -1);
  // Clears the adopted paths so the next test starts with none.
  PathClearAll();
}

}  // namespace
