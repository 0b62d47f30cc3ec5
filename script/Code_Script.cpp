/*
 * Keeps the scripts as parallel slots of owned code and names, plus a map from each name to its
 * first non-empty slot. ScriptAdd appends a slot, and EntriesUpdate mirrors it into
 * g_script_entries, which calls read. ScriptsCompileAll must then give each script compiled code,
 * because ScriptCallWith runs nothing without it. ScriptCall resets the unused argument slots and
 * hands over to ScriptCallWith, whose cold error helpers are defined here. An empty slot counts as
 * missing to ScriptExists, ScriptFind and the registered script_* functions.
 */
#include "script/Code_Script.h"

#include <unordered_map>

#include "data/Data_Text.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "script/Code_Settings.h"

namespace {

// Slot i is scripts[i] (null for an empty slot) and names[i]; ScriptAdd grows both vectors
// together, so one index serves both.
struct RScriptTable {
  std::vector<std::unique_ptr<CScript>> scripts;
  std::vector<std::u16string> names;
  std::unordered_map<std::u16string, int32_t> first;  // first non-empty slot of each name
};

RScriptTable& Table() {
  static RScriptTable table;
  return table;
}

// The running call: argument slots live in the caller's frame and are never copied.
RValue g_no_arguments[MAX_ARGUMENTS];
const std::u16string kUnknownScript = u"<unknown>";

std::u16string Num(int64_t n) { return U16(std::to_string(n)); }

void FScriptExecute(CInstance* self, CInstance* other, int argc, RValue* args, RValue& result) {
  // A non-real first argument becomes -1, which ScriptGet rejects like any other out-of-range
  // index.
  int32_t index = args[0].IsReal() ? RoundInt32(args[0].val) : -1;
  if (!ScriptExists(index)) {
    ErrorReport(u"Trying to execute non-existing script.", false);
    return;
  }
  RValue shifted[MAX_ARGUMENTS];
  // The script's arguments start at the second value, so values 1..argc-1 move down one slot and
  // args keeps those slots without their text.
  for (int i = 1; i < argc; ++i) shifted[i - 1] = std::move(args[i]);
  if (!ExecuteStackRoomLeft()) {
    ErrorReport(u"Script calls are nested too deeply.", false);
    return;
  }
  // ScriptCall sets the slots from argc-1 onward to real 0; on failure the recorded message is
  // reported and the flag is cleared.
  if (!ScriptCall(index, self, other, result, true, shifted, argc > 0 ? argc - 1 : 0)) {
    ErrorReport(ErrorMessage(), false);
    ErrorClearFlag();
  }
}

// A negative index cast to unsigned in ScriptGet becomes huge, so -1 finds no script.
int32_t IndexArg(const RValue& v) { return v.IsReal() ? RoundInt32(v.val) : -1; }

void FScriptExists(CInstance*, CInstance*, int, RValue* args, RValue& result) {
  result.SetReal(ScriptExists(IndexArg(args[0])) ? 1 : 0);
}

void FScriptGetName(CInstance*, CInstance*, int, RValue* args, RValue& result) {
  result.SetString(ScriptGetName(IndexArg(args[0])));
}

void FScriptGetText(CInstance*, CInstance*, int, RValue* args, RValue& result) {
  CScript* s = ScriptGet(IndexArg(args[0]));
  result.SetString(s ? s->s_text : u"");
}

}  // namespace

namespace {
// The entry of the slot just added; when the names moved as the table grew,
// every entry takes its name's new place.
void EntriesUpdate() {
  RScriptTable& t = Table();
  // Entry 0 points into names, so it no longer equals &names[0] once the push reallocated names.
  // For example, with capacity 1, adding slot 1 moves names[0] and every entry is rewritten;
  // otherwise only the new slot's entry is written. This must run once after each single append.
  bool moved = !g_script_entries.empty() && g_script_entries[0].e_name != &t.names[0];
  g_script_entries.resize(t.scripts.size());
  size_t from = moved ? 0 : t.scripts.size() - 1;
  for (size_t i = from; i < t.scripts.size(); ++i) g_script_entries[i] = {t.scripts[i].get(), &t.names[i]};
}
}  // namespace

