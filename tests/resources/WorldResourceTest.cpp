// Time lines, objects and room definitions changed by game code, also while
// the code that changes them is running.
#include "../draw/Draw_Fixture.h"
#include "runner/Run_GameData.h"
#include "world/Event_Perform.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"
#include "world/TimeLine_Main.h"
#include "world/World_Game.h"

namespace {

// Wraps a number as a script value.
RValue R(double v) { return RValue(v); }
// Event type numbers as object_event_add takes them. Dispatch and DispatchList below are given the
// step type 3 directly.
constexpr double EV_STEP = 3, EV_COLLISION = 4;

// Reads the real value of the named global variable.
double Global(const char16_t* name) {
  RValue v;
  GlobalVarGet(VarNameIndex(name), 0, v);
  return v.val;
}

// Runs a named function with the arguments and returns the messages it showed.
std::vector<std::u16string> Messages(const char* function, std::vector<RValue> args, RValue* out = nullptr) {
  int index = FunctionFindBuiltin(U16(function));
  // A name that is not registered records a failure and skips the call. The messages are still
  // taken, so none carry over into the next check.
  EXPECT_GE(index, 0) << function;
  RValue slots[MAX_ARGUMENTS];
  for (size_t i = 0; i < args.size(); ++i) slots[i] = args[i];
  RValue result;
  // Called as the script would be, with null for its two leading pointers.
  if (index >= 0) FunctionTable()[index].f_routine(nullptr, nullptr, static_cast<int>(args.size()), slots, result);
  if (out) *out = result;
  return TakeShown();
}

// Each table of the game data holds one entry at index 0, so index 1 is the first one a test adds.
class WorldResourceTest : public ScriptChannelTest {
 protected:
  CGameData game;
  CLiveRoom room;

