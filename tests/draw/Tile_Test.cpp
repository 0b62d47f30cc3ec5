// The tile functions over the tiles of the current room.
#include "Draw_Fixture.h"

#include <memory>

#include "graphics/Background_Main.h"
#include "world/Room_Main.h"

namespace {

// Each test gets a fresh CLiveRoom as the running room, only backgrounds 0 and 1, and a last tile
// id of 1000, so the first tile_add returns 1001.
class TileTest : public ScriptChannelTest {
 protected:
  // RunState().room holds a raw pointer to this room, so TearDown clears that pointer before the
  // room is destroyed.
  std::unique_ptr<CLiveRoom> room = std::make_unique<CLiveRoom>();

  void SetUp() override {
    ScriptChannelTest::SetUp();
    Backgrounds().Clear();
    Backgrounds().Add();
    Backgrounds().Add();
    LastTileId() = 1000;
    RunState().room = room.get();
  }
  void TearDown() override {
    RunState().room = nullptr;
    Backgrounds().Clear();
  }

  // A stored tile as the game data gives it.
  void Stored(int id, double x, double y, int w, int h, double depth) {
    // Appends straight to the tile list without going through tile_add, so LastTileId is not
    // changed; background 0 always exists after SetUp.
    RTile t;
    t.id = id;
    t.index = 0;
    t.x = x;
    t.y = y;
    t.w = w;
    t.h = h;
    t.depth = depth;
    room->r_room.r_tile.push_back(t);
  }
  // Ids come in list order, so comparisons check both which tiles remain and their order.
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const RTile& t : room->r_room.r_tile) ids.push_back(t.id);
    return ids;
  }
};