void ScriptsClear() {
  // Clearing the entries as well leaves no pointer into the freed table, and ScriptGet then finds
  // nothing.
  Table() = RScriptTable();
  g_script_entries.clear();
}

int32_t ScriptAdd(const std::u16string& name, std::unique_ptr<CScript> script) {
  RScriptTable& t = Table();
  int32_t index = static_cast<int32_t>(t.scripts.size());
  // Only a non-empty slot enters the map, and try_emplace keeps an earlier slot: adding "a" at 0
  // and again at 3 leaves ScriptFind("a") at 0.
  if (script) t.first.try_emplace(name, index);
  t.scripts.push_back(std::move(script));
  t.names.push_back(name);
  EntriesUpdate();
  return index;
}

int32_t ScriptCount() { return static_cast<int32_t>(Table().scripts.size()); }

bool ScriptExists(int32_t index) { return ScriptGet(index) != nullptr; }

std::u16string ScriptGetName(int32_t index) {
  if (!ScriptExists(index)) return u"<undefined>";
  return Table().names[index];
}

int32_t ScriptFind(const std::u16string& name) {
  RScriptTable& t = Table();
  auto it = t.first.find(name);
  return it == t.first.end() ? -1 : it->second;
}

bool ScriptsCompileAll() {
  RScriptTable& t = Table();
  for (size_t i = 0; i < t.scripts.size(); ++i) {
    CScript* s = t.scripts[i].get();
    if (!s) continue;
    // Each script gets fresh code in place of any earlier compilation; the loop stops at the first
    // failure, and later scripts keep the code they had.
    s->s_code = std::make_unique<CCode>();
    s->s_code->Create(s->s_text, false);
    if (!s->s_code->Compile()) {
      ErrorShow(u"COMPILATION ERROR in Script: " + t.names[i] + u"\r" + ErrorMessage(), true);
      ErrorClearFlag();
      return false;
    }
  }
  return true;
}

bool ScriptCall(int32_t index, CInstance* self, CInstance* other, RValue& result, bool checkcount, RValue* args,
                int argc) {
  // ScriptCallWith expects the slots from argc onward to be real 0, so args must hold
  // MAX_ARGUMENTS slots.
  for (int i = argc; i < MAX_ARGUMENTS; ++i) args[i].SetReal(0);
  return ScriptCallWith<ExecuteCodeValue>(index, self, other, result, checkcount, args, argc);
}

// No range check is made, so the index must name an existing slot.
const std::u16string& ScriptNameOf(int32_t index) { return Table().names[index]; }

void ScriptErrorPrefix(const std::u16string& name) { ErrorAddCaller(name); }

bool ScriptTooDeep() {
  ErrorRecord(nullptr, 0, u"Script calls are nested too deeply.");
  return false;
}

bool ScriptArgCountFailed(const std::u16string& name, const CCode& code, int argc) {
  ErrorClearFlag();
  // With i_ArgArray set, i_Args 2 and argc 1, this reads "Script requires at least 2 arguments, 1
  // have been supplied."
  ErrorRecord(nullptr, 0,
              u"Illegal argument count calling script \"" + name + u"\".\r" +
                  (code.i_ArgArray ? u"Script requires at least " : u"Script requires ") + Num(code.i_Args) +
                  u" arguments, " + Num(argc) + u" have been supplied.");
  return false;
}

RValue* ScriptArgsOutside() { return g_no_arguments; }
const std::u16string& ScriptCurrentName() {
  const std::u16string* name = Interpreter().i_call.c_name;
  return name ? *name : kUnknownScript;
}

void ScriptFunctionsRegister() {
  FunctionRegister(u"script_execute", FScriptExecute, -1);
  FunctionRegister(u"script_exists", FScriptExists, 1);
  FunctionRegister(u"script_get_name", FScriptGetName, 1);
  // script_name and script_get_name share one handler.
  FunctionRegister(u"script_name", FScriptGetName, 1);
  FunctionRegister(u"script_get_text", FScriptGetText, 1);
}
