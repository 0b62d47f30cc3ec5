#pragma once
// Scripts: the game's named pieces of code, called like functions.
#include <cstdint>
#include <memory>
#include <string>

#include "script/Code_Exec.h"
#include "script/Code_Main.h"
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
CScript* ScriptGet(int32_t index);
bool ScriptsCompileAll();

bool ScriptCall(int32_t index, CInstance* self, CInstance* other, RValue& result, bool checkcount, RValue* args, int argc);
// Counts writes to argument slots, so callers know when slots beyond the count changed.
inline uint64_t g_script_arg_writes = 0;

// The running script call: its 16 argument slots, their count and the script's name.
inline RValue* g_script_args = nullptr;  // set by ScriptCall; null outside scripts
inline int32_t g_script_argc = 0;
inline const std::u16string* g_script_name = nullptr;  // null outside scripts
RValue* ScriptArgsOutside();
inline RValue* ScriptArgs() { return g_script_args ? g_script_args : ScriptArgsOutside(); }
inline int32_t ScriptArgCount() { return g_script_argc; }
const std::u16string& ScriptCurrentName();

// Out of line, so that calls set up no message text.
const std::u16string& ScriptNameOf(int32_t index);
[[gnu::cold]] void ScriptErrorPrefix(const std::u16string& name);
// Script calls nest at most this deep, on every machine (where frames are large,
// as in sanitizer builds, the stack may end them earlier with the same message).
inline constexpr int32_t kScriptDepthLimit = 4000;
inline int32_t g_script_depth = 0;
[[gnu::cold]] bool ScriptTooDeep();
[[gnu::cold]] bool ScriptArgCountFailed(const std::u16string& name, const CCode& code, int argc);

// ScriptCall for callers whose slots from argc on already hold real 0. `Run`
// executes the code as ExecuteCodeValue does; the interpreter passes its own
// inlined copy so that a script call from code takes no extra frames.
template <bool (*Run)(CInstance*, CInstance*, CCode*, RValue&)>
inline bool ScriptCallWith(int32_t index, CInstance* self, CInstance* other, RValue& result, bool checkcount,
                           RValue* args, int argc) {
  CScript* script = ScriptGet(index);
  if (!script || !script->s_code) return false;
  if (g_script_depth >= kScriptDepthLimit) return ScriptTooDeep();
  struct RDepth {
    RDepth() { ++g_script_depth; }
    ~RDepth() { --g_script_depth; }
  } depth;
  RValue* saved_args = g_script_args;
  int32_t saved_argc = g_script_argc;
  const std::u16string* saved_name = g_script_name;
  const std::u16string& name = ScriptNameOf(index);
  g_script_args = args;
  g_script_argc = argc;
  g_script_name = &name;
  result.SetReal(0);
  CCode* code = script->s_code.get();
  bool ok = Run(self, other, code, result);
  if (!ok) ScriptErrorPrefix(name);
  if (ok && checkcount && CodeSettings().ScriptArgumentCheck) {
    bool fits = code->i_ArgArray ? argc >= code->i_Args : argc == code->i_Args;
    if (!fits) ok = ScriptArgCountFailed(name, *code, argc);
  }
  g_script_args = saved_args;
  g_script_argc = saved_argc;
  g_script_name = saved_name;
  return ok;
}

void ScriptFunctionsRegister();
