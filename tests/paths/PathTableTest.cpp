// The path table, its loading, and the path functions of scripts.
#include <gtest/gtest.h>

#include "runner/Run_GameData.h"
#include "tests/script_functions/Call.h"
#include "world/Path_Main.h"

namespace {

// Calls a script function and keeps only the numeric part of its result.
double Num(const char* name, std::initializer_list<RValue> args) { return Call(name, args).val; }

// Takes the whole message queue, so it also fails when a call gave no message or more than one.
void ExpectMessage(const char* text) {
  auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u) << text;
  EXPECT_NE(messages[0].find(text), std::string::npos) << messages[0];
}

class PathTable : public ::testing::Test {
 protected:
  // Each test starts with an empty table and a drained message queue, so messages left by earlier
  // tests cannot break the counts.
  void SetUp() override {
    PathClearAll();
    TakeMessages();
  }
};

TEST_F(PathTable, AddDeleteDuplicateAssignKeepIndices) {
  // New paths take the next index and are named from it, as __newpath1 for index 1.
  EXPECT_EQ(Num("path_add", {}), 0);
  EXPECT_EQ(Num("path_add", {}), 1);
  EXPECT_EQ(Text(Call("path_get_name", {1})), "__newpath1");
  EXPECT_EQ(PathFind(u"__newpath1"), 1);

  Call("path_add_point", {0, 0, 0, 100});
  Call("path_add_point", {0, 30, 40, 100});
  EXPECT_EQ(Num("path_duplicate", {0}), 2);
  // The copy keeps the two points 50 apart, from (0, 0) to (30, 40). Because it is closed, its
  // route goes there and back, which gives 100.
  EXPECT_EQ(Num("path_get_length", {2}), 100);  // closed by default
  EXPECT_EQ(Text(Call("path_name", {2})), "__newpath2");

  Call("path_delete", {0});
  EXPECT_TRUE(TakeMessages().empty());
  // A deleted slot reads like an index past the end: it does not exist and gets the same name.
  EXPECT_EQ(Num("path_exists", {0}), 0);
  EXPECT_EQ(Text(Call("path_get_name", {0})), "<undefined>");
  EXPECT_EQ(Text(Call("path_get_name", {99})), "<undefined>");
  EXPECT_EQ(Num("path_add", {}), 3);  // never reuses the deleted slot

  // Assigning into the empty slot brings it back.
  Call("path_assign", {0, 2});
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(Num("path_get_number", {0}), 2);
  EXPECT_EQ(Text(Call("path_get_name", {0})), "");
}

TEST_F(PathTable, MessagesForMissingPaths) {
  PathAdd();
  Call("path_delete", {5});
  ExpectMessage("Trying to delete non-existing path.");
  EXPECT_EQ(Num("path_duplicate", {5}), 0);
  ExpectMessage("Trying to duplicate non-existing path.");
  Call("path_assign", {7, 0});
  ExpectMessage("Error assigning a path.");
  Call("path_assign", {0, 7});
  ExpectMessage("Error assigning a path.");
  Call("path_append", {7, 0});
  ExpectMessage("Appending to non-existing path.");
  Call("path_append", {0, 7});
  ExpectMessage("Appending a non-existing path.");
  Call("draw_path", {7, 0, 0, 1});
  ExpectMessage("Trying to drawn non-existing path.");
  // Everything else ignores a missing path quietly; getters give -1.
  Call("path_add_point", {7, 1, 2, 3});
  Call("path_rotate", {7, 90});
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(Num("path_get_length", {7}), -1);
  EXPECT_EQ(Num("path_get_point_x", {7, 0}), -1);
}