  void SetUp() override {
    ScriptChannelTest::SetUp();
    // Set before the tables are filled, so the world functions work on this fixture's game.
    WorldSetGame(&game);
    game.g_objects.Add(u"obj_a");
    game.g_rooms.Add(u"rm");
    game.g_timelines.Add(u"tl");
    // The run state is reset and then pointed at this fixture's room, where AddInstance puts the
    // tests' instances.
    RunState() = RRunState();
    RunState().room = &room;
    // The globals the tests count with start at 0, so a += in game code gives a plain count.
    GlobalVarsReset();
    for (const char16_t* name : {u"hits", u"steps", u"hit", u"runs", u"added", u"after", u"early", u"more"})
      GlobalVarSet(VarNameIndex(name), 0, R(0));
    // Rebuilt once the object table is filled, so dispatch starts from this fixture's objects.
    BuildDispatchLists();
  }
  void TearDown() override {
    RunState() = RRunState();
    room.Clear();
    RetiredRelease();
    WorldSetGame(nullptr);
    // Rebuilt after the game is unset, so the lists are built with no game.
    BuildDispatchLists();
  }
};

// Index 5 lies past each one-entry table. The exists functions give 0, the object getters give -1,
// and none of them shows a message.
TEST_F(WorldResourceTest, QueriesOfMissingResources) {
  struct {
    const char* function;
    double expected;
  } cases[] = {
      {"timeline_exists", 0},   {"object_exists", 0},      {"room_exists", 0},
      {"object_get_sprite", -1}, {"object_get_solid", -1},  {"object_get_visible", -1},
      {"object_get_depth", -1},  {"object_get_persistent", -1}, {"object_get_mask", -1},
      {"object_get_parent", -1}, {"object_is_ancestor", -1},
  };
  for (const auto& c : cases) {
    std::vector<RValue> args{R(5)};
    // object_is_ancestor also takes a second object, here the existing 0.
    if (std::string(c.function) == "object_is_ancestor") args.push_back(R(0));
    RValue r;
    EXPECT_TRUE(Messages(c.function, args, &r).empty());
    EXPECT_EQ(r.val, c.expected) << c.function;
  }
  // Index -1 names nothing, while index 0 is the fixture's own entry and has a name.
  for (const char* name : {"timeline_name", "timeline_get_name", "object_name", "object_get_name", "room_name",
                           "room_get_name"}) {
    EXPECT_EQ(Call(name, {R(-1)}).Text(), u"<undefined>") << name;
    EXPECT_EQ(Call(name, {R(0)}).Text().empty(), false) << name;
  }
}

TEST_F(WorldResourceTest, TableRulesAndMessages) {
  // Each table's first addition gets index 1 and a generated name ending in that index.
  EXPECT_EQ(CallReal("timeline_add", {}), 1);
  EXPECT_EQ(Call("timeline_get_name", {R(1)}).Text(), u"__newtimeline1");
  EXPECT_EQ(CallReal("object_add", {}), 1);
  EXPECT_EQ(Call("object_name", {R(1)}).Text(), u"__newobject1");
  EXPECT_EQ(CallReal("room_add", {}), 1);
  EXPECT_EQ(Call("room_name", {R(1)}).Text(), u"__newroom1");

  EXPECT_TRUE(Messages("timeline_delete", {R(1)}).empty());
  EXPECT_EQ(Call("timeline_name", {R(1)}).Text(), u"<undefined>");
  // Timeline 1 was deleted, yet the next one gets 2.
  EXPECT_EQ(CallReal("timeline_add", {}), 2);  // never reused
  EXPECT_TRUE(Messages("object_delete", {R(1)}).empty());
  EXPECT_EQ(CallReal("object_add", {}), 2);

  Call("room_set_caption", {R(0), S("first")});
  RValue r;
  // The duplicate of room 0 goes to index 2, after the fixture's room 0 and the added room 1, and
  // it carries room 0's caption.
  EXPECT_TRUE(Messages("room_duplicate", {R(0)}, &r).empty());
  EXPECT_EQ(r.val, 2);
  EXPECT_EQ(game.g_rooms.Get(2)->r_caption, u"first");
  Call("room_set_caption", {R(1), S("second")});
  // Assigning room 1 into room 0 copies its definition but leaves the name of slot 0.
  EXPECT_TRUE(Messages("room_assign", {R(0), R(1)}).empty());
  EXPECT_EQ(game.g_rooms.Get(0)->r_caption, u"second");
  EXPECT_EQ(game.g_rooms.s_names[0], u"rm");  // the name stays

  // Object 1 was deleted, so it cannot be a parent. An object as its own parent is a cycle. Room 3
  // lies past the table's end. This fixture has no backgrounds for tiles.
  struct {
    const char* function;
    std::vector<RValue> args;
    const char16_t* message;
  } cases[] = {
      {"timeline_delete", {R(1)}, u"Trying to delete non-existing timeline."},
      {"object_delete", {R(1)}, u"Trying to delete non-existing object."},
      {"object_set_parent", {R(0), R(1)}, u"Setting a non-existing parent."},
      {"object_set_parent", {R(0), R(0)}, u"Creating a cycle in the parent relation."},
      {"room_duplicate", {R(7)}, u"Trying to duplicate non-existing room."},
      {"room_assign", {R(3), R(0)}, u"Error assigning a room."},
      {"room_assign", {R(0), R(7)}, u"Error assigning a room."},
      {"room_tile_add", {R(0), R(0), R(0), R(0), R(1), R(1), R(0), R(0), R(0)}, u"Background does not exist."},
      {"room_tile_add_ext",
       {R(9), R(0), R(0), R(0), R(1), R(1), R(0), R(0), R(0), R(1), R(1), R(1)},
       u"Background does not exist."},
  };
  for (const auto& c : cases) {
    RValue result;
    EXPECT_EQ(Messages(c.function, c.args, &result), std::vector<std::u16string>{c.message}) << c.function;
    // Each failing call returns 0 or less.
    EXPECT_LE(result.val, 0) << c.function;
  }
}

TEST_F(WorldResourceTest, ObjectFieldsAndParents) {
  CallReal("object_add", {});
  CallReal("object_add", {});
  // Fractions round half to even: 3.5 gives 4 and -2.5 gives -2.
  Call("object_set_sprite", {R(0), R(3.5)});
  Call("object_set_depth", {R(0), R(-2.5)});
  // A truth value counts from 0.5. With 0.5 the object is solid, and with 0.49 it is invisible.
  Call("object_set_solid", {R(0), R(0.5)});
  Call("object_set_visible", {R(0), R(0.49)});
  Call("object_set_persistent", {R(0), R(1)});
  Call("object_set_mask", {R(0), R(2)});
  const CObject& o = *game.g_objects.Get(0);
  EXPECT_EQ(o.o_spriteindex, 4);
  EXPECT_EQ(o.o_depth, -2);
  EXPECT_TRUE(o.o_solid);
  EXPECT_FALSE(o.o_visible);
  EXPECT_EQ(CallReal("object_get_visible", {R(0)}), 0);
  EXPECT_EQ(CallReal("object_get_solid", {R(0)}), 1);
  EXPECT_EQ(CallReal("object_get_mask", {R(0)}), 2);

  // 2 -> 1 -> 0
  Call("object_set_parent", {R(1), R(0)});
  Call("object_set_parent", {R(2), R(1)});
  // Ancestry follows the chain both steps up and never down, and an object is not its own
  // ancestor.
  EXPECT_EQ(CallReal("object_is_ancestor", {R(2), R(0)}), 1);
  EXPECT_EQ(CallReal("object_is_ancestor", {R(0), R(2)}), 0);
  EXPECT_EQ(CallReal("object_is_ancestor", {R(2), R(2)}), 0);
  // Making 2 the parent of 0 would close the chain into a loop. It is refused with a message, and
  // 0 keeps no parent.
  EXPECT_EQ(Messages("object_set_parent", {R(0), R(2)}),
            std::vector<std::u16string>{u"Creating a cycle in the parent relation."});
  EXPECT_EQ(CallReal("object_get_parent", {R(0)}), -1);
  // A negative parent reads back as -1.
  Call("object_set_parent", {R(2), R(-5)});
  EXPECT_EQ(CallReal("object_get_parent", {R(2)}), -1);
}

TEST_F(WorldResourceTest, RoomDefinitions) {
  // 300.5 rounds to the even 300.
  Call("room_set_width", {R(0), R(300.5)});
  Call("room_set_height", {R(0), R(200)});
  Call("room_set_persistent", {R(0), R(1)});
  Call("room_set_code", {R(0), S("x = 1")});
  Call("room_set_view_enabled", {R(0), R(1)});
  // The colour is stored, and the show flag given as the third argument reads back false.
  Call("room_set_background_color", {R(0), R(255), R(0)});
  // Layer 2: visible, foreground, background 4 at (1.5, 2.5), not tiled across but tiled down,
  // speeds 0.25 and -1, alpha 0.5.
  Call("room_set_background",
       {R(0), R(2), R(1), R(1), R(4), R(1.5), R(2.5), R(0), R(1), R(0.25), R(-1), R(0.5)});
  Call("room_set_background", {R(0), R(8), R(1), R(1), R(4), R(0), R(0), R(0), R(0), R(0), R(0), R(0)});
  Call("room_set_view", {R(0), R(1), R(1), R(1), R(2), R(3), R(4), R(5), R(6), R(7), R(8), R(9), R(10), R(11),
                         R(12), R(13)});
  // Copied before the view call on layer 8, which the loop below shows changes no view.
  CRoom saved = *game.g_rooms.Get(0);
  Call("room_set_view", {R(0), R(8), R(1), R(1), R(2), R(3), R(4), R(5), R(6), R(7), R(8), R(9), R(10), R(11),
                         R(12), R(13)});
  const CRoom& m = *game.g_rooms.Get(0);
  EXPECT_EQ(m.r_width, 300);
  EXPECT_EQ(m.r_height, 200);
  EXPECT_TRUE(m.r_persistent);
  EXPECT_EQ(m.r_code, u"x = 1");
  EXPECT_TRUE(m.r_enableviews);
  EXPECT_EQ(m.r_color, 255);
  EXPECT_FALSE(m.r_showcolor);
  const CBack& b = m.r_background[2];
  EXPECT_TRUE(b.visible && b.foreground && !b.htiled && b.vtiled);
  EXPECT_EQ(b.index, 4);
  EXPECT_EQ(b.x, 1.5);
  EXPECT_EQ(b.vspeed, -1);
  EXPECT_EQ(b.alpha, 0.5);
  const CView& v = m.r_view[1];
  EXPECT_TRUE(v.visible);
  EXPECT_EQ(v.xview, 1);
  EXPECT_EQ(v.hport, 8);
  EXPECT_EQ(v.vspeed, 12);
  EXPECT_EQ(v.index, 13);
  for (int i = 0; i < CRoom::kLayers; ++i) EXPECT_EQ(m.r_view[i].wview, saved.r_view[i].wview);

  int32_t before = LastInstanceId();
  // A room instance gets the id after the last one given out, and its x of 10.5 rounds to 10.
  EXPECT_EQ(CallReal("room_instance_add", {R(0), R(10.5), R(20), R(0)}), before + 1);
  // Room 9 does not exist, so the call gives -1 and adds nothing.
  EXPECT_EQ(CallReal("room_instance_add", {R(9), R(0), R(0), R(0)}), -1);
  ASSERT_EQ(m.r_instances.size(), 1u);
  EXPECT_EQ(m.r_instances[0].i_x, 10);
  Call("room_instance_clear", {R(0)});
  EXPECT_TRUE(m.r_instances.empty());
}

TEST_F(WorldResourceTest, TimeLineMomentsAddedAsCode) {
  // Moments are kept sorted by step with one entry per step. Adding at 5, 2 and 5 gives steps 2
  // and 5, and the second addition at 5 joins the first.
  Call("timeline_moment_add", {R(0), R(5), S("global.hits += 5")});
  Call("timeline_moment_add", {R(0), R(2), S("global.hits += 2")});
  Call("timeline_moment_add", {R(0), R(5), S("global.hits += 50")});
  CTimeLine& t = *game.g_timelines.Get(0);
  ASSERT_EQ(t.s_step, (std::vector<int>{2, 5}));
  EXPECT_EQ(t.s_event[1].Number(), 2);
  CInstance* inst = room.AddInstance(0, 0, 0);
  // Running moment 5's two actions adds 5 and 50.
  ExecuteActions(t.s_event[1], inst, inst);
  EXPECT_EQ(Global(u"hits"), 55);
  Call("timeline_moment_clear", {R(0), R(2)});
  // Clearing a step with no moment changes nothing.
  Call("timeline_moment_clear", {R(0), R(3)});
  EXPECT_EQ(t.s_step, (std::vector<int>{5}));
  Call("timeline_clear", {R(0)});
  EXPECT_EQ(t.Count(), 0);
  EXPECT_TRUE(TakeShown().empty());

  // Code that does not compile is reported as at load and adds nothing.
  Call("timeline_moment_add", {R(0), R(1), S("x = = 3")});
  // The broken code shows one compilation message. A moment at step 1 is still made, but it has no
  // actions.
  std::vector<std::u16string> shown = TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(u"COMPILATION ERROR in code action\r"), std::u16string::npos) << Utf16ToUtf8(shown[0]);
  ASSERT_EQ(t.Count(), 1);
  EXPECT_EQ(t.s_event[0].Number(), 0);
}

