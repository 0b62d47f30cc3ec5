#include "tests/games/Game_Builder.h"

namespace {

constexpr int EV_CREATE = 0, EV_DESTROY = 1, EV_ALARM = 2, EV_STEP = 3, EV_COLLISION = 4, EV_OTHER = 7,
              EV_DRAW = 8, EV_TRIGGER = 11;

// Every event writes its name and the instance id; the game ends in its second step.
TEST(Play, EventOrderWithinAStep) {
  CGameBuilder b;
  int o = b.Object(u"obj_log");
  auto log = [&](int type, int number, const char16_t* name) {
    b.Code(o, type, number, std::u16string(u"show_debug_message(\"") + name + u" \" + string(id))");
  };
  log(EV_CREATE, 0, u"create");
  log(EV_OTHER, 2, u"game_start");
  log(EV_OTHER, 4, u"room_start");
  log(EV_STEP, 1, u"begin");
  log(EV_ALARM, 0, u"alarm0");
  log(EV_STEP, 0, u"step");
  log(EV_STEP, 2, u"end");
  log(EV_DRAW, 0, u"draw");
  log(EV_OTHER, 7, u"animation_end");
  log(EV_OTHER, 5, u"room_end");
  log(EV_OTHER, 3, u"game_end");
  b.Code(o, EV_CREATE, 0, u"alarm[0] = 1; image_speed = 0; depth = x");
  b.Code(o, EV_STEP, 2, u"global.ends += 1; if (global.ends == 4) game_end()");
  b.Code(o, EV_OTHER, 2, u"global.ends = 0");
  int r = b.Room(u"rm_first");
  b.RoomRef(r).r_code = u"show_debug_message(\"room code\")";
  b.Place(r, o, 10, 0, u"show_debug_message(\"init \" + string(id))");
  b.Place(r, o, 30, 0);
  RPlay p = PlayGame(b.g);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out,
            "init 100001\ncreate 100001\ncreate 100002\ngame_start 100001\ngame_start 100002\nroom code\n"
            "room_start 100001\nroom_start 100002\n"
            // Entering the room draws it; drawing sorts by depth, the deeper
            // instance (depth 30) first, and the list keeps that order.
            "draw 100002\ndraw 100001\n"
            "begin 100002\nbegin 100001\nalarm0 100002\nalarm0 100001\nstep 100002\nstep 100001\n"
            "end 100002\nend 100001\n"
            "draw 100002\ndraw 100001\nanimation_end 100002\nanimation_end 100001\n"
            "begin 100002\nbegin 100001\nstep 100002\nstep 100001\nend 100002\nend 100001\n"
            "room_end 100002\nroom_end 100001\ngame_end 100002\ngame_end 100001\n");
}

TEST(Play, RoomsWithPersistentInstancesAndRooms) {
  CGameBuilder b;
  int hero = b.Object(u"obj_hero");
  int thing = b.Object(u"obj_thing");
  b.Obj(hero).o_persistent = true;
  b.Code(hero, EV_CREATE, 0, u"visits = 0");
  b.Code(hero, EV_OTHER, 4,
         u"visits += 1; show_debug_message(\"hero in \" + string(room) + \" visit \" + string(visits) + \" count \" + "
         u"string(instance_number(obj_thing)));"
         u"if (visits == 1) room_goto(rm_two); else if (visits == 2) room_goto(rm_one); else game_end()");
  b.Code(thing, EV_CREATE, 0, u"show_debug_message(\"thing created \" + string(id))");
  b.Code(thing, EV_OTHER, 4, u"x += 1; show_debug_message(\"thing x \" + string(x))");
  int one = b.Room(u"rm_one");
  int two = b.Room(u"rm_two");
  b.RoomRef(one).r_persistent = true;
  b.Place(one, hero, 0, 0);
  b.Place(one, thing, 5, 0);
  b.Place(two, thing, 50, 0);
  RPlay p = PlayGame(b.g);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out,
            // The request of the hero stops the room start events of the rest of the room.
            "thing created 100002\nhero in 0 visit 1 count 1\n"
            // A carried instance comes last in the room it enters.
            "thing created 100003\nthing x 51\nhero in 1 visit 2 count 1\n"
            // The persistent room keeps its thing as it was (no create event again).
            "thing x 6\nhero in 0 visit 3 count 1\n");
}

