/*
 * Tests of the world layer: action lists, event lookup through parents, instance motion and
 * bounding boxes, half-to-even rounding, per-object instance lists, tiles, views and region
 * deactivation. The World fixture builds a game in a CGameData with one room. Tests add objects
 * and events first, then call Start, which hands the resources over, compiles, builds dispatch
 * lists and creates the live room. Say actions append to the global variable log, which Start
 * empties and Log reads back, so the log shows which actions ran.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runner/Run_GameData.h"
#include "graphics/Graphics_Resources.h"
#include "script/Code_Error.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Variable.h"
#include "world/Event_Perform.h"
#include "world/Instance_Class.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"
#include "world/World_Game.h"
#include "world/World_Variables.h"

namespace {

// Every code action here has one argument of type 1 holding the source text.
CAction Code(const std::u16string& text, int kind = 7) {
  CAction a;
  a.act_kind = kind;
  a.act_exetype = 2;
  a.act_argumentcount = 1;
  a.act_argtype[0] = 1;
  a.act_argstring[0] = text;
  return a;
}
// A code action answering 1 or 0, with act_isnot turning the answer around as the "not" case
// shows.
CAction Question(bool answer, bool isnot = false) {
  CAction a = Code(answer ? u"return 1" : u"return 0");
  a.act_isquestion = true;
  a.act_isnot = isnot;
  return a;
}
CAction Say(const std::u16string& s) { return Code(u"global.log += \"" + s + u"\""); }
CAction Kind(int kind) {
  CAction a;
  a.act_kind = kind;
  return a;
}
// The count is passed as text: "2.5" runs twice and "3.5" four times, halves to even.
CAction Repeat(const std::u16string& count) {
  CAction a = Kind(5);
  a.act_argumentcount = 1;
  a.act_argtype[0] = 0;
  a.act_argstring[0] = count;
  return a;
}

class World : public testing::Test {
 protected:
  CGameData g;
  std::unique_ptr<CLiveRoom> room;

  // Runs once for the suite. The dialog hook returns false so that reported errors do not stop the
  // tests.
  static void SetUpTestSuite() {
    CodeInitialize();
    WorldVariablesBind();
    ErrorHooks().h_dialog = [](const std::u16string&, bool) { return false; };
  }
  void SetUp() override {
    WorldSetGame(&g);
    // Start builds the live room from this first room.
    g.g_rooms.Add(u"rm");
  }
  void TearDown() override {
    // The run state's room pointer is cleared before the room is destroyed, so it never points at
    // a freed room.
    RunState().room = nullptr;
    RunState().room_request = REQUEST_NONE;
    room.reset();
    ResourcesClear();
    WorldSetGame(nullptr);
  }
  int Object(int parent = -1) {
    // Names are obj plus the current object count as one character, and the new object's index is
    // returned.
    g.g_objects.Add(u"obj" + std::u16string(1, char16_t(u'0' + g.g_objects.Count()))).o_parent = parent;
    return g.g_objects.Count() - 1;
  }
  void Start() {
    // All objects and events must exist before this point; the steps after it depend on the
    // resources handed over here.
    ResourcesTakeFrom(g);
    ASSERT_TRUE(ObjectsCompileAll());
    BuildDispatchLists();
    room = std::make_unique<CLiveRoom>();
    room->AssignFromResource(*g.g_rooms.Get(0));
    RunState().room = room.get();
    RunState().room_request = REQUEST_NONE;
    GlobalVarsReset();
    // The globals are reset before log is set to an empty string, so Say's += starts from text.
    GlobalVarSet(VarNameIndex(u"log"), 0, RValue(std::u16string()));
  }
  std::u16string Log() {
    RValue v;
    GlobalVarGet(VarNameIndex(u"log"), 0, v);
    return v.Text();
  }
};

TEST_F(World, ActionListStructure) {
  struct Case {
    const char* name;
    std::vector<CAction> actions;
    std::u16string log;
  };
  std::vector<Case> cases = {
      {"question true runs the next", {Question(true), Say(u"a"), Say(u"b")}, u"ab"},
      {"question false skips the next", {Question(false), Say(u"a"), Say(u"b")}, u"b"},
      {"not turns the answer", {Question(true, true), Say(u"a"), Say(u"b")}, u"b"},
      {"else", {Question(false), Say(u"a"), Kind(3), Say(u"b"), Say(u"c")}, u"bc"},
      {"else skipped", {Question(true), Say(u"a"), Kind(3), Say(u"b"), Say(u"c")}, u"ac"},
      {"block", {Question(false), Kind(1), Say(u"a"), Say(u"b"), Kind(2), Say(u"c")}, u"c"},
      // Question A, question B, X, else, Y: A false takes the else as its own.
      {"nested else", {Question(false), Question(true), Say(u"x"), Kind(3), Say(u"y")}, u"y"},
      {"repeat rounds halves to even", {Repeat(u"2.5"), Say(u"a"), Repeat(u"3.5"), Say(u"b")}, u"aabbbb"},
      {"exit in a block in a repeat ends the event",
       {Repeat(u"3"), Kind(1), Say(u"a"), Kind(4), Kind(2), Say(u"z")}, u"a"},
  };
  int o = Object();
  // Each case becomes its own event, with number 10 + i, on one object, so all cases share one
  // compile.
  for (size_t i = 0; i < cases.size(); ++i) g.g_objects.Get(o)->AddEvent(7, 10 + int(i)).e_actions = cases[i].actions;
  Start();
  CInstance* inst = room->AddInstance(o, 0, 0);
  for (size_t i = 0; i < cases.size(); ++i) {
    // The log is emptied before each case, so each expected string holds only that case's output.
    GlobalVarSet(VarNameIndex(u"log"), 0, RValue(std::u16string()));
    PerformInstanceEvent(inst, inst, 7, 10 + int(i));
    EXPECT_EQ(Log(), cases[i].log) << cases[i].name;
  }
}

TEST_F(World, QuestionAppliedToObjectsAndApplyTo) {
  int o = Object();
  int target = Object();
  CAction ask = Question(false);
  ask.act_useapplyto = true;
  // With act_useapplyto, the question is asked of the target object's instances.
  ask.act_who = target;  // no instances: true
  CAction ask_not = ask;
  ask_not.act_isnot = true;
  CAction each = Code(u"global.log += string(id)");
  each.act_useapplyto = true;
  each.act_who = target;
  g.g_objects.Get(o)->AddEvent(7, 10).e_actions = {ask, Say(u"a"), ask_not, Say(u"b")};
  g.g_objects.Get(o)->AddEvent(7, 11).e_actions = {each};
  Start();
  CInstance* inst = room->AddInstance(o, 0, 0);
  PerformInstanceEvent(inst, inst, 7, 10);
  EXPECT_EQ(Log(), u"a");
  // The targets are created only after the first event, so the question there saw no instances.
  int32_t a = room->AddInstance(target, 0, 0)->i_id, b = room->AddInstance(target, 0, 0)->i_id;
  PerformInstanceEvent(inst, inst, 7, 11);
  // The log is not reset between the two events, so the "a" from the first stays in front of the
  // two ids.
  std::string ids = "a" + std::to_string(a) + std::to_string(b);
  EXPECT_EQ(Log(), std::u16string(ids.begin(), ids.end()));
}

TEST_F(World, CollisionEventsThroughParentsOfEitherSide) {
  int p = Object();
  int c = Object(p);
  int e = Object();
  int d = Object(e);
  g.g_objects.Get(p)->AddEvent(4, e).e_actions = {Say(u"pe")};
  // Because c's own event for d is empty, FindEvent goes up to p's event for e, an ancestor of d.
  g.g_objects.Get(c)->AddEvent(4, d);  // empty: counts as absent
  Start();
  int32_t found = -1;
  const CEvent* ev = FindEvent(c, 4, d, &found);
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(found, p);
  EXPECT_TRUE(IsDecendentOf(c, p));
  // An object is not its own descendant.
  EXPECT_FALSE(IsDecendentOf(p, p));
  // The pair (c, d) is there because c inherits an event for an ancestor of d.
  const auto& pairs = CollisionPairs();
  // The pair (p, e) is listed for p's own event.
  EXPECT_NE(std::find(pairs.begin(), pairs.end(), std::make_pair(c, d)), pairs.end());
  EXPECT_NE(std::find(pairs.begin(), pairs.end(), std::make_pair(p, e)), pairs.end());
}

TEST_F(World, MotionCoupling) {
  Start();
  CInstance i;
  i.Create(100001, -1, 0, 0);
  i.Sethspeed(3);
  i.Setvspeed(-4);
  // Speeds 3 and -4 give a speed of 5 and a direction of atan(4/3) = 53.13 degrees, with negative
  // vspeed pointing up.
  EXPECT_EQ(i.i_speed, 5);
  EXPECT_NEAR(i.i_direction, 53.13010235, 1e-8);
  i.Setspeed(5);
  i.Setdirection(90);
  EXPECT_EQ(i.i_hspeed, 0);
  EXPECT_EQ(i.i_vspeed, -5);
  i.Setdirection(-90);
  // Directions wrap into 0 to 360: -90 becomes 270 and 720 becomes 0.
  EXPECT_EQ(i.i_direction, 270);
  i.Setdirection(720);
  EXPECT_EQ(i.i_direction, 0);
  for (double start : {0.3, -0.3}) {
    i.Setspeed(start);
    i.i_friction = 0.5;
    // Friction 0.5 brings a speed of 0.3 in either direction to 0 instead of past it.
    i.Adapt_Speed();
    EXPECT_EQ(i.i_speed, 0) << start;
  }
  i.i_friction = 0;
  i.i_gravity = 1;
  i.Adapt_Speed();
  // From rest, gravity 1 gives vspeed 1, a direction of 270 pointing down.
  EXPECT_EQ(i.i_vspeed, 1);
  EXPECT_EQ(i.i_direction, 270);
  // Without a sprite the box is far away and collides with nothing.
  EXPECT_EQ(i.i_bbox.left, -100000);
  // A point test at the origin misses the far-away box.
  EXPECT_FALSE(i.Collision_Point(false, 0, 0));
}

TEST_F(World, BoundingBoxRoundsHalvesToEven) {
  CSprite& s = g.g_sprites.Add(u"spr");
  s.i_numb = 1;
  s.i_bbox = RRect{0, 0, 15, 15};
  int o = Object();
  g.g_objects.Get(o)->o_spriteindex = 0;
  Start();
  CInstance i;
  i.Create(100001, o, 10.5, 0);
  // The sprite box is 0 to 15, so x = 10.5 gives left 10.5 → 10 and right 25.5 → 26, both to the
  // even neighbour.
  EXPECT_EQ(i.i_bbox.left, 10);
  EXPECT_EQ(i.i_bbox.right, 26);
  i.Setimageangle(90);
  EXPECT_EQ(i.i_bbox.top, -15);
  EXPECT_EQ(i.i_bbox.right, 26);  // 25.5 to even
}

// The inline rounding must agree with the library's rounding everywhere,
// including both sides of where it hands over and values that cannot fit.
TEST(RoundEven, HalvesToEvenAndClampsAtTheEdges) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Exact halves go to the even neighbour. 0.49999999999999994, the largest double below 0.5, must
  // round to 0. Values too large or small, and NaN, give INT32_MAX - 1 or INT32_MIN + 1, not the
  // type's limits.
  const std::pair<double, int> cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {0.49999999999999994, 0},
      {2.5000000000000004, 3}, {-7.75, -8}, {999999999.5, 1000000000}, {1e9 + 0.5, 1000000000},
      {-1e9 - 1.5, -1000000002}, {2147483645.5, INT32_MAX - 1}, {1e300, INT32_MAX - 1},
      {-1e300, INT32_MIN + 1}, {kNaN, INT32_MIN + 1}};
  for (auto [v, want] : cases) EXPECT_EQ(RoundEven(v), want) << v;
}

TEST_F(World, PerObjectListsAndDeactivation) {
  int p = Object();
  int c = Object(p);
  Start();
  CInstance* a = room->AddInstance(c, 0, 0);
  CInstance* b = room->AddInstance(p, 0, 0);
  EXPECT_EQ(room->Obj_Number(c), 1);
  EXPECT_EQ(room->Obj_Number(p), 1);
  // Obj_Number counts only instances of that exact object, while the recursive count adds
  // instances of its children.
  EXPECT_EQ(room->Obj_Number_Recursive(p), 2);
  a->i_deactivated = true;
  room->UpdateActive();
  // A deactivated instance drops out of the active list after UpdateActive.
  EXPECT_EQ(room->Number(), 1);
  a->i_deactivated = false;
  room->UpdateActive();
  ASSERT_EQ(room->Number(), 2);
  EXPECT_EQ(room->r_instance[0], b);  // reactivated instances go to the end
  EXPECT_EQ(room->r_instance[1], a);
  b->i_marked = true;
  // RemoveMarked takes out the marked instance, leaving only the child's instance under p.
  room->RemoveMarked();
  EXPECT_EQ(room->Obj_Number_Recursive(p), 1);
}

TEST_F(World, BuiltinVariablesReachTheInstance) {
  int o = Object();
  g.g_objects.Get(o)->AddEvent(7, 10).e_actions = {
      Code(u"hspeed = 3; vspeed = -4; alarm[12] = 5; global.log = string(speed) + \",\" + string(alarm[0]) + \",\" "
           u"+ string(instance_id[instance_count]) + \",\" + string(object_index)")};
  Start();
  CInstance* inst = room->AddInstance(o, 0, 0);
  PerformInstanceEvent(inst, inst, 7, 10);
  // The log shows speed 5 from the speeds, alarm[0] reading back the value written to alarm[12],
  // -4 for instance_id one past the last instance, and object index 0.
  EXPECT_EQ(Log(), u"5,5,-4,0");
  EXPECT_EQ(inst->i_timer[0], 5);
}

// Assignments to built-ins run through their setters however they are compiled:
// the box follows x and y, and speed and direction follow hspeed and vspeed.
TEST_F(World, BuiltinAssignmentsKeepTheirSideEffects) {
  CSprite& s = g.g_sprites.Add(u"spr");
  s.i_numb = 1;
  s.i_bbox = RRect{0, 0, 15, 15};
  int o = Object();
  g.g_objects.Get(o)->o_spriteindex = 0;
  g.g_objects.Get(o)->AddEvent(7, 10).e_actions = {
      // x becomes 10.5 and y becomes 21, so the condition holds. bbox_left 10 shows 10.5 rounded
      // to even, and vspeed -= 4 from 0 gives -4.
      Code(u"x += 10.5; y = x * 2; hspeed = 3; vspeed -= 4;"
           u"if (x > 5 && y >= 21 || x < 0) global.log = string(bbox_left) + \",\" + string(bbox_top)")};
  Start();
  CInstance* inst = room->AddInstance(o, 0, 0);
  PerformInstanceEvent(inst, inst, 7, 10);
  EXPECT_EQ(Log(), u"10,21");
  EXPECT_EQ(inst->i_speed, 5);
  EXPECT_NEAR(inst->i_direction, 53.13010235, 1e-8);
}

TEST_F(World, TilesFindAndDeleteAtEdges) {
  Start();
  RTile t;
  t.x = 0;
  t.y = 0;
  t.w = 16;
  t.h = 16;
  t.depth = 0;
  int32_t index = room->AddTile(t);
  // The tile is found through its id, which is separate from its index in the list.
  int32_t id = room->r_room.r_tile[index].id;
  EXPECT_EQ(room->FindTile(id), index);
  // The tile spans 0 to 16 horizontally.
  EXPECT_EQ(room->FindTileAt(16, 5, false), -1);  // the right edge is outside for finding
  EXPECT_EQ(room->FindTileAt(15, 5, false), index);
  EXPECT_EQ(room->FindTileAt(15, 5, true), -1);
  room->DeleteTilesAt(16, 5, true);  // depth 0 is deleted in both modes, edges included
  EXPECT_TRUE(room->r_room.r_tile.empty());
}

TEST_F(World, ViewsFollowAndClampToTheRoom) {
  int o = Object();
  g.g_rooms.Get(0)->r_width = 400;
  Start();
  // The view follows the instance because its index is set to the object's number.
  CInstance* inst = room->AddInstance(o, 300, 100);
  CView& v = room->r_room.r_view[0];
  v.visible = true;
  v.index = o;
  room->FollowViews();
  EXPECT_EQ(v.xview, -240);  // wider than the room
  v.wview = 64;
  v.hborder = 32;
  v.xview = 0;
  room->FollowViews();
  // Centred on x = 300 gives 300 - 32 = 268.
  EXPECT_EQ(v.xview, 268);  // centred: 2 x 32 is not below 64
  v.hspeed = 10;
  inst->i_x = 100;
  room->FollowViews();
  // With hspeed 10 the view moves at most 10 per call, so 268 only reaches 258 on its way toward
  // the instance at x = 100.
  EXPECT_EQ(v.xview, 258);
}

}  // namespace

namespace {

TEST_F(World, RegionDeactivationByPosition) {
  int o = Object();
  g.g_objects.Get(o)->AddEvent(7, 10).e_actions = {
      Code(u"instance_deactivate_region(0, 0, 10, 10, true, false); global.log = string(instance_count);"
           u"instance_activate_region(5, 5, 100, 100, true); global.log += string(instance_count)")};
  Start();
  room->AddInstance(o, 5, 5);
  room->AddInstance(o, 10, 10);  // on the region's edge: inside
  CInstance* far = room->AddInstance(o, 50, 50);
  PerformInstanceEvent(far, far, 7, 10);
  EXPECT_EQ(Log(), u"13");
}

}  // namespace

// The interpreter reaches an instance's id, variables and destroyed flag
// through its own part of the instance, without the world's headers; that
// part must sit at the very start of every instance.
TEST(InstanceLayout, InterpreterPartIsAtTheStart) {
  // Only the id is set, and it is read back through the interpreter's part to show that both views
  // share the same object.
  CInstance inst;
  inst.i_id = 100123;
  CInstanceCore* core = &inst;
  EXPECT_EQ(static_cast<void*>(core), static_cast<void*>(&inst));
  EXPECT_EQ(Core(&inst), core);
  EXPECT_EQ(Core(&inst)->i_id, 100123);
}
