// Grids: cells, route search with and without diagonals, the grid table.
#include <gtest/gtest.h>

#include <vector>

#include "effects/Motion_Grid.h"
#include "tests/script_functions/Call.h"
#include "world/Path_Main.h"

namespace {

using TPoints = std::vector<std::pair<double, double>>;

// Copies the way-point coordinates so a route can be compared as a plain list.
TPoints Points(const CPath& p) {
  TPoints out;
  for (const RWayPoint& w : p.i_points) out.emplace_back(w.x, w.y);
  return out;
}

// A 10 x 10 grid of 32-pixel cells at (0, 0).
CGrid Board() {
  CGrid g;
  g.Create(0, 0, 10, 10, 32, 32);
  return g;
}

// Any cell above 0 counts as left over from a search; free and forbidden cells both pass.
bool NoSearchValuesLeft(const CGrid& g) {
  for (int c : g.i_cells)
    if (c > 0) return false;
  return true;
}

// Cells are 32 pixels, so their centres lie at 16, 48 and 80; found routes pass through cell
// centres but begin and end at the exact start and goal, as the same-cell case shows.
TEST(GridSearch, RoutesOnHandMadeGrids) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> forbidden;
    int xs, ys, xg, yg;
    bool diag;
    TPoints route;  // empty: no route
  } cases[] = {
      {"straight down", {}, 16, 16, 16, 80, false, {{16, 16}, {16, 48}, {16, 80}}},
      {"same cell", {}, 5, 7, 20, 30, false, {{5, 7}, {20, 30}}},
      {"diagonal", {}, 16, 16, 80, 80, true, {{16, 16}, {48, 48}, {80, 80}}},
      {"without diagonal: left before down", {}, 16, 16, 80, 80, false,
       {{16, 16}, {16, 48}, {16, 80}, {48, 80}, {80, 80}}},
      {"never past a forbidden corner", {{1, 0}}, 16, 16, 48, 48, true, {{16, 16}, {16, 48}, {48, 48}}},
      {"around a wall", {{1, 0}, {1, 1}}, 16, 16, 80, 16, false,
       {{16, 16}, {16, 48}, {16, 80}, {48, 80}, {80, 80}, {80, 48}, {80, 16}}},
      {"walled in", {{1, 0}, {1, 1}, {0, 1}}, 16, 16, 80, 16, true, {}},
      {"goal forbidden", {{2, 0}}, 16, 16, 80, 16, true, {}},
      {"start outside", {}, -1, 16, 80, 16, true, {}},
      {"goal outside", {}, 16, 16, 320, 16, true, {}},
  };
  for (const Case& c : cases) {
    CGrid g = Board();
    for (auto [i, j] : c.forbidden) g.AddCell(i, j);
    CPath path;
    // A point placed beforehand shows that a found route replaces the path's points and a failed
    // search leaves them alone.
    path.AddPoint(1, 2, 3);
    bool found = g.FindPath(&path, c.xs, c.ys, c.xg, c.yg, c.diag);
    EXPECT_EQ(found, !c.route.empty()) << c.name;
    if (found) {
      EXPECT_EQ(Points(path), c.route) << c.name;
      EXPECT_FALSE(path.i_closed);
      EXPECT_EQ(path.i_kind, 0);
      for (const RWayPoint& w : path.i_points) EXPECT_EQ(w.speed, 100);
    } else {
      EXPECT_EQ(Points(path), (TPoints{{1, 2}})) << c.name << ": path left alone";
    }
    EXPECT_TRUE(NoSearchValuesLeft(g)) << c.name;
    // The same search again gives the same answer.
    CPath again;
    // A second search on the same grid checks that nothing left by the first one changes the
    // result.
    EXPECT_EQ(g.FindPath(&again, c.xs, c.ys, c.xg, c.yg, c.diag), found) << c.name;
    if (found) {
      EXPECT_EQ(Points(again), c.route) << c.name;
    }
  }
}

TEST(GridSearch, TracingBackNeverCutsACorner) {
  // Both (1,4) and (1,2) lie one step before the goal (0,3); taking the
  // diagonal from (1,4) first would pass the corner of the forbidden (0,4).
  CGrid g;
  g.Create(0, 0, 5, 5, 32, 32);
  for (auto [i, j] : {std::pair{0, 0}, {0, 4}, {2, 0}, {2, 3}, {4, 0}}) g.AddCell(i, j);
  CPath path;
  // Start (112, 112) is cell (3, 3) and goal (16, 112) is cell (0, 3).
  ASSERT_TRUE(g.FindPath(&path, 112, 112, 16, 112, true));
  EXPECT_EQ(Points(path), (TPoints{{112, 112}, {112, 80}, {80, 80}, {48, 80}, {16, 112}}));
}

