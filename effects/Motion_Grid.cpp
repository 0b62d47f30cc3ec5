/*
 * Keeps a table of motion planning grids and finds paths through them. Each grid holds one int per
 * cell: 0 for free, kForbidden for blocked, and during a search a positive step count. FindPath
 * runs three steps in order. Search numbers cells outward from the start. Trace walks back from
 * the goal along falling numbers and writes waypoints into a CPath. ResetSearch then sets every
 * positive cell back to 0. A destroyed grid leaves an empty slot that the next GridCreate reuses.
 */
#include "effects/Motion_Grid.h"

#include <algorithm>
#include <deque>

#include "graphics/Graphics_Draw.h"
#include "world/Path_Class.h"

namespace {
constexpr int kColourForbidden = 255;  // red
constexpr int kColourFree = 32768;     // green

// di moves along columns (i) and dj along rows (j); up is negative j.
struct RStep {
  int di, dj;
};
constexpr RStep kLeft{-1, 0}, kRight{1, 0}, kUp{0, -1}, kDown{0, 1};
constexpr RStep kDownLeft{-1, 1}, kUpLeft{-1, -1}, kDownRight{1, 1}, kUpRight{1, -1};
constexpr RStep kOrthogonal[] = {kLeft, kRight, kUp, kDown};
// The search and the trace take the diagonals in different orders.
constexpr RStep kSearchDiagonal[] = {kDownLeft, kUpLeft, kDownRight, kUpRight};
constexpr RStep kTraceDiagonal[] = {kDownLeft, kDownRight, kUpLeft, kUpRight};

// Integer division truncating toward zero, with a zero divisor giving 0.
long long Div(long long a, long long b) { return b == 0 ? 0 : a / b; }

std::vector<std::unique_ptr<CGrid>>& Grids() {
  static std::vector<std::unique_ptr<CGrid>> grids;
  return grids;
}
}  // namespace

void CGrid::Create(int left, int top, int hcells, int vcells, int cellw, int cellh) {
  *this = CGrid();
  i_left = left;
  i_top = top;
  i_cellw = cellw;
  i_cellh = cellh;
  // Negative counts become 0. The product is taken in long long, so a large hcells times vcells
  // cannot overflow. A product above kMaxCells leaves an empty 0 by 0 grid.
  long long h = std::max(hcells, 0), v = std::max(vcells, 0);
  if (h * v > kMaxCells) h = v = 0;
  i_hcells = static_cast<int>(h);
  i_vcells = static_cast<int>(v);
  i_cells.assign(static_cast<size_t>(h * v), 0);
}

void CGrid::ClearAll() { std::fill(i_cells.begin(), i_cells.end(), 0); }

void CGrid::SetCell(int i, int j, int value) {
  if (Inside(i, j)) i_cells[Position(i, j)] = value;
}

int CGrid::Column(int x) const {
  // Truncates toward zero, then clamps. With left 0 and cellw 32, x 100 gives column 3. x -40
  // gives -1, which clamps to column 0. Any x past the right edge gives the last column.
  long long c = Div(static_cast<long long>(x) - i_left, i_cellw);
  return static_cast<int>(std::clamp<long long>(c, 0, std::max(i_hcells - 1, 0)));
}

int CGrid::Row(int y) const {
  long long r = Div(static_cast<long long>(y) - i_top, i_cellh);
  return static_cast<int>(std::clamp<long long>(r, 0, std::max(i_vcells - 1, 0)));
}

void CGrid::FillRectangle(int x1, int y1, int x2, int y2, int value) {
  if (i_cells.empty()) return;
  // The corners may come in either order. Points off the grid clamp to the edge cells, so a
  // rectangle wholly left of the grid still sets cells in column 0.
  int i1 = Column(std::min(x1, x2)), i2 = Column(std::max(x1, x2));
  int j1 = Row(std::min(y1, y2)), j2 = Row(std::max(y1, y2));
  for (int i = i1; i <= i2; ++i)
    for (int j = j1; j <= j2; ++j) SetCell(i, j, value);
}

bool CGrid::Contains(int x, int y) const {
  long long right = i_left + static_cast<long long>(i_hcells) * i_cellw;
  long long bottom = i_top + static_cast<long long>(i_vcells) * i_cellh;
  return x >= i_left && x < right && y >= i_top && y < bottom;
}

bool CGrid::FindPath(CPath* path, int xs, int ys, int xg, int yg, bool allowdiag) {
  if (!path || i_cells.empty() || !Contains(xs, ys) || !Contains(xg, yg)) return false;
  int si = Column(xs), sj = Row(ys), gi = Column(xg), gj = Row(yg);
  // A forbidden start or goal fails before any cell is marked.
  if (Cell(si, sj) == kForbidden || Cell(gi, gj) == kForbidden) return false;
  bool found = Search(si, sj, gi, gj, allowdiag);
  if (found) Trace(path, si, sj, gi, gj, xs, ys, xg, yg, allowdiag);
  ResetSearch();
  return found;
}

