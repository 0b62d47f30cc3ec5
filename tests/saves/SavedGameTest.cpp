// Saved-game files written and read inside the process: the layout, the
// round trip, files that must be refused, and saves that must not destroy
// the previous file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "runner/Run_GameData.h"
#include "data/Data_Stream.h"
#include "datafiles/File_Secure.h"
#include "platform/Platform_File.h"
#include "runner/Run_Save.h"
#include "script/Code_Error.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Variable.h"
#include "world/Object_Class.h"
#include "world/Room_Main.h"
#include "world/World_Game.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class SavedGame : public testing::Test {
 protected:
  CGameData g;
  fs::path dir, previous;

  static void SetUpTestSuite() {
    CodeInitialize();
    ErrorHooks().h_dialog = [](const std::u16string&, bool) { return false; };
  }
  void SetUp() override {
    g.g_gameid = 4242;
    for (const char16_t* name : {u"obj_a", u"obj_b"}) g.g_objects.Add(name);
    for (const char16_t* name : {u"rm0", u"rm1", u"rm2"}) g.g_rooms.Add(name);
    WorldSetGame(&g);
    dir = fs::path(testing::TempDir()) / ("saved_game_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    previous = fs::current_path();
    fs::current_path(dir);
    ErrorLast().clear();
    Populate();
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(dir);
    RunState() = RRunState();
    GlobalVarsReset();
    WorldSetGame(nullptr);
  }

  static CInstance* Add(CLiveRoom& room, int32_t id, int32_t object, double x) {
    CInstance* inst = room.AddInstanceWithId(id, object, x, 2 * x);
    inst->i_vars.SetVar(VarNameIndex(u"ds"), 0, RValue(3.0));  // a data structure id held by the instance
    inst->i_vars.SetVar(VarNameIndex(u"arr"), 2 * ARRAY_ROW + 3, RValue(u"cell"));
    inst->i_timer[4] = 17;
    inst->i_pathindex = 1;
    inst->i_pathposition = 0.25;
    inst->i_timelineindex = 0;
    inst->i_timelinerunning = true;
    inst->i_initcode = u"x = 1";
    inst->i_bbox = RBox{1, 2, 3, 4};  // kept as it is, not recomputed
    return inst;
  }

  // A persistent room left earlier (slot 0), an empty slot (1), and the
  // current room (2) with a deactivated instance, tiles, layers and views.
  void Populate() {
    RRunState& s = RunState();
    s.live_rooms.clear();
    s.live_rooms.resize(3);
    auto left = std::make_unique<CLiveRoom>();
    left->r_room.r_persistent = true;
    left->r_room.r_caption = u"left";
    Add(*left, 100001, 0, 5)->i_marked = true;  // carried out when the room was left
    Add(*left, 100002, 1, 6);
    auto here = std::make_unique<CLiveRoom>();
    here->r_room.r_width = 800;
    here->r_room.r_code = u"room_code()";
    here->r_room.r_background[7].x = 1.5;
    here->r_room.r_background[7].alpha = 0.5;
    here->r_room.r_view[3].angle = 45;
    here->r_room.r_view[3].index = 100003;
    here->r_room.r_enableviews = true;
    Add(*here, 100003, 0, 7)->i_persistent = true;
    Add(*here, 100004, 1, 8);
    CInstance* sleeping = Add(*here, 100005, 1, 9);
    sleeping->i_deactivated = true;
    here->UpdateActive();
    RTile tile;
    tile.x = 4;
    tile.depth = 1000;
    LastTileId() = 10000000;
    here->AddTile(tile);
    here->AddTile(tile);
    s.live_rooms[0] = std::move(left);
    s.live_rooms[2] = std::move(here);
    s.room = s.live_rooms[2].get();
    s.room_index = 2;
    s.score = 321;
    s.lives = 3;
    s.health = 55.5;
    s.cursor_sprite = 2;
    s.step_counter = 99;
    s.transition_kind = 4;
    s.automatic_draw = false;
    GlobalVarsReset();
    GlobalVarSet(VarNameIndex(u"level"), 0, RValue(u"cave"));
    GlobalVarDeclare(VarNameIndex(u"declared"));
    LastInstanceId() = 100005;
    LastTileId() = 10000002;
  }

  // Something else entirely, as a running game after the save would be.
  void Disturb() {
    RRunState& s = RunState();
    s.live_rooms.clear();
    s.live_rooms.resize(1);
    s.live_rooms[0] = std::make_unique<CLiveRoom>();
    s.room = s.live_rooms[0].get();
    s.room_index = 0;
    s.score = 0;
    GlobalVarsReset();
    LastInstanceId() = 100000;
  }

  static std::vector<uint8_t> Snapshot() {
    CStream s;
    SavedGameWrite(s);
    return s.s_data;
  }
};

