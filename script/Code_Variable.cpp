/*
 * Stores variables and maps names to indices. A CVariableList keeps its variables in insertion
 * order. While it holds at most eight, it finds one by scanning from the end; beyond that it uses
 * an open-addressed index of positions. Every change that may move variables takes a new version,
 * which makes RVarCache entries miss. Globals are one such list plus a vector of marks set by
 * declarations, and both save to and load from a stream behind a format tag that must match.
 */
#include "script/Code_Variable.h"

#include <algorithm>
#include <unordered_map>

#include "data/Data_Stream.h"
#include "script/Code_Error.h"
#include "script/Code_Settings.h"


// ---- RVariable ----

RValue& RVariable::ElementGrow(int32_t arrind) {
  // Example: arrind 64005 gives row 2, column 5, so rows grow to 3 and row 2 to 6 elements, the
  // new ones real 0; rows 0 and 1 may stay empty, and nothing shrinks.
  int32_t row = arrind / ARRAY_ROW, col = arrind % ARRAY_ROW;
  if (static_cast<int32_t>(value.size()) <= row) value.resize(row + 1);
  auto& r = value[row];
  if (static_cast<int32_t>(r.size()) <= col) r.resize(col + 1);
  return r[col];
}

// ---- CVariableList ----

namespace {
// Lists of up to this many variables keep no index and are searched by a scan.
constexpr size_t kScanLimit = 8;
inline uint32_t HashIndex(int32_t ind) { return static_cast<uint32_t>(ind) * 2654435761u; }
}  // namespace

void CVariableList::Clear() {
  v_version = NewVersion();
  v_vars.clear();
  v_index.clear();
  v_repeats = false;
}

void CVariableList::Assign(const CVariableList& source) {
  // The copied positions equal the source's, so the index copies unchanged; the new version still
  // turns away caches aimed at this list's old variables.
  v_version = NewVersion();
  v_vars = source.v_vars;
  v_index = source.v_index;
  v_repeats = source.v_repeats;
}

RVariable* CVariableList::FindHashed(int32_t ind) {
  // IndexRebuild and FindOrAdd keep the size a power of two at least twice the variable count.
  // Probing therefore always reaches a 0 bucket (slots hold position + 1), and the loop ends.
  uint32_t mask = static_cast<uint32_t>(v_index.size()) - 1;
  for (uint32_t h = HashIndex(ind) & mask;; h = (h + 1) & mask) {
    int32_t slot = v_index[h];
    if (slot == 0) return nullptr;
    if (v_vars[slot - 1].ind == ind) return &v_vars[slot - 1];
  }
}

void CVariableList::IndexInsert(int32_t ind, int32_t pos) {
  uint32_t mask = static_cast<uint32_t>(v_index.size()) - 1;
  uint32_t h = HashIndex(ind) & mask;
  while (v_index[h] != 0) h = (h + 1) & mask;
  v_index[h] = pos + 1;
}

void CVariableList::IndexRebuild() {
  size_t cap = 16;
  while (cap < v_vars.size() * 2) cap *= 2;
  v_index.assign(cap, 0);
  // Later variables first, so that a repeated index finds the last one, as a search from the end does.
  for (size_t i = v_vars.size(); i-- > 0;) IndexInsert(v_vars[i].ind, static_cast<int32_t>(i));
}

RVariable& CVariableList::FindOrAdd(int32_t ind) {
  if (RVariable* v = Find(ind)) return *v;
  // emplace_back may move every variable, so the version changes first.
  v_version = NewVersion();
  v_vars.emplace_back();
  v_vars.back().ind = ind;
  // The 9th variable builds the first index (32 buckets), the 10th to 16th are inserted, and the
  // 17th needs 34 and rebuilds at 64.
  if (v_vars.size() > kScanLimit) {
    if (v_index.size() < v_vars.size() * 2) IndexRebuild();
    else IndexInsert(ind, static_cast<int32_t>(v_vars.size() - 1));
  }
  return v_vars.back();
}

void CVariableList::SetVar(int32_t ind, int32_t arrind, const RValue& value) {
  FindOrAdd(ind).ElementForWrite(arrind) = value;
}

bool CVariableList::GetVar(int32_t ind, int32_t arrind, RValue& value) const {
  if (const RVariable* v = Find(ind)) {
    if (const RValue* e = v->Element(arrind)) {
      value = *e;
      return true;
    }
  }
  // A missing variable or element reads as real 0 under UninitializedAsZero; otherwise false is
  // returned and value is untouched.
  if (CodeSettings().UninitializedAsZero) {
    value.SetReal(0);
    return true;
  }
  return false;
}

void CVariableList::Init(int32_t ind) {
  // An existing value survives; a new variable starts with a real 0 simple value.
  if (!Find(ind)) FindOrAdd(ind);
}