// Breadth-first from the start: each cell holds its distance + 1.
bool CGrid::Search(int si, int sj, int gi, int gj, bool allowdiag) {
  std::deque<std::pair<int, int>> queue;
  // The start gets 1, so 0 keeps meaning an unvisited free cell.
  i_cells[Position(si, sj)] = 1;
  queue.emplace_back(si, sj);
  auto free_now = [this](int i, int j) { return Inside(i, j) && Cell(i, j) == 0; };
  while (!queue.empty()) {
    // Plain variables, not a structured binding: the lambda below captures them.
    const int i = queue.front().first, j = queue.front().second;
    queue.pop_front();
    // The goal is tested when it leaves the queue, not when it is first reached.
    if (i == gi && j == gj) return true;
    const int next = Cell(i, j) + 1;
    // The diagonal rule looks at the cells as they were before this expansion.
    bool was_free[3][3];
    // The snapshot matters for diagonals. An orthogonal neighbour reached in this same expansion
    // is no longer 0, yet it still counts as free for the corner test.
    for (int di = -1; di <= 1; ++di)
      for (int dj = -1; dj <= 1; ++dj) was_free[di + 1][dj + 1] = free_now(i + di, j + dj);
    auto reach = [&](RStep s) {
      i_cells[Position(i + s.di, j + s.dj)] = next;
      queue.emplace_back(i + s.di, j + s.dj);
    };
    for (RStep s : kOrthogonal)
      if (was_free[s.di + 1][s.dj + 1]) reach(s);
    if (!allowdiag) continue;
    // A diagonal cell is taken only when it and both orthogonal cells beside the corner were free,
    // so a path never squeezes between two blocked cells.
    for (RStep s : kSearchDiagonal)
      if (was_free[s.di + 1][s.dj + 1] && was_free[s.di + 1][1] && was_free[1][s.dj + 1]) reach(s);
  }
  return false;
}

void CGrid::Trace(CPath* path, int si, int sj, int gi, int gj, int xs, int ys, int xg, int yg, bool allowdiag) {
  std::vector<RWayPoint> points{{double(xg), double(yg), 100}};
  auto has = [this](int i, int j, int value) { return Inside(i, j) && Cell(i, j) == value; };
  // By now step counts have replaced the zeros, so the corner test here only asks that a cell is
  // not forbidden.
  auto open = [this](int i, int j) { return Inside(i, j) && Cell(i, j) != kForbidden; };
  int i = gi, j = gj;
  while (i != si || j != sj) {
    const int want = Cell(i, j) - 1;
    const RStep* chosen = nullptr;
    for (const RStep& s : kOrthogonal)
      if (!chosen && has(i + s.di, j + s.dj, want)) chosen = &s;
    // A diagonal step back never cuts the corner of a forbidden cell, just
    // as the search never took one.
    if (allowdiag)
      for (const RStep& s : kTraceDiagonal)
        if (!chosen && has(i + s.di, j + s.dj, want) && open(i + s.di, j) && open(i, j + s.dj)) chosen = &s;
    if (!chosen) break;  // cannot happen after a successful search
    i += chosen->di;
    j += chosen->dj;
    // Cells between the start and the goal become their centres: left 0, cellw 32 and i 3 give 96
    // + 16 = 112. The start and goal keep the exact coordinates given.
    if (i != si || j != sj)
      points.push_back({double(static_cast<long long>(i) * i_cellw + i_left + i_cellw / 2),
                        double(static_cast<long long>(j) * i_cellh + i_top + i_cellh / 2), 100});
  }
  points.push_back({double(xs), double(ys), 100});
  // The points were gathered goal first, so reversing them makes the path run from start to goal.
  std::reverse(points.begin(), points.end());
  path->Clear();
  path->i_kind = 0;
  path->i_closed = false;
  path->i_points = std::move(points);
  path->PathRebuild();
}

void CGrid::ResetSearch() {
  for (int& c : i_cells)
    if (c > 0) c = 0;
}

void CGrid::Draw() const {
  for (int i = 0; i < i_hcells; ++i)
    for (int j = 0; j < i_vcells; ++j) {
      double x1 = static_cast<double>(i) * i_cellw + i_left, y1 = static_cast<double>(j) * i_cellh + i_top;
      int c = Cell(i, j) == kForbidden ? kColourForbidden : kColourFree;
      DrawRectangleColour(x1, y1, x1 + i_cellw, y1 + i_cellh, c, c, c, c, false);
    }
}

// ---- the table ----

int GridCreate(int left, int top, int hcells, int vcells, int cellw, int cellh) {
  auto& grids = Grids();
  size_t slot = 0;
  while (slot < grids.size() && grids[slot]) ++slot;
  if (slot == grids.size()) grids.emplace_back();
  grids[slot] = std::make_unique<CGrid>();
  grids[slot]->Create(left, top, hcells, vcells, cellw, cellh);
  return static_cast<int>(slot);
}

bool GridDestroy(int index) {
  if (!GridGet(index)) return false;
  // The slot stays in the vector, empty, so the other indices keep their grids.
  Grids()[index].reset();
  return true;
}

CGrid* GridGet(int index) {
  auto& grids = Grids();
  return index >= 0 && index < static_cast<int>(grids.size()) ? grids[index].get() : nullptr;
}

int GridCount() { return static_cast<int>(Grids().size()); }

// Destroys every grid; the next GridCreate starts again at index 0.
void GridClearAll() { Grids().clear(); }