TEST_F(WorldResourceTest, EventsAddedAsCodeAreDispatched) {
  CallReal("object_add", {});
  // The step and collision events enter the dispatch structures, and type 12 is ignored.
  Call("object_event_add", {R(0), R(EV_STEP), R(0), S("global.steps += 1")});
  Call("object_event_add", {R(0), R(EV_COLLISION), R(1), S("global.hit = 1")});
  Call("object_event_add", {R(0), R(12), R(0), S("global.steps += 1")});  // no such type: nothing
  // Only object 0 has a step event, and the collision event against object 1 gives one pair.
  EXPECT_EQ(DispatchList(3, 0), (std::vector<int32_t>{0}));
  EXPECT_EQ(CollisionPairs().size(), 1u);
  room.AddInstance(0, 0, 0);
  room.AddInstance(0, 0, 0);
  // Each of the two instances runs the step code once.
  Dispatch(3, 0);
  EXPECT_EQ(Global(u"steps"), 2);
  // An event that is not the object's own is not cleared.
  Call("object_set_parent", {R(1), R(0)});
  Call("object_event_clear", {R(1), R(EV_STEP), R(0)});
  // Once 0 is its parent, object 1 inherits the step event and joins the list. Clearing on 1
  // removes nothing, since the event belongs to 0.
  EXPECT_EQ(DispatchList(3, 0), (std::vector<int32_t>{0, 1}));
  Call("object_event_clear", {R(0), R(EV_STEP), R(0)});
  // Clearing the owner's event removes it for the child too.
  EXPECT_TRUE(DispatchList(3, 0).empty());
  for (auto& m : TakeShown()) ADD_FAILURE() << Utf16ToUtf8(m);
}