TEST(Play, RequestInTheMiddleOfAStepStopsTheStep) {
  CGameBuilder b;
  int o = b.Object(u"obj");
  b.Code(o, EV_STEP, 1, u"show_debug_message(\"begin \" + string(id)); if (id == 100001) game_end()");
  b.Code(o, EV_STEP, 0, u"show_debug_message(\"step\")");
  b.Code(o, EV_DRAW, 0, u"show_debug_message(\"draw\")");
  b.Code(o, EV_OTHER, 5, u"show_debug_message(\"room_end \" + string(id))");
  int r = b.Room(u"rm");
  b.Place(r, o, 0, 0);
  b.Place(r, o, 0, 0);
  RPlay p = PlayGame(b.g);
  EXPECT_EQ(p.status, 0) << p.err;
  // The room is drawn once when it is entered, before the first step.
  EXPECT_EQ(p.out, "draw\ndraw\nbegin 100001\nroom_end 100001\nroom_end 100002\n");
}

TEST(Play, AlarmsCountDownOnlyWhereAnEventListens) {
  CGameBuilder b;
  int o = b.Object(u"obj");
  b.Code(o, EV_CREATE, 0, u"alarm[0] = 3; alarm[1] = 2; steps = 0");
  b.Code(o, EV_ALARM, 0, u"show_debug_message(\"alarm0 at \" + string(steps) + \" alarm1 \" + string(alarm[1]))");
  b.Code(o, EV_STEP, 0, u"steps += 1; if (steps == 5) { show_debug_message(string(alarm[0])); game_end() }");
  int r = b.Room(u"rm");
  b.Place(r, o, 0, 0);
  RPlay p = PlayGame(b.g);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, "alarm0 at 2 alarm1 2\n-1\n");
}

TEST(Play, ParentsAndWithOverObjects) {
  CGameBuilder b;
  int parent = b.Object(u"obj_parent");
  int child = b.Object(u"obj_child", parent);
  int other = b.Object(u"obj_other");
  b.Code(parent, EV_CREATE, 0, u"show_debug_message(\"parent create \" + string(object_index))");
  b.Code(child, EV_OTHER, 10, u"show_debug_message(\"child user0\"); event_inherited()");
  b.Code(parent, EV_OTHER, 10, u"show_debug_message(\"parent user0 \" + string(id))");
  b.Code(other, EV_STEP, 0,
         u"with (obj_parent) event_user(0); obj_parent.tag = 7; n = 0; with (obj_parent) other.n += tag;"
         u"show_debug_message(\"sum \" + string(n)); game_end()");
  int r = b.Room(u"rm");
  b.Place(r, parent, 0, 0);
  b.Place(r, child, 0, 0);
  b.Place(r, other, 0, 0);
  RPlay p = PlayGame(b.g);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out,
            "parent create 0\nparent create 1\nparent user0 100001\nchild user0\nparent user0 100002\nsum 14\n");
}

TEST(Play, TimeLinesAndTriggers) {
  CGameBuilder b;
  CTimeLine& t = b.g.g_timelines.Add(u"tl");
  for (int step : {0, 2, 3}) {
    t.s_step.push_back(step);
    CEvent ev;
    ev.e_actions.push_back(CodeAction(u"show_debug_message(\"moment " + std::u16string(1, u'0' + step) +
                                      u" at \" + string(timeline_position))"));
    t.s_event.push_back(ev);
  }
  CTrigger& trig = b.g.g_triggers.Add(u"");
  trig.i_name = u"trig_far";
  trig.i_condition = u"return x > 2";
  trig.i_moment = 2;
  trig.i_constname = u"tr_far";
  int o = b.Object(u"obj");
  b.Code(o, EV_CREATE, 0, u"timeline_index = tl; timeline_running = 1; timeline_speed = 1.5");
  b.Code(o, EV_STEP, 0, u"x += 1");
  b.Code(o, EV_TRIGGER, 0, u"show_debug_message(\"trigger at \" + string(x)); if (x == 4) game_end()");
  int r = b.Room(u"rm");
  b.Place(r, o, 0, 0);
  RPlay p = PlayGame(b.g);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, "moment 0 at 1.50\nmoment 2 at 3\nmoment 3 at 4.50\ntrigger at 3\ntrigger at 4\n");
}