// ---- globals ----

namespace {
CVariableList& GlobalList() {
  static CVariableList list;
  return list;
}
std::vector<uint8_t>& Marks() { return g_globalvar_marks; }
}  // namespace

CVariableList& GlobalVars() { return GlobalList(); }

void GlobalVarsReset() {
  GlobalList().Clear();
  // This leaves 10000 zero marks, one per user index from VAR_USER_FIRST, and turns off the test
  // in GlobalVarIsDeclared.
  Marks().assign(10000, 0);
  g_globalvar_any = false;
}

bool GlobalVarGet(int32_t ind, int32_t arrind, RValue& value) { return GlobalList().GetVar(ind, arrind, value); }
void GlobalVarSet(int32_t ind, int32_t arrind, const RValue& value) { GlobalList().SetVar(ind, arrind, value); }

void GlobalVarDeclare(int32_t ind) {
  int64_t pos = static_cast<int64_t>(ind) - VAR_USER_FIRST;
  if (pos < 0) return;
  auto& marks = Marks();
  // The vector grows to ind - 99000 entries, that is pos + 1000: ind 112000 gives pos 12000 and
  // 13000 marks.
  if (pos >= static_cast<int64_t>(marks.size())) marks.resize(static_cast<size_t>(ind) - 99000, 0);
  marks[pos] = 1;
  g_globalvar_any = true;
  // The declared global exists from now on, so reading it before any write gives real 0.
  GlobalList().Init(ind);
}


// This counts marks held, set or not.
int32_t GlobalVarMarkCount() { return static_cast<int32_t>(Marks().size()); }

// ---- names ----

namespace {
struct RNameTables {
  // Entries never move, so that BuiltinVarGet can read them through one pointer.
  RNameTables() { builtin.reserve(BUILTIN_VAR_MAX); }
  std::vector<RBuiltinVar> builtin;
  std::unordered_map<std::u16string, int32_t> builtin_first;
  std::vector<std::u16string> user;
  std::unordered_map<std::u16string, int32_t> user_index;
};
RNameTables& Names() {
  static RNameTables tables;
  return tables;
}
}  // namespace

int32_t BuiltinVarRegister(const std::u16string& name, TVarGetter getter, TVarSetter setter, bool writable) {
  auto& t = Names();
  // The limit keeps builtin within its reserved capacity, so g_builtin_vars stays valid.
  if (t.builtin.size() >= BUILTIN_VAR_MAX) {
    ErrorMessageBox(u"INTERNAL ERROR: Adding too many variables");
    return 0;
  }
  RBuiltinVar v;
  // Names are cut to 64 code units; when two registrations share a name, BuiltinVarFind returns
  // the first.
  v.b_name = name.substr(0, 64);
  v.b_get = getter;
  v.b_set = setter;
  v.b_writable = writable;
  int32_t index = static_cast<int32_t>(t.builtin.size());
  t.builtin_first.try_emplace(v.b_name, index);
  t.builtin.push_back(std::move(v));
  g_builtin_vars = t.builtin.data();
  g_builtin_var_count = index + 1;
  return index;
}

int32_t BuiltinVarFind(const std::u16string& name) {
  auto& t = Names();
  auto it = t.builtin_first.find(name);
  return it == t.builtin_first.end() ? -1 : it->second;
}

const std::u16string& BuiltinVarName(int32_t index) {
  auto& t = Names();
  if (index < 0 || index >= static_cast<int32_t>(t.builtin.size())) return kEmptyText;
  return t.builtin[index].b_name;
}

bool BuiltinVarBind(const std::u16string& name, TVarGetter getter, TVarSetter setter, bool plain,
                    TVarRealGetter real, TVarRealSetter setreal) {
  int32_t index = BuiltinVarFind(name);
  if (index < 0) return false;
  auto& v = Names().builtin[index];
  v.b_get = getter;
  v.b_set = setter;
  v.b_plain = plain;
  v.b_real = plain ? real : nullptr;
  // The real setter is kept only for a plain, writable variable that also has a real getter and a
  // general setter.
  v.b_setreal = plain && real && setter && v.b_writable ? setreal : nullptr;
  return true;
}

int32_t VarNameIndex(const std::u16string& name) {
  // A built-in name wins over a user name. A new user name takes the next index (the first is
  // 100000, the second 100001) and keeps it.
  int32_t b = BuiltinVarFind(name);
  if (b >= 0) return b;
  auto& t = Names();
  auto it = t.user_index.find(name);
  if (it != t.user_index.end()) return it->second;
  int32_t index = VAR_USER_FIRST + static_cast<int32_t>(t.user.size());
  t.user.push_back(name);
  t.user_index.emplace(name, index);
  return index;
}

