// Saved games in played games: the save and load keys, game_save and
// game_load, and files that cannot be loaded. They stay in code rather than in
// project folders: one compares two halves of a long output, one needs
// damaged saved-game files.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/games/Game_Builder.h"

namespace {

constexpr int EV_CREATE = 0, EV_ALARM = 2, EV_STEP = 3, EV_OTHER = 7;
constexpr int OTHER_ROOM_START = 4, STEP_NORMAL = 0, STEP_END = 2;

std::string InTemp(const std::string& name) { return testing::TempDir() + "/" + name; }

struct RPlay {
  int status = -1;
  std::string out, err;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Plays the game with the runner headless in the temporary folder, where the
// saved games go; each test uses its own files.
RPlay PlayGame(const CGameData& g) {
  std::string base = InTemp(testing::UnitTest::GetInstance()->current_test_info()->name());
  std::vector<uint8_t> bytes = WriteGame(g);
  std::ofstream(base + ".qlg", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string cmd = "cd '" + testing::TempDir() + "' && QUILLON_TEST=1 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "
                    "timeout 60 '" + std::string(QUILLON_BINARY_DIR) + "/quillon' '" + base + ".qlg' >'" + base +
                    ".out' 2>'" + base + ".err'";
  int raw = std::system(cmd.c_str());
  RPlay r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadText(base + ".out");
  r.err = ReadText(base + ".err");
  return r;
}

// The lines tagged with `tag` (their first word), without the tag.
std::vector<std::string> Tagged(const std::string& out, const std::string& tag) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(tag + " ", 0) == 0) lines.push_back(line.substr(tag.size() + 1));
  return lines;
}

size_t CountContaining(const std::vector<std::string>& lines, const std::string& what) {
  size_t n = 0;
  for (const std::string& l : lines) n += l.find(what) != std::string::npos;
  return n;
}

// The save key takes a snapshot at the start of step 6, the game runs 100
// steps, and the load key goes back to that snapshot: the next 100 steps must
// repeat the first ones exactly. Every line is tagged with a phase that lives
// in a data structure, which saved games leave alone. In between the game
// changes rooms (one of them persistent), reactivates a deactivated instance,
// creates and destroys instances and moves tiles.
TEST(PlaySave, LoadKeyContinuesExactlyFromTheSaveKey) {
  CGameBuilder b;
  b.g.g_gameid = 7301;
  b.g.g_settings.KeySaveLoad = true;
  std::string keyfile = InTemp("_save7301.sav");
  std::filesystem::remove(keyfile);

  int ctrl = b.Object(u"obj_ctrl");
  int mover = b.Object(u"obj_mover");
  int sleeper = b.Object(u"obj_sleeper");
  int spawn = b.Object(u"obj_spawn");
  b.Obj(ctrl).o_persistent = true;
  const std::u16string phase = u"string(ds_map_find_value(global.meta, \"phase\"))";
  b.Code(ctrl, EV_CREATE, 0,
         u"global.meta = ds_map_create(); ds_map_add(global.meta, \"phase\", 0);"
         u"held = ds_list_create(); ds_list_add(held, 3); ds_list_add(held, 5); ds_list_add(held, 7);"
         u"global.t = 0; globalvar counter; counter = 0; grid[2, 3] = \"cell\";");
  b.Code(ctrl, EV_OTHER, OTHER_ROOM_START, u"if (room == rm_b) instance_deactivate_object(obj_sleeper)");
  b.Code(ctrl, EV_STEP, STEP_END,
         u"global.t += 1; counter += 2; phase = ds_map_find_value(global.meta, \"phase\");"
         u"tx = -1; if (tile_exists(10000001)) tx = tile_get_x(10000001);"
         u"show_debug_message(string(phase) + \" ctrl \" + string(global.t) + \" \" + string(counter) + \" \" + "
         u"grid[2, 3] + \" \" + string(ds_list_find_value(held, global.t mod 3)) + \" room \" + string(room) + "
         u"\" n \" + string(instance_count) + \" tile \" + string(tx));"
         u"if (global.t == 10) tile_layer_shift(1000, 5, 0);"
         u"if (global.t == 2) room_goto(rm_b);"
         u"if (global.t == 30) instance_activate_object(obj_sleeper);"
         u"if (global.t == 60) room_goto(rm_a);"
         u"if (global.t == 80) room_goto(rm_b);"
         u"if (global.t == 5 && phase == 0) { keyboard_lastkey = 116; ds_map_replace(global.meta, \"phase\", 1) }"
         u"else if (global.t == 105 && phase == 1) { keyboard_lastkey = 117; ds_map_replace(global.meta, \"phase\", 2) }"
         u"else if (global.t == 105 && phase == 2) game_end()");
  b.Code(mover, EV_CREATE, 0,
         u"speed = 1 + (id mod 3); direction = (id * 37) mod 360; gravity = 0.05; friction = 0.01;"
         u"alarm[0] = 7; hits = 0; arr[3] = id * 2");
  b.Code(mover, EV_ALARM, 0,
         u"alarm[0] = 7; hits += 1; if (hits mod 2 == 0) instance_create(x, y, obj_spawn);"
         u"if (hits == 5) instance_destroy()");
  b.Code(mover, EV_STEP, STEP_NORMAL,
         u"show_debug_message(" + phase + u" + \" mover \" + string(id) + \" \" + string(x) + \",\" + string(y) + "
         u"\" a\" + string(alarm[0]) + \" h\" + string(hits) + \" \" + string(arr[3]))");
  b.Code(spawn, EV_CREATE, 0, u"vspeed = -1; life = 0");
  b.Code(spawn, EV_STEP, STEP_NORMAL,
         u"life += 1; show_debug_message(" + phase + u" + \" spawn \" + string(id) + \" \" + string(y) + \" \" + "
         u"string(life)); if (life > 20) instance_destroy()");
  b.Code(sleeper, EV_CREATE, 0, u"naps = 0");
  b.Code(sleeper, EV_STEP, STEP_NORMAL,
         u"naps += 1; show_debug_message(" + phase + u" + \" sleeper \" + string(id) + \" \" + string(naps))");

  int a = b.Room(u"rm_a");
  int rb = b.Room(u"rm_b");
  b.RoomRef(a).r_persistent = true;
  b.Place(a, ctrl, 0, 0);
  b.Place(a, mover, 100, 100);
  b.Place(a, mover, 200, 150);
  b.Place(rb, mover, 300, 300);
  b.Place(rb, mover, 50, 400);
  b.Place(rb, sleeper, 10, 10);
  RTile tile;
  tile.x = 32;
  tile.w = tile.h = 16;
  tile.depth = 1000;
  tile.id = 10000001;
  b.RoomRef(rb).r_tile.push_back(tile);

  RPlay p = PlayGame(b.g);
  EXPECT_EQ(p.status, 0) << p.err;
  std::vector<std::string> first = Tagged(p.out, "1"), again = Tagged(p.out, "2");
  EXPECT_EQ(CountContaining(first, "ctrl"), 100u) << p.err;
  EXPECT_GT(CountContaining(first, "sleeper"), 0u);
  EXPECT_GT(CountContaining(first, "spawn"), 0u);
  EXPECT_EQ(first, again);
  EXPECT_TRUE(std::filesystem::exists(keyfile));
  EXPECT_EQ(p.err, "");
}

// game_save writes at once inside the event, with a room change pending;
// game_load is carried out after the step, runs no event, and the pending
// room change of the moment of saving is gone.
TEST(PlaySave, FunctionsSaveAtOnceAndLoadBetweenSteps) {
  CGameBuilder b;
  b.g.g_gameid = 7302;
  std::filesystem::remove(InTemp("funcs.sav"));
  int one = b.Object(u"obj_one");
  int two = b.Object(u"obj_two");
  b.Code(one, EV_CREATE, 0, u"t = 0; show_debug_message(\"create\")");
  b.Code(one, EV_OTHER, OTHER_ROOM_START, u"show_debug_message(\"start one\")");
  b.Code(one, EV_STEP, STEP_NORMAL,
         u"t += 1; show_debug_message(\"step \" + string(t) + \" room \" + string(room) + \" score \" + string(score));"
         u"if (t == 1) { score = 7; room_goto(rm_two); game_save(\"funcs.sav\"); show_debug_message(\"saved\") }"
         u"if (t == 3) game_end()");
  b.Code(two, EV_OTHER, OTHER_ROOM_START,
         u"show_debug_message(\"start two\"); score = 0; game_load(\"funcs.sav\"); show_debug_message(\"requested\")");
  b.Code(two, EV_STEP, STEP_NORMAL, u"show_debug_message(\"step two\")");
  b.Place(b.Room(u"rm_one"), one, 0, 0);
  b.Place(b.Room(u"rm_two"), two, 0, 0);
  RPlay p = PlayGame(b.g);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out,
            "create\nstart one\nstep 1 room 0 score 0\nsaved\nstart two\nrequested\n"
            "step 2 room 0 score 7\nstep 3 room 0 score 7\n");
  EXPECT_EQ(p.err, "");
}