TEST(Play, SolidCollisionsRestorePositionsAndBothSidesHear) {
  CGameBuilder b;
  CSprite& s = b.g.g_sprites.Add(u"spr_block");
  s.i_numb = 1;
  s.i_bitmap.push_back(FixtureBitmap(8, 8, 1));
  s.i_mask.push_back(FixtureMask(8, 8, RRect{0, 0, 7, 7}));
  s.i_bbox = RRect{0, 0, 7, 7};
  int mover = b.Object(u"obj_mover");
  int wall = b.Object(u"obj_wall");
  b.Obj(mover).o_spriteindex = 0;
  b.Obj(wall).o_spriteindex = 0;
  b.Obj(wall).o_solid = true;
  b.Code(mover, EV_CREATE, 0, u"hspeed = 3");
  b.Code(mover, EV_COLLISION, wall, u"show_debug_message(\"mover hit at \" + string(x)); hspeed = 0");
  b.Code(wall, EV_COLLISION, mover, u"show_debug_message(\"wall hit by \" + string(other.id))");
  b.Code(mover, EV_STEP, 2, u"if (hspeed == 0) { show_debug_message(\"rest \" + string(x)); game_end() }");
  int r = b.Room(u"rm");
  b.Place(r, mover, 0, 0);
  b.Place(r, wall, 12, 0);
  RPlay p = PlayGame(b.g);
  EXPECT_EQ(p.status, 0) << p.err;
  // x goes 3, 6 (touching at 6 + 7 >= 12): put back to 3, both events, then stays.
  EXPECT_EQ(p.out, "mover hit at 3\nwall hit by 100001\nrest 3\n");
}

TEST(Play, InitialisationFailures) {
  struct Case {
    const char* name;
    std::function<void(CGameBuilder&)> damage;
    std::string message;
  };
  std::vector<Case> cases = {
      {"constant", [](CGameBuilder& b) { b.g.g_constants.push_back({u"bad name", u"1"}); },
       "Failed to define the constants."},
      {"trigger", [](CGameBuilder& b) {
         CTrigger& t = b.g.g_triggers.Add(u"");
         t.i_name = u"tr";
         t.i_condition = u"return (";
       }, "Failed to prepare triggers."},
      {"script", [](CGameBuilder& b) { b.g.g_scripts.Add(u"scr").s_text = u"x = ("; },
       "Failed to compile the scripts."},
      {"time line", [](CGameBuilder& b) {
         CTimeLine& t = b.g.g_timelines.Add(u"tl");
         t.s_step.push_back(0);
         CEvent ev;
         ev.e_actions.push_back(CodeAction(u"x = ("));
         t.s_event.push_back(ev);
       }, "Failed to compile the actions in the time lines."},
      {"object", [](CGameBuilder& b) { b.Code(0, EV_STEP, 0, u"x = ("); },
       "Failed to compile the actions in the objects."},
  };
  for (const Case& c : cases) {
    CGameBuilder b;
    b.Object(u"obj");
    b.Room(u"rm");
    c.damage(b);
    RPlay p = PlayGame(b.g);
    EXPECT_EQ(p.status, 1) << c.name;
    EXPECT_NE(p.err.find(c.message), std::string::npos) << c.name << ": " << p.err;
    EXPECT_EQ(p.out, "") << c.name;
  }
}

TEST(Play, IncludedFilesAndTheTemporaryFolder) {
  CGameBuilder b;
  auto add = [&](const std::u16string& name, int action) {
    CDataFile f;
    f.s_filename = name;
    f.s_exists = true;
    f.s_store = true;
    f.s_data = FixtureBytes("data");
    f.s_size = 4;
    f.s_exportaction = action;
    b.g.g_datafiles.push_back(std::move(f));
  };
  add(u"inc_temp.txt", 1);
  add(u"../escape.txt", 1);
  int o = b.Object(u"obj");
  b.Code(o, EV_CREATE, 0,
         u"show_debug_message(string(file_exists(temp_directory + \"/inc_temp.txt\")));"
         u"show_debug_message(string(string_pos(\"ql_ttt_\", temp_directory) > 0)); game_end()");
  b.Room(u"rm");
  b.Place(0, o, 0, 0);
  RPlay p = PlayGame(b.g);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, "1\n1\n");
  EXPECT_NE(p.err.find("In secure mode you cannot export a data file to ../escape.txt"), std::string::npos) << p.err;
}

}  // namespace

