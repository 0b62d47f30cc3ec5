#pragma once
// Scripts: the game's named pieces of code, called like functions.
#include <cstdint>
#include <memory>
#include <string>

#include "script/Code_Main.h"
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
// ScriptCall for callers whose slots from argc on already hold real 0.
bool ScriptCallPrepared(int32_t index, CInstance* self, CInstance* other, RValue& result, bool checkcount,
                        RValue* args, int argc);
// Counts writes to argument slots, so callers know when slots beyond the count changed.
inline uint64_t g_script_arg_writes = 0;

// The running script call: its 16 argument slots, their count and the script's name.
inline RValue* g_script_args = nullptr;  // set by ScriptCall; null outside scripts
RValue* ScriptArgsOutside();
inline RValue* ScriptArgs() { return g_script_args ? g_script_args : ScriptArgsOutside(); }
int32_t ScriptArgCount();
const std::u16string& ScriptCurrentName();

void ScriptFunctionsRegister();