TEST(GridCells, RangesTruncateAndClamp) {
  CGrid g = Board();
  g.AddRectangle(-10, 0, 5, 5);  // 10 pixels left of the grid: still column 0
  EXPECT_EQ(g.Cell(0, 0), CGrid::kForbidden);
  EXPECT_EQ(g.Cell(1, 0), 0);
  // x from 300 to 1000 is clamped to column 9 (300 / 32 truncates to 9), and y from 64 to 70 is
  // row 2.
  g.AddRectangle(1000, 70, 300, 64);  // corners in any order, clamped to the grid
  for (int i = 0; i < 10; ++i) EXPECT_EQ(g.Cell(i, 2), i >= 9 ? CGrid::kForbidden : 0) << i;
  // The predicate gets the cell's bounds with the left edge first; of columns 1 and 2 in row 3
  // only column 2 starts at x1 = 64, so only it is forbidden.
  g.AddCovered(40, 100, 70, 100, [](long long x1, long long, long long, long long) { return x1 == 64; });
  EXPECT_EQ(g.Cell(1, 3), 0);
  EXPECT_EQ(g.Cell(2, 3), CGrid::kForbidden);
  g.ClearRectangle(0, 0, 319, 319);
  EXPECT_TRUE(std::all_of(g.i_cells.begin(), g.i_cells.end(), [](int c) { return c == 0; }));
  g.AddCell(10, 0);  // outside: ignored
  g.AddCell(9, 9);
  EXPECT_EQ(g.Cell(9, 9), CGrid::kForbidden);
  g.ClearCell(9, 9);
  EXPECT_EQ(g.Cell(9, 9), 0);

  CGrid huge;
  // 2^20 × 2^20 cells is 2^40; the grid is expected to stay empty rather than be allocated.
  huge.Create(0, 0, 1 << 20, 1 << 20, 1, 1);
  EXPECT_TRUE(huge.i_cells.empty());
  CGrid zero;
  zero.Create(0, 0, 4, 4, 0, 0);  // no division by zero
  zero.AddRectangle(0, 0, 50, 50);
  EXPECT_EQ(zero.Cell(0, 0), CGrid::kForbidden);
}

TEST(GridFunctions, SlotsPathsAndMessages) {
  GridClearAll();
  PathClearAll();
  TakeMessages();
  EXPECT_EQ(Call("mp_grid_create", {0, 0, 10, 10, 32, 32}).val, 0);
  EXPECT_EQ(Call("mp_grid_create", {0, 0, 10, 10, 32, 32}).val, 1);
  Call("mp_grid_destroy", {0});
  EXPECT_EQ(GridGet(0), nullptr);
  EXPECT_EQ(Call("mp_grid_create", {0, 0, 10, 10, 32, 32}).val, 0);  // the free slot
  EXPECT_EQ(Call("mp_grid_create", {0, 0, 10, 10, 32, 32}).val, 2);

  double p = PathAdd();
  // Column 1, x 32 to 63, is forbidden from row 0 to row 9, walling the start off from the goal
  // until (1, 9) is cleared below.
  Call("mp_grid_add_rectangle", {0, 32, 0, 63, 319});
  EXPECT_EQ(Call("mp_grid_path", {0, p, 16, 16, 80, 16, 1}).val, 0);
  Call("mp_grid_clear_cell", {0, 1, 9});
  EXPECT_EQ(Call("mp_grid_path", {0, p, 16, 16, 80, 16, 1}).val, 1);
  EXPECT_EQ(PathGet(p)->i_points.back(), (RWayPoint{80, 16, 100}));
  Call("mp_grid_add_cell", {0, 1, 9});
  Call("mp_grid_clear_all", {0});
  // After mp_grid_clear_all the straight route along row 0 crosses three cells, giving three
  // points: start, middle cell and goal.
  EXPECT_EQ(Call("mp_grid_path", {0, p, 16.4, 16, 80, 16, 0}).val, 1);
  EXPECT_EQ(PathGet(p)->Count(), 3);
  EXPECT_TRUE(TakeMessages().empty());

  // Path 99 does not exist: the call returns 0 and gives exactly one message, while a missing grid
  // returns 0 without any.
  EXPECT_EQ(Call("mp_grid_path", {0, 99, 16, 16, 80, 16, 0}).val, 0);
  auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Trying to assign to a non-existing path."), std::string::npos);
  // A grid that does not exist: nothing happens, quietly.
  EXPECT_EQ(Call("mp_grid_path", {7, p, 16, 16, 80, 16, 0}).val, 0);
  Call("mp_grid_add_cell", {7, 0, 0});
  Call("mp_grid_draw", {7});
  Call("mp_grid_destroy", {7});
  EXPECT_TRUE(TakeMessages().empty());
}

}  // namespace
