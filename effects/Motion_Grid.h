#pragma once
// Grids of cells for route finding: cells are free or forbidden, and a
// breadth-first search finds a shortest route of cells between two points.
#include <memory>
#include <vector>

class CPath;

class CGrid {
 public:
  int i_left = 0, i_top = 0;
  int i_cellw = 1, i_cellh = 1;
  int i_hcells = 0, i_vcells = 0;
  // Cell (i, j) at j + i * i_vcells: 0 free, -1 forbidden; positive values
  // are search distances and exist only during FindPath.
  std::vector<int> i_cells;

  static constexpr int kForbidden = -1;
  // Larger grids are made without cells: a game asking for more has made a mistake.
  static constexpr long long kMaxCells = 1 << 24;

  void Create(int left, int top, int hcells, int vcells, int cellw, int cellh);
  void Destroy() { *this = CGrid(); }
  void ClearAll();
  void ClearCell(int i, int j) { SetCell(i, j, 0); }
  void AddCell(int i, int j) { SetCell(i, j, kForbidden); }
  void ClearRectangle(int x1, int y1, int x2, int y2) { FillRectangle(x1, y1, x2, y2, 0); }
  void AddRectangle(int x1, int y1, int x2, int y2) { FillRectangle(x1, y1, x2, y2, kForbidden); }
  // Forbids the cells covering a room rectangle (inclusive pixel bounds);
  // with a test, only the cells whose own rectangle passes it.
  template <class F>
  void AddCovered(int left, int top, int right, int bottom, F cell_collides);
  bool FindPath(CPath* path, int xs, int ys, int xg, int yg, bool allowdiag);
  void Draw() const;

  bool Inside(int i, int j) const { return i >= 0 && i < i_hcells && j >= 0 && j < i_vcells; }
  int Cell(int i, int j) const { return i_cells[Position(i, j)]; }
  // Column and row of room coordinates, clamped to the grid.
  int Column(int x) const;
  int Row(int y) const;

 private:
  size_t Position(int i, int j) const { return static_cast<size_t>(j) + static_cast<size_t>(i) * i_vcells; }
  void SetCell(int i, int j, int value);
  void FillRectangle(int x1, int y1, int x2, int y2, int value);
  bool Contains(int x, int y) const;
  bool Search(int si, int sj, int gi, int gj, bool allowdiag);
  void Trace(CPath* path, int si, int sj, int gi, int gj, int xs, int ys, int xg, int yg, bool allowdiag);
  void ResetSearch();
};

template <class F>
void CGrid::AddCovered(int left, int top, int right, int bottom, F cell_collides) {
  if (i_cells.empty()) return;
  for (int i = Column(left); i <= Column(right); ++i)
    for (int j = Row(top); j <= Row(bottom); ++j) {
      if (Cell(i, j) == kForbidden) continue;
      long long x1 = static_cast<long long>(i) * i_cellw + i_left, y1 = static_cast<long long>(j) * i_cellh + i_top;
      if (cell_collides(x1, y1, x1 + i_cellw - 1, y1 + i_cellh - 1)) SetCell(i, j, kForbidden);
    }
}

// The table of grids; a destroyed grid's slot is taken by the next one made.
int GridCreate(int left, int top, int hcells, int vcells, int cellw, int cellh);
bool GridDestroy(int index);
CGrid* GridGet(int index);
int GridCount();
void GridClearAll();