namespace {

// The temporary folder comes from tempdir.txt beside the executable and is gone
// after the runner ends, also when a signal ends it.
TEST(Play, TemporaryFolderIsRemovedAfterASignal) {
  std::string dir = testing::TempDir() + "/tempdir_case";
  std::string base = dir + "/base";
  std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + base + "' && cp '" + std::string(QUILLON_BINARY_DIR) +
                    "/quillon' '" + dir + "/' && echo '" + base + "' > '" + dir + "/tempdir.txt'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  CGameBuilder b;
  int o = b.Object(u"obj");
  b.Code(o, EV_CREATE, 0, u"show_debug_message(temp_directory)");
  b.Room(u"rm", 30);
  b.Place(0, o, 0, 0);
  std::string game = dir + "/game.qlg";
  std::vector<uint8_t> bytes = WriteGame(b.g);
  std::ofstream(game, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string run = "cd '" + dir + "' && (QUILLON_TEST=1 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ./quillon game.qlg"
                    " > out.txt 2> err.txt & pid=$!; sleep 1; ls base > during.txt; kill -TERM $pid; wait $pid;"
                    " ls base > after.txt)";
  std::system(run.c_str());
  std::string out = PlayReadText(dir + "/out.txt");
  EXPECT_EQ(out.rfind(base + "/ql_ttt_", 0), 0u) << out;
  EXPECT_EQ(PlayReadText(dir + "/during.txt").rfind("ql_ttt_", 0), 0u);
  EXPECT_EQ(PlayReadText(dir + "/after.txt"), "");
}

TEST(Play, FatalErrorEndsTheGameWithRoomEnd) {
  CGameBuilder b;
  b.g.g_settings.AbortOnError = true;
  int o = b.Object(u"obj");
  b.Code(o, EV_STEP, 0, u"show_debug_message(\"step\"); x = undefined_thing");
  b.Code(o, EV_OTHER, 5, u"show_debug_message(\"room end\")");
  b.Code(o, EV_OTHER, 3, u"show_debug_message(\"game end\")");
  b.Room(u"rm");
  b.Place(0, o, 0, 0);
  RPlay p = PlayGame(b.g);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, "step\nroom end\ngame end\n");
  EXPECT_NE(p.err.find("Unknown variable undefined_thing"), std::string::npos) << p.err;
}

}  // namespace

namespace {

TEST(Play, CreatedAndDestroyedInstancesAndMissingActionFunctions) {
  CGameBuilder b;
  int spawner = b.Object(u"obj_spawner");
  int child = b.Object(u"obj_child");
  CAction call;
  call.act_exetype = 1;
  call.act_funcname = u"action_that_is_not_there";
  b.Obj(spawner).AddEvent(7, 10).e_actions.push_back(call);
  b.Code(spawner, EV_CREATE, 0, u"a = instance_create(0, 0, obj_child); b = instance_create(0, 0, obj_child);"
                                u"with (a) instance_destroy(); event_user(0)");
  b.Code(child, EV_CREATE, 0, u"show_debug_message(\"child \" + string(id))");
  b.Code(child, EV_DESTROY, 0, u"show_debug_message(\"destroyed \" + string(id))");
  b.Code(child, EV_STEP, 0, u"show_debug_message(\"step \" + string(id) + \" of \" + string(instance_number(obj_child)))");
  b.Code(spawner, EV_STEP, 2, u"game_end()");
  b.Room(u"rm");
  b.Place(0, spawner, 0, 0);
  RPlay p = PlayGame(b.g);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, "child 100002\nchild 100003\ndestroyed 100002\nstep 100003 of 1\n");
  EXPECT_NE(p.err.find("Failed to locate action function action_that_is_not_there"), std::string::npos) << p.err;
}

}  // namespace