std::u16string VarNameString(int32_t index) {
  auto& t = Names();
  if (index < VAR_USER_FIRST) {
    if (index < 0 || index >= static_cast<int32_t>(t.builtin.size())) return u"<unknown built-in variable>";
    return t.builtin[index].b_name;
  }
  size_t pos = static_cast<size_t>(index - VAR_USER_FIRST);
  if (pos >= t.user.size()) return u"<unknown variable>";
  return t.user[pos];
}

// ---- saved forms ----

namespace {
constexpr int32_t kListVersion = 440;
constexpr int32_t kGlobalVersion = 700;
// This is the fewest bytes a saved value takes (kind, real, text), given to ReadCount for each
// count of values.
constexpr size_t kValueBytes = 4 + 8 + 4;

void SaveValue(CStream& s, const RValue& v) {
  s.WriteInteger(v.Kind());
  s.WriteReal(v.val);
  s.WriteString(v.Text());
}

RValue LoadValue(CStream& s) {
  int32_t kind = s.ReadInteger();
  double val = s.ReadReal();
  RValue v(s.ReadString());
  // Because the text is read first, a real drops only the string bit, so the value keeps the saved
  // kind and text. Any kind other than VALUE_STRING loads as a real.
  if (kind == VALUE_STRING) v.val = val;
  else v.SetReal(val);  // keeps the stored text, as the value had it
  return v;
}
}  // namespace

void CVariableList::SaveToStream(CStream& stream) const {
  stream.WriteInteger(kListVersion);
  stream.WriteInteger(Count());
  for (const RVariable& v : v_vars) {
    stream.WriteInteger(v.ind);
    SaveValue(stream, v.simplevalue);
    stream.WriteInteger(static_cast<int32_t>(v.value.size()));
    for (const auto& row : v.value) {
      stream.WriteInteger(static_cast<int32_t>(row.size()));
      for (const RValue& e : row) SaveValue(stream, e);
    }
  }
}

void CVariableList::LoadFromStream(CStream& stream) {
  Clear();
  // A list with another tag is left empty, and nothing past the tag is read.
  if (stream.ReadInteger() != kListVersion) return;
  int32_t count = stream.ReadCount(4 + kValueBytes + 4);
  const size_t names = Names().user.size();
  for (int32_t i = 0; i < count; ++i) {
    int32_t ind = stream.ReadInteger();
    // A variable is found by its name's index: one that names no variable could
    // never be read again, so the record is damaged (the reader refuses it whole).
    if (ind < VAR_USER_FIRST || static_cast<size_t>(ind - VAR_USER_FIRST) >= names)
      throw EStreamRead("variable index out of range");
    RValue simple = LoadValue(stream);
    // Appended as stored; a repeated index keeps the later one visible, as a search from the end would.
    v_vars.emplace_back();
    RVariable& v = v_vars.back();
    v.ind = ind;
    v.simplevalue = std::move(simple);
    int32_t rows = stream.ReadCount(4);
    v.value.resize(rows);
    for (auto& row : v.value) {
      int32_t n = stream.ReadCount(kValueBytes);
      row.reserve(n);
      for (int32_t k = 0; k < n; ++k) row.push_back(LoadValue(stream));
    }
  }
  if (v_vars.size() > kScanLimit) IndexRebuild();
  std::vector<int32_t> inds;
  inds.reserve(v_vars.size());
  for (const RVariable& v : v_vars) inds.push_back(v.ind);
  std::sort(inds.begin(), inds.end());
  // Sorting a copy of the indices shows whether any appears twice; v_repeats then keeps AtHint
  // from returning an earlier copy.
  v_repeats = std::adjacent_find(inds.begin(), inds.end()) != inds.end();
}

void GlobalVarsSaveToStream(CStream& stream) {
  stream.WriteInteger(kGlobalVersion);
  GlobalList().SaveToStream(stream);
  const auto& marks = Marks();
  stream.WriteInteger(static_cast<int32_t>(marks.size()));
  for (uint8_t m : marks) stream.WriteBoolean(m != 0);
}

void GlobalVarMarksReplace(std::vector<uint8_t> marks) {
  Marks() = std::move(marks);
  g_globalvar_any = true;
}

void GlobalVarsLoadFromStream(CStream& stream) {
  // On a tag mismatch the globals and marks stay as they were.
  if (stream.ReadInteger() != kGlobalVersion) return;
  GlobalList().LoadFromStream(stream);
  int32_t count = stream.ReadCount(4);
  auto& marks = Marks();
  // The loaded count replaces the reset size of 10000 and may be smaller or larger.
  marks.assign(count, 0);
  for (int32_t i = 0; i < count; ++i) marks[i] = stream.ReadBoolean() ? 1 : 0;
  g_globalvar_any = true;
}