TEST_F(SavedGame, FileLayout) {
  CStream s;
  SavedGameWrite(s);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadInteger(), 540);
  EXPECT_EQ(s.ReadInteger(), 4242);
  EXPECT_EQ(s.ReadInteger(), 2);    // current room
  EXPECT_EQ(s.ReadInteger(), 4);    // transition kind
  EXPECT_EQ(s.ReadInteger(), 321);  // score
  EXPECT_EQ(s.ReadInteger(), 3);    // lives
  EXPECT_EQ(s.ReadReal(), 55.5);
  EXPECT_EQ(s.ReadInteger(), 2);   // cursor sprite
  EXPECT_EQ(s.ReadInteger(), 99);  // step counter
  EXPECT_FALSE(s.ReadBoolean());   // automatic drawing
  EXPECT_EQ(s.ReadInteger(), 700);
  CVariableList globals;
  globals.LoadFromStream(s);
  EXPECT_EQ(globals.Count(), 2);
  int32_t marks = s.ReadInteger();
  ASSERT_EQ(marks, GlobalVarMarkCount());
  for (int32_t i = 0; i < marks; ++i)
    EXPECT_EQ(s.ReadBoolean(), i == VarNameIndex(u"declared") - VAR_USER_FIRST) << i;
  ASSERT_EQ(s.ReadInteger(), 3);
  ASSERT_TRUE(s.ReadBoolean());
  CLiveRoom room;
  ASSERT_TRUE(room.LoadGameFromStream(s));
  EXPECT_FALSE(s.ReadBoolean());  // the empty slot
  ASSERT_TRUE(s.ReadBoolean());
  // The current room: fixed part, 8 layers, 8 views, then the instances.
  size_t start = s.Position();
  EXPECT_EQ(s.ReadInteger(), 540);
  EXPECT_EQ(s.ReadString(), u"");
  EXPECT_EQ(s.ReadInteger(), 800);
  s.SetPosition(s.Position() + 5 * 4 + 4 + 11);  // height, speed, persistent, colour, showcolor; code
  EXPECT_EQ(s.ReadInteger(), 8);
  s.SetPosition(s.Position() + 7 * 80 + 4 * 3);  // seven layers, then visible, foreground, index
  EXPECT_EQ(s.ReadReal(), 1.5);
  s.SetPosition(s.Position() + 8 + 8 + 4 * 8 + 4);  // y, tiled, scales, speeds, blend
  EXPECT_EQ(s.ReadReal(), 0.5);
  EXPECT_TRUE(s.ReadBoolean());  // views enabled
  EXPECT_EQ(s.ReadInteger(), 8);
  s.SetPosition(s.Position() + 3 * 64 + 4 * 9);
  EXPECT_EQ(s.ReadReal(), 45.0);
  s.SetPosition(s.Position() + 4 * 4);
  EXPECT_EQ(s.ReadInteger(), 100003);  // the followed instance
  s.SetPosition(s.Position() + 4 * 64);
  EXPECT_EQ(s.Position() - start, 4u + 4 + 4 * 4 + 4 + 4 + 4 + 11 + 4 + 8 * 80 + 4 + 4 + 8 * 64);
  EXPECT_EQ(s.ReadInteger(), 2);  // active instances
  // An instance: id, sprite, six image reals, blend, mask, then depth, x, y...
  size_t inst = s.Position();
  EXPECT_EQ(s.ReadInteger(), 100003);
  s.SetPosition(inst + 72);
  EXPECT_EQ(s.ReadReal(), 7.0);
  EXPECT_EQ(s.ReadReal(), 14.0);
  s.SetPosition(inst + 176);
  for (int32_t edge : {1, 3, 2, 4}) EXPECT_EQ(s.ReadInteger(), edge);  // left, right, top, bottom
  s.SetPosition(inst + 192);
  EXPECT_TRUE(s.ReadBoolean() && !s.ReadBoolean() && s.ReadBoolean());  // visible, solid, persistent
  EXPECT_EQ(s.ReadInteger(), 0);  // object
  s.SetPosition(inst + 208 + 4 * 4);
  EXPECT_EQ(s.ReadInteger(), 17);  // alarm 4
  s.SetPosition(inst + 264);
  EXPECT_EQ(s.ReadInteger(), 1);  // path
  EXPECT_EQ(s.ReadReal(), 0.25);
  s.SetPosition(inst + 328);
  EXPECT_EQ(s.ReadInteger(), 0);  // time line
  s.SetPosition(s.Position() + 16);
  EXPECT_TRUE(s.ReadBoolean());  // running
  EXPECT_FALSE(s.ReadBoolean());
  EXPECT_EQ(s.ReadString(), u"x = 1");
  CVariableList vars;
  vars.LoadFromStream(s);
  RValue v;
  EXPECT_TRUE(vars.GetVar(VarNameIndex(u"arr"), 2 * ARRAY_ROW + 3, v) && v.Text() == u"cell");
  CInstance second;
  second.LoadFromStream(s);
  EXPECT_EQ(second.i_id, 100004);
  EXPECT_EQ(s.ReadInteger(), 1);  // deactivated
  second.LoadFromStream(s);
  EXPECT_TRUE(second.i_deactivated);
  EXPECT_EQ(s.ReadInteger(), 2);  // tiles
  s.SetPosition(s.Position() + 2 * 80);
  EXPECT_EQ(s.ReadInteger(), 100005);
  EXPECT_EQ(s.ReadInteger(), 10000002);
  EXPECT_TRUE(s.AtEnd());
}

