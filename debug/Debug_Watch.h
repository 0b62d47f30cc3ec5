#pragma once
// The watch grid: a header row, one row per watched expression, and an empty
// last row for adding one. Rows are numbered as the grid shows them: row 0 is
// the header, rows 1 .. RowCount() - 2 hold the watches.
#include <string>
#include <vector>

struct RWatch {
  std::u16string w_expression;
  std::u16string w_value;
};

class CDebugWatches {
 public:
  int RowCount() const { return static_cast<int>(w_rows.size()) + 2; }
  int Count() const { return static_cast<int>(w_rows.size()); }
  const RWatch& Watch(int i) const { return w_rows[i]; }
  // Whether `row` is the empty row at the end (or outside the watch rows).
  bool IsAddRow(int row) const { return row < 1 || row > Count(); }

  // A non-empty expression becomes a new watch; false when empty.
  bool Add(const std::u16string& expression);
  // The row's expression becomes `expression` (also an empty one).
  void Change(int row, const std::u16string& expression);
  // The rows below move up one; nothing for the add row.
  void Delete(int row);
  void Clear();
  // Every line of the file becomes a watch (appended); false when it cannot be read.
  bool Load(const std::u16string& path);
  bool Save(const std::u16string& path) const;

  // Compiles and runs every expression anew with a temporary instance.
  void Refresh();

  int w_selected = 1;  // the selected grid row

 private:
  std::vector<RWatch> w_rows;
};

// The value text of one expression: its value, "ERROR" when running fails,
// "COMPILE ERROR" when it does not compile.
std::u16string DebugEvaluate(const std::u16string& expression);
