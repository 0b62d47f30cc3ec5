#pragma once
// Variables of instances, of the game (globals) and of running code (locals),
// and the tables that map variable names to indices.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "script/Code_Value.h"

class CInstance;
class CStream;

constexpr int32_t VAR_USER_FIRST = 100000;   // first index of a user variable name
constexpr int32_t VAR_BUILTIN_LAST = 9999;   // indices up to here go to built-in handlers
constexpr int32_t ARRAY_ROW = 32000;         // combined array index = row * 32000 + column
constexpr int32_t BUILTIN_VAR_MAX = 500;

struct RVariable {
  int32_t ind = 0;
  RValue simplevalue;
  std::vector<std::vector<RValue>> value;

  // Element `arrind` (0 is the simple value), or null when it lies beyond the rows and columns.
  const RValue* Element(int32_t arrind) const {
    if (arrind == 0) return &simplevalue;
    uint32_t row = static_cast<uint32_t>(arrind) / ARRAY_ROW, col = static_cast<uint32_t>(arrind) % ARRAY_ROW;
    if (arrind < 0 || row >= value.size() || col >= value[row].size()) return nullptr;
    return &value[row][col];
  }
  // Element `col` of the first row (0 <= col < ARRAY_ROW): a one-dimensional
  // index needs no split into row and column.
  const RValue* Element1(int32_t col) const {
    if (col == 0) return &simplevalue;
    if (value.empty() || static_cast<size_t>(col) >= value[0].size()) return nullptr;
    return &value[0][col];
  }
  RValue& Element1ForWrite(int32_t col) {
    if (col == 0) return simplevalue;
    if (!value.empty() && static_cast<size_t>(col) < value[0].size()) return value[0][col];
    return ElementGrow(col);
  }
  // Element [row, col] (both within 0 .. ARRAY_ROW - 1) without combining and splitting the index.
  const RValue* Element2(int32_t row, int32_t col) const {
    if ((row | col) == 0) return &simplevalue;
    if (static_cast<size_t>(row) >= value.size() || static_cast<size_t>(col) >= value[row].size()) return nullptr;
    return &value[row][col];
  }
  RValue& Element2ForWrite(int32_t row, int32_t col) {
    if ((row | col) == 0) return simplevalue;
    if (static_cast<size_t>(row) < value.size() && static_cast<size_t>(col) < value[row].size()) return value[row][col];
    return ElementGrow(row * ARRAY_ROW + col);
  }
  // Element `arrind` for writing; rows and columns grow up to it as needed.
  RValue& ElementForWrite(int32_t arrind) {
    if (arrind == 0) return simplevalue;
    uint32_t row = static_cast<uint32_t>(arrind) / ARRAY_ROW, col = static_cast<uint32_t>(arrind) % ARRAY_ROW;
    if (row < value.size() && col < value[row].size()) return value[row][col];
    return ElementGrow(arrind);
  }

 private:
  RValue& ElementGrow(int32_t arrind);
};

class CVariableList;

// Where a lookup of one index found its variable last time. The answer holds
// while the list has the version it had then: every list state in which
// variables may have moved (a list made, a variable added, the list cleared,
// replaced or loaded) takes a version number that no list has had before, so
// a list made later at the same address cannot match either.
//
// Across lists, where the variable stood last time is a hint: instances of
// one object make their variables in the same order, so code that runs for
// each of them in turn finds the variable at that position again.
struct RVarCache {
  const CVariableList* c_list = nullptr;
  uint64_t c_version = 0;
  RVariable* c_var = nullptr;
  uint32_t c_pos = 0;
};

class CVariableList {
 public:
  CVariableList() = default;
  CVariableList(const CVariableList& o) { Assign(o); }
  CVariableList& operator=(const CVariableList& o) {
    if (this != &o) Assign(o);
    return *this;
  }

  void Clear();
  void Assign(const CVariableList& source);
  void SetVar(int32_t ind, int32_t arrind, const RValue& value);
  bool GetVar(int32_t ind, int32_t arrind, RValue& value) const;
  void Init(int32_t ind);
  void SaveToStream(CStream& stream) const;
  void LoadFromStream(CStream& stream);

  int32_t Count() const { return static_cast<int32_t>(v_vars.size()); }
  const RVariable& At(int32_t i) const { return v_vars[i]; }
  // The variable with that index, or null. Same result as a search from the end.
  RVariable* Find(int32_t ind) {
    if (v_index.empty()) {
      for (size_t i = v_vars.size(); i-- > 0;)
        if (v_vars[i].ind == ind) return &v_vars[i];
      return nullptr;
    }
    return FindHashed(ind);
  }
  const RVariable* Find(int32_t ind) const { return const_cast<CVariableList*>(this)->Find(ind); }
  RVariable& FindOrAdd(int32_t ind);
  // Find for callers that look up the same index again and again: the cache
  // answers with a compare and a load while the list keeps its version.
  RVariable* FindCached(int32_t ind, RVarCache& c) {
    if (c.c_list == this && c.c_version == v_version) [[likely]] return c.c_var;
    if (RVariable* v = AtHint(ind, c)) return v;
    return FindRemember(ind, c);
  }
  RVariable& FindOrAddCached(int32_t ind, RVarCache& c) {
    if (c.c_list == this && c.c_version == v_version) return *c.c_var;
    if (RVariable* v = AtHint(ind, c)) return *v;
    RVariable& v = FindOrAdd(ind);
    c = {this, v_version, &v, static_cast<uint32_t>(&v - v_vars.data())};
    return v;
  }

