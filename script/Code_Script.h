#pragma once
// Scripts: the game's named pieces of code, called like functions.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Code_State.h"
#include "script/Code_Settings.h"
#include "script/Script_Class.h"

class CInstance;

void ScriptsClear();
// Appends a slot (an empty slot when `script` is null) and returns its index.
int32_t ScriptAdd(const std::u16string& name, std::unique_ptr<CScript> script);
int32_t ScriptCount();
bool ScriptExists(int32_t index);
std::u16string ScriptGetName(int32_t index);
int32_t ScriptFind(const std::u16string& name);

// The scripts as calls reach them: each slot's script (null for an empty slot)
// and name, kept in step with the table by ScriptAdd and ScriptsClear.
struct RScriptEntry {
  CScript* e_script;
  const std::u16string* e_name;
};
inline std::vector<RScriptEntry> g_script_entries;
inline CScript* ScriptGet(int32_t index) {
  return static_cast<uint32_t>(index) < g_script_entries.size() ? g_script_entries[index].e_script : nullptr;
}
bool ScriptsCompileAll();

bool ScriptCall(int32_t index, CInstance* self, CInstance* other, RValue& result, bool checkcount, RValue* args, int argc);
// The running script call lives in Interpreter().i_call.
RValue* ScriptArgsOutside();
inline RValue* ScriptArgs() {
  RValue* args = Interpreter().i_call.c_args;
  return args ? args : ScriptArgsOutside();
}
inline int32_t ScriptArgCount() { return Interpreter().i_call.c_argc; }
const std::u16string& ScriptCurrentName();

// Out of line, so that calls set up no message text.
const std::u16string& ScriptNameOf(int32_t index);
[[gnu::cold]] void ScriptErrorPrefix(const std::u16string& name);
// Script calls (counted in Interpreter().i_depth) nest at most this deep, on every machine (where frames are large,
// as in sanitizer builds, the stack may end them earlier with the same message).
inline constexpr int32_t kScriptDepthLimit = 4000;
[[gnu::cold]] bool ScriptTooDeep();
[[gnu::cold]] bool ScriptArgCountFailed(const std::u16string& name, const CCode& code, int argc);

// ScriptCall for callers whose slots from argc on already hold real 0. `Run`
// executes the code as ExecuteCodeValue does; the interpreter passes its own
// inlined copy so that a script call from code takes no extra frames.
template <bool (*Run)(CInstance*, CInstance*, CCode*, RValue&)>
inline bool ScriptCallWith(int32_t index, CInstance* self, CInstance* other, RValue& result, bool checkcount,
                           RValue* args, int argc) {
  if (static_cast<uint32_t>(index) >= g_script_entries.size()) return false;
  const RScriptEntry& entry = g_script_entries[index];
  if (!entry.e_script || !entry.e_script->s_code) return false;
  if (Interpreter().i_depth >= kScriptDepthLimit) return ScriptTooDeep();
  const std::u16string& name = *entry.e_name;
  CScriptCallScope call(args, argc, &name);
  CCode* code = entry.e_script->s_code.get();
  result.SetReal(0);
  bool ok = Run(self, other, code, result);
  if (!ok) ScriptErrorPrefix(name);
  if (ok && checkcount && CodeSettings().ScriptArgumentCheck) {
    bool fits = code->i_ArgArray ? argc >= code->i_Args : argc == code->i_Args;
    if (!fits) ok = ScriptArgCountFailed(name, *code, argc);
  }
  return ok;
}

void ScriptFunctionsRegister();