void WriteBytes(const std::string& path, const CStream& s) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(s.s_data.data()), s.Size());
}

// Files that cannot be loaded are reported and change nothing; a missing
// file is silently ignored.
TEST(PlaySave, UnloadableFilesLeaveTheGameAsItWas) {
  CGameBuilder b;
  b.g.g_gameid = 7303;
  CStream other_version, other_game, cut_short;
  other_version.WriteInteger(539);
  other_version.WriteInteger(7303);
  other_game.WriteInteger(540);
  other_game.WriteInteger(7304);
  cut_short.WriteInteger(540);
  cut_short.WriteInteger(7303);
  cut_short.WriteInteger(0);
  WriteBytes(InTemp("other_version.sav"), other_version);
  WriteBytes(InTemp("other_game.sav"), other_game);
  WriteBytes(InTemp("cut_short.sav"), cut_short);
  std::filesystem::remove(InTemp("missing.sav"));
  int o = b.Object(u"obj");
  b.Code(o, EV_CREATE, 0, u"global.v = 0; t = 0");
  b.Code(o, EV_STEP, STEP_NORMAL,
         u"t += 1; global.v += 10; show_debug_message(string(t) + \" \" + string(global.v));"
         u"switch (t) { case 1: game_load(\"other_version.sav\"); break; case 2: game_load(\"other_game.sav\"); break;"
         u"case 3: game_load(\"cut_short.sav\"); break; case 4: game_load(\"missing.sav\"); break;"
         u"default: game_end() }");
  b.Place(b.Room(u"rm"), o, 0, 0);
  RPlay p = PlayGame(b.g);
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, "1 10\n2 20\n3 30\n4 40\n5 50\n");
  size_t version = p.err.find("Cannot load game saved with other version.");
  size_t game = p.err.find("This is a save file for a different game!");
  size_t cut = p.err.find("Failed to load game from file cut_short.sav");
  EXPECT_NE(version, std::string::npos) << p.err;
  EXPECT_NE(game, std::string::npos) << p.err;
  EXPECT_NE(cut, std::string::npos) << p.err;
  EXPECT_TRUE(version < game && game < cut) << p.err;
  EXPECT_EQ(p.err.find("missing.sav"), std::string::npos) << p.err;
}

}  // namespace