TEST_F(TileTest, AddedTilesGetNewIdsAndReadBack) {
  Stored(5, 0, 0, 8, 8, 0);
  // Arguments are background, left, top, width, height, x, y, depth: left 2.5 reads back as 2, top
  // 3.5 as 4 and width 16.4 as 16, so region values round halves to the even integer, while x, y
  // and depth keep their fractions.
  double id = CallReal("tile_add", {RValue(1.0), RValue(2.5), RValue(3.5), RValue(16.4), RValue(8.0), RValue(10.25),
                                    RValue(20.5), RValue(-7.5)});
  EXPECT_EQ(id, 1001);  // the last id + 1, not the place in the list (1)
  EXPECT_EQ(LastTileId(), 1001);
  struct Case {
    const char* getter;
    double value;
  };
  // Besides the values passed, a new tile reads back visible 1, both scales 1, blend 16777215 and
  // alpha 1.
  const Case cases[] = {
      {"tile_get_x", 10.25},   {"tile_get_y", 20.5},     {"tile_get_left", 2},  {"tile_get_top", 4},
      {"tile_get_width", 16},  {"tile_get_height", 8},   {"tile_get_depth", -7.5}, {"tile_get_visible", 1},
      {"tile_get_xscale", 1},  {"tile_get_yscale", 1},   {"tile_get_blend", 16777215}, {"tile_get_alpha", 1},
      {"tile_get_background", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CallReal(c.getter, {RValue(id)}), c.value) << c.getter;
  // 1000.6 rounds to 1001, the tile just added.
  EXPECT_EQ(CallReal("tile_get_x", {RValue(1000.6)}), 10.25);  // ids are rounded
  EXPECT_EQ(CallReal("tile_add", {RValue(0.0), RValue(0.0), RValue(0.0), RValue(1.0), RValue(1.0), RValue(0.0),
                                  RValue(0.0), RValue(0.0)}),
            1002);
  EXPECT_EQ(Ids(), (std::vector<int>{5, 1001, 1002}));
  EXPECT_TRUE(TakeShown().empty());

  // Background 2 does not exist, so the add returns -1, shows one message, appends nothing and
  // leaves LastTileId at 1002: a refused add uses up no id.
  EXPECT_EQ(CallReal("tile_add", {RValue(2.0), RValue(0.0), RValue(0.0), RValue(1.0), RValue(1.0), RValue(0.0),
                                  RValue(0.0), RValue(0.0)}),
            -1);
  EXPECT_EQ(TakeShown(), std::vector<std::u16string>{u"Background does not exist."});
  EXPECT_EQ(Ids().size(), 3u);
  EXPECT_EQ(LastTileId(), 1002);
}

// Tiles 5 and 6 start identical; every setter targets 6, and tile 5 is checked afterwards.
TEST_F(TileTest, SettersChangeOneTile) {
  Stored(5, 0, 0, 8, 8, 0);
  Stored(6, 0, 0, 8, 8, 0);
  struct Case {
    const char* setter;
    std::vector<RValue> args;  // after the id
    const char* getter;
    double value;
  };
  // Read back: visible 0.4 gives 0 and 0.5 gives 1, background 1.4 gives 1, region 0.5, 1.5, 2.5,
  // 3.6 gives 0, 2, 2, 4, and blend 255.5 gives 256; position, depth, scales and alpha keep their
  // fractions and signs.
  const Case cases[] = {
      {"tile_set_position", {RValue(1.5), RValue(-2.25)}, "tile_get_x", 1.5},
      {"tile_set_position", {RValue(1.5), RValue(-2.25)}, "tile_get_y", -2.25},
      {"tile_set_visible", {RValue(0.4)}, "tile_get_visible", 0},
      {"tile_set_visible", {RValue(0.5)}, "tile_get_visible", 1},
      {"tile_set_background", {RValue(1.4)}, "tile_get_background", 1},
      {"tile_set_region", {RValue(0.5), RValue(1.5), RValue(2.5), RValue(3.6)}, "tile_get_left", 0},
      {"tile_set_region", {RValue(0.5), RValue(1.5), RValue(2.5), RValue(3.6)}, "tile_get_top", 2},
      {"tile_set_region", {RValue(0.5), RValue(1.5), RValue(2.5), RValue(3.6)}, "tile_get_width", 2},
      {"tile_set_region", {RValue(0.5), RValue(1.5), RValue(2.5), RValue(3.6)}, "tile_get_height", 4},
      {"tile_set_depth", {RValue(-0.75)}, "tile_get_depth", -0.75},
      {"tile_set_scale", {RValue(2.5), RValue(-1.0)}, "tile_get_xscale", 2.5},
      {"tile_set_scale", {RValue(2.5), RValue(-1.0)}, "tile_get_yscale", -1},
      {"tile_set_blend", {RValue(255.5)}, "tile_get_blend", 256},
      {"tile_set_alpha", {RValue(0.3)}, "tile_get_alpha", 0.3},
  };
  for (const Case& c : cases) {
    // Each setter is called through its FunctionTable entry with null self and other: slot 0 holds
    // id 6, the case's values follow, and the count is those values plus one.
    int setter = FunctionFindBuiltin(U16(c.setter));
    ASSERT_GE(setter, 0) << c.setter;
    RValue slots[MAX_ARGUMENTS];
    slots[0] = RValue(6.0);
    for (size_t i = 0; i < c.args.size(); ++i) slots[i + 1] = c.args[i];
    RValue result;
    FunctionTable()[setter].f_routine(nullptr, nullptr, static_cast<int>(c.args.size()) + 1, slots, result);
    EXPECT_EQ(CallReal(c.getter, {RValue(6.0)}), c.value) << c.setter << " " << c.getter;
  }
  EXPECT_TRUE(TakeShown().empty());
  // r_tile[0] is still tile 5, its stored values untouched by the setters.
  const RTile& untouched = room->r_room.r_tile[0];
  EXPECT_EQ(untouched.x, 0);
  EXPECT_EQ(untouched.w, 8);
  EXPECT_EQ(untouched.depth, 0);
  EXPECT_EQ(untouched.index, 0);

  // Background 7 does not exist: one message is shown, and tile 6 keeps background 1 from the
  // earlier case.
  CallReal("tile_set_background", {RValue(6.0), RValue(7.0)});
  EXPECT_EQ(TakeShown(), std::vector<std::u16string>{u"Background does not exist."});
  EXPECT_EQ(CallReal("tile_get_background", {RValue(6.0)}), 1);
}

// Tile 6 does not exist: each getter returns 0, tile_get_background returns -1, and each call
// shows "Tile does not exist." exactly once.
TEST_F(TileTest, AMissingTileIsReportedAndGivesDefaults) {
  Stored(5, 0, 0, 8, 8, 0);
  const char* getters[] = {"tile_get_x", "tile_get_y", "tile_get_left", "tile_get_top", "tile_get_width",
                           "tile_get_height", "tile_get_depth", "tile_get_visible", "tile_get_xscale",
                           "tile_get_yscale", "tile_get_blend", "tile_get_alpha"};
  const std::vector<std::u16string> once{u"Tile does not exist."};
  for (const char* g : getters) {
    EXPECT_EQ(CallReal(g, {RValue(6.0)}), 0) << g;
    EXPECT_EQ(TakeShown(), once) << g;
  }
  EXPECT_EQ(CallReal("tile_get_background", {RValue(6.0)}), -1);
  EXPECT_EQ(TakeShown(), once);
  CallReal("tile_set_alpha", {RValue(6.0), RValue(0.5)});
  EXPECT_EQ(TakeShown(), once);
  // The tile is looked for before the background.
  CallReal("tile_set_background", {RValue(6.0), RValue(9.0)});
  EXPECT_EQ(TakeShown(), once);
  CallReal("tile_delete", {RValue(6.0)});
  EXPECT_EQ(TakeShown(), once);
  EXPECT_EQ(Ids(), std::vector<int>{5});

  // Asking whether it is there, or looking up places, is silent.
  EXPECT_EQ(CallReal("tile_exists", {RValue(6.0)}), 0);
  EXPECT_EQ(CallReal("tile_exists", {RValue(5.0)}), 1);
  // tile_find takes x, y and a foreground flag, tile_layer_find takes depth, x and y; (50, 50)
  // lies outside the 8 by 8 tile 5.
  EXPECT_EQ(CallReal("tile_find", {RValue(50.0), RValue(50.0), RValue(0.0)}), -1);
  EXPECT_EQ(CallReal("tile_layer_find", {RValue(0.0), RValue(50.0), RValue(50.0)}), -1);
  EXPECT_TRUE(TakeShown().empty());

  // Outside a room no tile exists.
  RunState().room = nullptr;
  // With no room, tile_exists returns 0 without a message while the getter still shows the tile
  // message, and tile_add returns -1.
  EXPECT_EQ(CallReal("tile_exists", {RValue(5.0)}), 0);
  EXPECT_EQ(CallReal("tile_get_background", {RValue(5.0)}), -1);
  EXPECT_EQ(TakeShown(), once);
  EXPECT_EQ(CallReal("tile_add", {RValue(0.0), RValue(0.0), RValue(0.0), RValue(1.0), RValue(1.0), RValue(0.0),
                                  RValue(0.0), RValue(0.0)}),
            -1);
}

TEST_F(TileTest, DeletingByIdKeepsTheOthersInOrder) {
  Stored(5, 0, 0, 8, 8, 0);
  Stored(6, 0, 0, 8, 8, 0);
  Stored(7, 0, 0, 8, 8, 0);
  // Tile 7 is looked up while it is third; deleting 6 moves it to second, and tile_exists(7) must
  // still find it there.
  EXPECT_EQ(CallReal("tile_get_x", {RValue(7.0)}), 0);  // leaves 7 as the one found last
  CallReal("tile_delete", {RValue(6.0)});
  EXPECT_EQ(Ids(), (std::vector<int>{5, 7}));
  EXPECT_EQ(CallReal("tile_exists", {RValue(6.0)}), 0);
  EXPECT_EQ(CallReal("tile_exists", {RValue(7.0)}), 1);
  CallReal("tile_delete", {RValue(7.0)});
  EXPECT_EQ(Ids(), std::vector<int>{5});
  EXPECT_TRUE(TakeShown().empty());
}

// Tile 5 spans x and y from 10.3 to 18.3 and tile 6 from 0 to 20, both at depth 10; tile 7 spans 0
// to 20 at depth -1.
TEST_F(TileTest, FindingByPlaceRoundsOnlyForTheForegroundLookup) {
  Stored(5, 10.3, 10.3, 8, 8, 10);   // background, its left edge between 10 and 10.4
  Stored(6, 0, 0, 20, 20, 10);       // background, covers (10, 10) too
  Stored(7, 0, 0, 20, 20, -1);       // foreground
  // (10.4, 10.4) is looked for at (10, 10): not in tile 5, so the next one.
  EXPECT_EQ(CallReal("tile_find", {RValue(10.4), RValue(10.4), RValue(0.0)}), 6);
  // (10.6, 10.6) rounds to (11, 11), inside both 5 and 6; tile 5, earlier in the list, is
  // returned.
  EXPECT_EQ(CallReal("tile_find", {RValue(10.6), RValue(10.6), RValue(0.0)}), 5);
  // A foreground flag of 0.5 counts as set and picks tile 7 at depth -1.
  EXPECT_EQ(CallReal("tile_find", {RValue(10.4), RValue(10.4), RValue(0.5)}), 7);
  // The layer lookup takes the point as it is.
  EXPECT_EQ(CallReal("tile_layer_find", {RValue(10.0), RValue(10.4), RValue(10.4)}), 5);
  EXPECT_EQ(CallReal("tile_layer_find", {RValue(10.0), RValue(10.2), RValue(10.4)}), 6);
  EXPECT_EQ(CallReal("tile_layer_find", {RValue(-1.0), RValue(19.9), RValue(0.0)}), 7);
  // Tile 7 spans x 0 to 20 with its right edge excluded here, so 19.9 hits and 20.0 misses.
  EXPECT_EQ(CallReal("tile_layer_find", {RValue(-1.0), RValue(20.0), RValue(0.0)}), -1);  // right edge

  // Deleting at a place includes the right and bottom edges.
  CallReal("tile_delete_at", {RValue(19.6), RValue(5.0), RValue(0.0)});  // (20, 5)
  EXPECT_EQ(Ids(), (std::vector<int>{5, 7}));
  CallReal("tile_delete_at", {RValue(20.0), RValue(20.0), RValue(1.0)});
  EXPECT_EQ(Ids(), std::vector<int>{5});
  EXPECT_TRUE(TakeShown().empty());
}

TEST_F(TileTest, LayersByDepth) {
  Stored(5, 0, 0, 8, 8, 100);
  // Tile 6 at depth 100.5 is not matched by layer 100, so layer depths are compared as given
  // rather than rounded.
  Stored(6, 20, 0, 8, 8, 100.5);
  Stored(7, 40, 0, 8, 8, 100);
  Call("tile_layer_hide", {RValue(100.0)});
  EXPECT_EQ(CallReal("tile_get_visible", {RValue(5.0)}), 0);
  EXPECT_EQ(CallReal("tile_get_visible", {RValue(6.0)}), 1);
  EXPECT_EQ(CallReal("tile_get_visible", {RValue(7.0)}), 0);
  Call("tile_layer_show", {RValue(100.0)});
  EXPECT_EQ(CallReal("tile_get_visible", {RValue(7.0)}), 1);
  // Shifting layer 100 by (2.5, -1) moves tiles 5 and 7 only: 7's x goes from 40 to 42.5 and 5's y
  // from 0 to -1.
  Call("tile_layer_shift", {RValue(100.0), RValue(2.5), RValue(-1.0)});
  EXPECT_EQ(CallReal("tile_get_x", {RValue(7.0)}), 42.5);
  EXPECT_EQ(CallReal("tile_get_y", {RValue(5.0)}), -1);
  EXPECT_EQ(CallReal("tile_get_x", {RValue(6.0)}), 20);
  // Moves tile 6 from layer 100.5 into layer 100, so the deletes below see it at depth 100.
  Call("tile_layer_depth", {RValue(100.5), RValue(100.0)});
  EXPECT_EQ(CallReal("tile_get_depth", {RValue(6.0)}), 100);
  // Tile 6 spans x 20 to 28; tiles 5 and 7 span 0 to 8 and 42.5 to 50.5.
  Call("tile_layer_delete_at", {RValue(100.0), RValue(22.5), RValue(0.0)});  // only tile 6 lies there
  EXPECT_EQ(Ids(), (std::vector<int>{5, 7}));
  Call("tile_layer_delete", {RValue(99.0)});
  EXPECT_EQ(Ids().size(), 2u);
  Call("tile_layer_delete", {RValue(100.0)});
  EXPECT_TRUE(Ids().empty());
  EXPECT_TRUE(TakeShown().empty());
}

}  // namespace