TEST_F(PathTable, QueriesAndEditing) {
  double p = PathAdd();
  // A value of 0.4 reads back as 0 from path_get_closed, so the path stays open.
  Call("path_set_closed", {p, 0.4});
  Call("path_add_point", {p, 0, 0, 100});
  Call("path_add_point", {p, 100, 0, 50});
  Call("path_insert_point", {p, 1, 50, 0, 80});
  // Precision 9 is clamped to 8, and kind 2 falls back to 0 rather than being kept.
  Call("path_set_precision", {p, 9});
  Call("path_set_kind", {p, 2});
  EXPECT_EQ(Num("path_get_closed", {p}), 0);
  EXPECT_EQ(Num("path_get_precision", {p}), 8);
  EXPECT_EQ(Num("path_get_kind", {p}), 0);
  EXPECT_EQ(Num("path_get_number", {p}), 3);
  EXPECT_EQ(Num("path_get_point_speed", {p, 1}), 80);
  // Indices past the points read as a point at (0, 0) with speed 1.
  EXPECT_EQ(Num("path_get_point_speed", {p, 99}), 1);
  EXPECT_EQ(Num("path_get_point_x", {p, 99}), 0);
  EXPECT_EQ(Num("path_get_x", {p, 0.75}), 75);
  // 0.75 of the 100 pixels is halfway between (50, 0) at speed 80 and (100, 0) at speed 50, so the
  // speed is 65.
  EXPECT_EQ(Num("path_get_speed", {p, 0.75}), 65);
  Call("path_shift", {p, 0, 10});
  EXPECT_EQ(Num("path_get_y", {p, 0.3}), 10);
  Call("path_reverse", {p});
  EXPECT_EQ(Num("path_get_point_x", {p, 0}), 100);
  // After the reversal the points are (100, 10), (50, 10) and (0, 10). Dropping the first and
  // moving the next to (60, 10) leaves one leg of 60.
  Call("path_delete_point", {p, 0});
  Call("path_change_point", {p, 0, 60, 10, 100});
  EXPECT_EQ(Num("path_get_length", {p}), 60);
  Call("path_clear_points", {p});
  EXPECT_EQ(Num("path_get_number", {p}), 0);
  EXPECT_EQ(Num("path_get_speed", {p, 0.5}), 100);
}

// One stored table entry; a version other than the path record's stands alone.
CStream Entry(bool exists, const char* name, int version) {
  // Writes the exists flag, then, for an existing entry, the name and either a full saved path
  // (version 530) or only the version number.
  CStream e;
  e.WriteBoolean(exists);
  if (!exists) return e;
  e.WriteString(U16(name));
  if (version != 530) {
    e.WriteInteger(version);
    return e;
  }
  CPath path;
  path.AddPoint(0, 0, 100);
  path.AddPoint(10, 0, 100);
  path.SaveToStream(e);
  return e;
}

TEST_F(PathTable, LoadingTheSection) {
  CStream section;
  // The header is two integers, the second being the entry count; each entry follows as its own
  // nested stream.
  section.WriteInteger(800);
  section.WriteInteger(2);
  section.WriteStreamC(Entry(false, "", 530));
  section.WriteStreamC(Entry(true, "walk", 530));
  // Reading starts at s_pos, so the stream is rewound before loading.
  section.s_pos = 0;
  ASSERT_TRUE(PathLoadAll(section));
  EXPECT_EQ(PathCount(), 2);
  EXPECT_FALSE(PathExists(0));
  EXPECT_EQ(PathGetName(1), u"walk");
  EXPECT_EQ(PathGet(1)->i_length, 20);  // closed: there and back

  CStream bad;
  bad.WriteInteger(800);
  bad.WriteInteger(1);
  bad.WriteStreamC(Entry(true, "old", 520));
  bad.s_pos = 0;
  // One entry whose version is not 530 makes the whole load fail, as does a count of 3 with no
  // entries behind it.
  EXPECT_FALSE(PathLoadAll(bad));

  CStream cut;
  cut.WriteInteger(800);
  cut.WriteInteger(3);
  cut.s_pos = 0;
  EXPECT_FALSE(PathLoadAll(cut));
}

TEST_F(PathTable, AdoptsTheGamesPaths) {
  CGameData game;
  CPath& p = game.g_paths.Add(u"loop");
  p.i_points = {{0, 0, 100}, {3, 4, 100}};
  game.g_paths.AddEmpty();
  // Adoption keeps the game's indices. The closed 3-4-5 leg gives 5 out and 5 back, the empty
  // entry stays missing, and the game is left with no paths.
  PathAdoptAll(game);
  EXPECT_EQ(PathCount(), 2);
  EXPECT_EQ(PathFind(u"loop"), 0);
  EXPECT_EQ(PathGet(0)->i_length, 10);
  EXPECT_FALSE(PathExists(1));
  EXPECT_EQ(game.g_paths.Count(), 0);
}

}  // namespace