 private:
  // Find, remembered in the cache when found: the miss of FindCached, kept out of line.
  [[gnu::noinline]] RVariable* FindRemember(int32_t ind, RVarCache& c) {
    RVariable* v = Find(ind);
    if (v) c = {this, v_version, v, static_cast<uint32_t>(v - v_vars.data())};
    return v;
  }
  // The variable at the position the cache remembers, when it has that index.
  // Not kept in the cache: the next list asked is most often another one. A
  // list where an index repeats (only a damaged save makes one) must find the last.
  RVariable* AtHint(int32_t ind, const RVarCache& c) {
    RVariable* v = v_vars.data() + c.c_pos;
    return c.c_pos < v_vars.size() && v->ind == ind && !v_repeats ? v : nullptr;
  }
  RVariable* FindHashed(int32_t ind);
  void IndexInsert(int32_t ind, int32_t pos);
  void IndexRebuild();

  static uint64_t NewVersion() {
    static std::atomic<uint64_t> versions{0};
    return versions.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  uint64_t v_version = NewVersion();
  std::vector<RVariable> v_vars;
  // Open-addressed table of positions + 1, used once the list outgrows a short scan.
  std::vector<int32_t> v_index;
  bool v_repeats = false;  // some index stands twice (a loaded list)
};

// ---- globals ----
CVariableList& GlobalVars();
void GlobalVarsReset();
bool GlobalVarGet(int32_t ind, int32_t arrind, RValue& value);
void GlobalVarSet(int32_t ind, int32_t arrind, const RValue& value);
void GlobalVarDeclare(int32_t ind);
// One mark per user variable index (index - 100000), set by `globalvar`.
inline std::vector<uint8_t> g_globalvar_marks = std::vector<uint8_t>(10000, 0);
// False while no mark can be set (from a reset until a declaration or a load
// of marks), so that plain variable access costs one test in code without `globalvar`.
inline bool g_globalvar_any = false;
inline bool GlobalVarIsDeclared(int32_t ind) {
  if (!g_globalvar_any) return false;
  uint32_t pos = static_cast<uint32_t>(ind - VAR_USER_FIRST);
  return ind >= VAR_USER_FIRST && pos < g_globalvar_marks.size() && g_globalvar_marks[pos];
}
int32_t GlobalVarMarkCount();
// Puts back the marks of a loaded game (one per user variable index).
void GlobalVarMarksReplace(std::vector<uint8_t> marks);
void GlobalVarsSaveToStream(CStream& stream);
void GlobalVarsLoadFromStream(CStream& stream);

// ---- names ----
using TVarGetter = bool (*)(CInstance* instance, int32_t arrind, RValue& value);
using TVarSetter = bool (*)(CInstance* instance, int32_t arrind, const RValue& value);
// The same handlers for a variable that is a plain real of an instance: no
// value record to fill, and never given a null instance.
using TVarRealGetter = double (*)(CInstance* instance);
using TVarRealSetter = void (*)(CInstance* instance, double value);

struct RBuiltinVar {
  std::u16string b_name;
  TVarGetter b_get = nullptr;
  TVarSetter b_set = nullptr;
  bool b_writable = false;
  // Reading has no effect beyond giving the value (no message, no outside
  // hook), so it may be tried and then read again the general way.
  bool b_plain = false;
  // Set only together with plain handlers that read and store a real.
  TVarRealGetter b_real = nullptr;
  TVarRealSetter b_setreal = nullptr;
};

int32_t BuiltinVarRegister(const std::u16string& name, TVarGetter getter, TVarSetter setter, bool writable);
int32_t BuiltinVarFind(const std::u16string& name);
const std::u16string& BuiltinVarName(int32_t index);
// The registered built-ins, in index order (they never move once registered).
inline const RBuiltinVar* g_builtin_vars = nullptr;
inline int32_t g_builtin_var_count = 0;
inline const RBuiltinVar* BuiltinVarGet(int32_t index) {
  return static_cast<uint32_t>(index) < static_cast<uint32_t>(g_builtin_var_count) ? &g_builtin_vars[index] : nullptr;
}
// Replaces the handlers of a registered built-in (used by the subsystem that owns its state).
bool BuiltinVarBind(const std::u16string& name, TVarGetter getter, TVarSetter setter, bool plain = false,
                    TVarRealGetter real = nullptr, TVarRealSetter setreal = nullptr);

int32_t VarNameIndex(const std::u16string& name);
std::u16string VarNameString(int32_t index);

// Registers the built-in variables once, before any code is compiled.
void BuiltinVarsRegisterAll();