// The running event adds to itself, clears itself and deletes its object; the
// walk over the dispatch list goes on over what it started with.
TEST_F(WorldResourceTest, AnEventMayChangeItselfWhileItRuns) {
  Call("object_event_add", {R(0), R(EV_STEP), R(0), S(R"(
    global.runs += 1
    object_event_add(0, 3, 0, "global.added += 1")
    object_event_clear(0, 3, 0)
    object_add()
    object_set_parent(1, 0)
    object_delete(0)
    global.after = 1
  )")});
  room.AddInstance(0, 0, 0);
  room.AddInstance(0, 0, 0);
  Dispatch(3, 0);
  EXPECT_EQ(Global(u"runs"), 1);  // the object is gone for the second instance
  EXPECT_EQ(Global(u"after"), 1);
  // The event added and then cleared during the run never ran.
  EXPECT_EQ(Global(u"added"), 0);
  EXPECT_EQ(CallReal("object_exists", {R(0)}), 0);
  // The deleted object's instance stays in the room with no object.
  EXPECT_TRUE(room.r_instance[0]->i_object == nullptr);
  RetiredRelease();
  // After the release, a new dispatch finds no step event to run.
  Dispatch(3, 0);
  EXPECT_EQ(Global(u"runs"), 1);
  for (auto& m : TakeShown()) ADD_FAILURE() << Utf16ToUtf8(m);
}

TEST_F(WorldResourceTest, AMomentMayChangeItsTimeLineWhileItRuns) {
  Call("timeline_moment_add", {R(0), R(5), S(R"(
    global.runs += 1
    timeline_moment_add(0, 1, "global.early = 1")
    timeline_moment_add(0, 5, "global.more = 1")
    timeline_moment_clear(0, 5)
    timeline_delete(0)
    global.after = 1
  )")});
  CInstance* inst = room.AddInstance(0, 0, 0);
  // The moment adds a moment at step 1, adds to and clears its own step 5 and deletes its
  // timeline, and the code after the deletion still runs.
  TimeLineRunMoment(inst, 0, 0);
  EXPECT_EQ(Global(u"runs"), 1);
  EXPECT_EQ(Global(u"after"), 1);
  EXPECT_EQ(CallReal("timeline_exists", {R(0)}), 0);
  RetiredRelease();
  for (auto& m : TakeShown()) ADD_FAILURE() << Utf16ToUtf8(m);
}

}  // namespace