TEST_F(SavedGame, LoadingBringsBackTheSavedState) {
  std::vector<uint8_t> saved = Snapshot();
  SaveGame(u"round.sav");
  EXPECT_EQ(ReadFile(dir / "round.sav"), saved);
  Disturb();
  LoadSavedGame(u"round.sav");
  EXPECT_EQ(ErrorLast(), u"");
  EXPECT_EQ(Snapshot(), saved);
  RRunState& s = RunState();
  ASSERT_EQ(s.room, s.live_rooms[2].get());
  EXPECT_EQ(s.live_rooms[1], nullptr);
  CLiveRoom& here = *s.room;
  EXPECT_EQ(here.Obj_Number(0), 1);  // per-object lists are built for the read instances
  EXPECT_EQ(here.Obj_Number(1), 1);
  ASSERT_EQ(here.r_instance_deact.size(), 1u);
  EXPECT_EQ(here.r_instance[0]->i_object, ObjectGet(0));
  EXPECT_EQ(here.FindTile(10000002), 1);
  EXPECT_TRUE(GlobalVarIsDeclared(VarNameIndex(u"declared")));
  EXPECT_EQ(LastInstanceId(), 100005);
}

// A file put together by hand from the layout (game 1: room 0 current with
// two instances, one deactivated and a tile; room 2 persistent and empty)
// loads, and saving it again gives the same bytes.
TEST_F(SavedGame, HandMadeFileLoadsAndSavesBackUnchanged) {
  std::vector<uint8_t> file = ReadFile(fs::path(QUILLON_SOURCE_DIR) / "tests/saves/fixtures/small.sav");
  WriteFile(dir / "small.sav", file);
  g.g_gameid = 1;
  LoadSavedGame(u"small.sav");
  EXPECT_EQ(ErrorLast(), u"");
  RRunState& s = RunState();
  ASSERT_EQ(s.room, s.live_rooms[0].get());
  EXPECT_EQ(s.live_rooms[1], nullptr);
  ASSERT_NE(s.live_rooms[2], nullptr);
  EXPECT_EQ(s.score, 10);
  EXPECT_EQ(s.lives, 3);
  EXPECT_EQ(s.step_counter, 5);
  ASSERT_EQ(s.room->Number(), 2);
  const CInstance& first = *s.room->r_instance[0];
  EXPECT_EQ(first.i_id, 100001);
  EXPECT_EQ(first.i_x, 5);
  EXPECT_EQ(first.i_speed, 2);
  EXPECT_EQ(first.i_timer[0], 7);
  EXPECT_EQ(first.i_bbox.left, -100000);
  RValue v;
  EXPECT_TRUE(first.i_vars.GetVar(100000, 1, v) && v.Text() == u"a");
  EXPECT_EQ(s.room->r_instance_deact.size(), 1u);
  EXPECT_EQ(s.room->r_room.r_tile.at(0).id, 10000001);
  EXPECT_EQ(LastInstanceId(), 100003);
  SaveGame(u"again.sav");
  EXPECT_EQ(ReadFile(dir / "again.sav"), file);
}

