/*
 * Keeps the watch list and evaluates its expressions. Each expression is compiled and run on a
 * throwaway instance, and its value is stored as text for the grid. A grid row is one more than
 * its list index, so row r reads w_rows[r - 1].
 */
#include "debug/Debug_Watch.h"

#include <fstream>
#include <iterator>

#include "data/Data_Text.h"
#include "debug/Debug_Text.h"
#include "platform/Platform_Path.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "world/Instance_Class.h"

std::u16string DebugEvaluate(const std::u16string& expression) {
  CCode code;
  code.Create(expression, true);
  // A compile failure also clears the error flag, so a bad watch leaves no error flag set.
  if (!code.Compile()) {
    ErrorClearFlag();
    return u"COMPILE ERROR";
  }
  CInstance temp;
  temp.Create(0, 0, 0, 0);
  RValue value;
  ExecuteCodeValue(&temp, &temp, &code, value);
  // A failing watch is shown as such; it is not the game's error.
  ErrorClearFlag();
  return FormatDebugValue(value);
}

bool CDebugWatches::Add(const std::u16string& expression) {
  if (expression.empty()) return false;
  w_rows.push_back(RWatch{expression, u""});
  return true;
}

void CDebugWatches::Change(int row, const std::u16string& expression) {
  if (IsAddRow(row)) {
    Add(expression);
    return;
  }
  w_rows[row - 1].w_expression = expression;
}

void CDebugWatches::Delete(int row) {
  if (IsAddRow(row)) return;
  w_rows.erase(w_rows.begin() + (row - 1));
  // Keeps the selection on a grid row. With three watches and row 4 (the add row) selected,
  // deleting one leaves RowCount 4, so the selection drops to row 3, which is the new add row.
  if (w_selected >= RowCount()) w_selected = RowCount() - 1;
}

void CDebugWatches::Clear() {
  w_rows.clear();
  w_selected = 1;
}

bool CDebugWatches::Load(const std::u16string& path) {
  std::ifstream in(PathFromGame(path), std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::u16string text = TextFromFileBytes(bytes);
  // Lines end with CR LF, LF or CR.
  std::u16string line;
  auto flush = [&] {
    // Lines are pushed directly, not through Add, so a blank line in the middle becomes an empty
    // watch; existing rows are kept and the new ones are appended.
    w_rows.push_back(RWatch{line, u""});
    line.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      flush();
      // A CR followed by LF counts as one break, so "a\r\n" gives one watch and "\n\n" gives two
      // empty ones.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) flush();
  return true;
}

bool CDebugWatches::Save(const std::u16string& path) const {
  std::ofstream out(PathFromGame(path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const RWatch& w : w_rows) out << TextToFileBytes(w.w_expression) << "\r\n";
  // Reports failure if any of the writes failed.
  return static_cast<bool>(out);
}

void CDebugWatches::Refresh() {
  for (RWatch& w : w_rows) w.w_value = DebugEvaluate(w.w_expression);
}