// Every one of these leaves the running game exactly as it was.
TEST_F(SavedGame, RefusedFilesChangeNothing) {
  std::vector<uint8_t> good = Snapshot();
  auto with_int = [&](size_t at, int32_t value) {
    std::vector<uint8_t> b = good;
    std::memcpy(&b[at], &value, 4);
    return b;
  };
  // The index of the first variable of a list, found by the list's version and
  // what follows it; the index comes after the count.
  auto with_variable = [&](std::vector<int32_t> list_start, int32_t value) {
    std::vector<uint8_t> pattern(list_start.size() * 4);
    std::memcpy(pattern.data(), list_start.data(), pattern.size());
    auto at = std::search(good.begin(), good.end(), pattern.begin(), pattern.end());
    EXPECT_NE(at, good.end());
    size_t after_count = list_start.size() == 2 ? 8 : 0;  // {version, version}: then the count
    return with_int(static_cast<size_t>(at - good.begin()) + pattern.size() - 4 + after_count, value);
  };
  const int32_t ds = VarNameIndex(u"ds");
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::u16string message;
  } cases[] = {
      {"other version", with_int(0, 541), u"Cannot load game saved with other version."},
      {"other game", with_int(4, 4243), u"This is a save file for a different game!"},
      {"current room empty", with_int(8, 1), u"Failed to load game from file bad.sav"},
      {"current room past the slots", with_int(8, 3), u"Failed to load game from file bad.sav"},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), u"Failed to load game from file bad.sav"},
      {"empty", {}, u"Failed to load game from file bad.sav"},
      // A variable whose index names no variable would vanish: the whole file is refused.
      {"global variable index -1", with_variable({700, 440}, -1), u"Failed to load game from file bad.sav"},
      {"global variable index beyond the names", with_variable({700, 440}, 0x7fffffff),
       u"Failed to load game from file bad.sav"},
      {"instance variable index built in", with_variable({440, 2, ds}, 5), u"Failed to load game from file bad.sav"},
  };
  Disturb();
  std::vector<uint8_t> running = Snapshot();
  for (const Case& c : cases) {
    WriteFile(dir / "bad.sav", c.bytes);
    ErrorLast().clear();
    LoadSavedGame(u"bad.sav");
    EXPECT_EQ(ErrorLast(), c.message) << c.name;
    EXPECT_EQ(Snapshot(), running) << c.name;
  }
  ErrorLast().clear();
  LoadSavedGame(u"missing.sav");
  EXPECT_EQ(ErrorLast(), u"");
  EXPECT_EQ(Snapshot(), running);
}

// Every prefix of a good file, and counts far beyond the file's size, are
// refused without reading past the end or allocating for the claimed counts.
TEST_F(SavedGame, ShortFilesAndHugeCountsAreRefused) {
  std::vector<uint8_t> good = Snapshot();
  for (size_t n = 0; n < good.size(); ++n) {
    CStream s(good.data(), n);
    RSavedGame staged;
    ASSERT_EQ(SavedGameRead(s, 4242, staged), ESavedGameRead::corrupt) << n;
  }
  CStream huge;
  for (int32_t v : {540, 4242, 0, 0, 0, 0}) huge.WriteInteger(v);
  huge.WriteReal(0);
  for (int32_t v : {0, 0, 1, 700, 440}) huge.WriteInteger(v);
  huge.WriteInteger(0x7fffffff);  // variables
  RSavedGame staged;
  EXPECT_EQ(SavedGameRead(huge, 4242, staged), ESavedGameRead::corrupt);
}

TEST_F(SavedGame, FailedSavesKeepThePreviousFile) {
  SaveGame(u"keep.sav");
  std::vector<uint8_t> before = ReadFile(dir / "keep.sav");
  ASSERT_FALSE(before.empty());
  RunState().score = 1;  // the next save would differ

  // The disk refuses more than a few bytes half-way through the write.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit limit{}, small{};
  getrlimit(RLIMIT_FSIZE, &limit);
  small = limit;
  small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &small);
  SaveGame(u"keep.sav");
  setrlimit(RLIMIT_FSIZE, &limit);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(ErrorLast(), u"Failed to save game to file keep.sav");
  EXPECT_EQ(ReadFile(dir / "keep.sav"), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no half-written file left

  // The process dies after the new file is complete but before it replaces the old one.
  pid_t child = fork();
  if (child == 0) {
    g_fileBeforeReplace = [] { _exit(0); };
    SaveGame(u"keep.sav");
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(dir / "keep.sav"), before);

  ErrorLast().clear();
  SaveGame(u"no_such_folder\\keep.sav");
  EXPECT_EQ(ErrorLast(), u"Failed to save game to file no_such_folder\\keep.sav");
}

TEST_F(SavedGame, SecureModeKeepsSavesInTheCurrentFolder) {
  fs::create_directories(dir / "sub");
  SecureModeSet(true);
  SaveGame(u"sub/game.sav");
  SaveGame(u"sub\\game.sav");
  SecureModeSet(false);
  EXPECT_EQ(ErrorLast(), u"In secure mode you cannot save game to file sub\\game.sav");
  EXPECT_TRUE(fs::is_empty(dir / "sub"));
}

}  // namespace
