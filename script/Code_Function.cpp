/*
 * Keeps the table of built-in functions and joins it with scripts and extension functions in one
 * index space: built-ins from 0, scripts from FUNC_SCRIPT_FIRST, extension functions from
 * FUNC_EXTENSION_FIRST. Lookup by name tries scripts, then extensions, then built-ins, and
 * argument counts and calls dispatch on the range an index falls in.
 */
#include "script/Code_Function.h"

#include <unordered_map>

#include "script/Code_Script.h"

namespace {
// Function-local statics, so the table and its name index exist on first use, whatever the order
// of static initialisation.
std::vector<RFunction>& Registry() {
  static std::vector<RFunction> table;
  return table;
}
std::unordered_map<std::u16string, int>& FirstByName() {
  static std::unordered_map<std::u16string, int> index;
  return index;
}
}  // namespace

void FunctionRegister(const std::u16string& name, TRoutine routine, int argnumb) {
  auto& table = Registry();
  RFunction f;
  f.f_name = name.substr(0, 64);
  f.f_routine = routine;
  f.f_argnumb = argnumb;
  // try_emplace keeps the earliest position for a repeated name, so a later built-in with the same
  // name is stored but never found by name.
  FirstByName().try_emplace(f.f_name, static_cast<int>(table.size()));
  table.push_back(std::move(f));
}

void FunctionMarkOutside(const std::u16string& name, EOutsideCall kind) {
  // Marks every entry with that exact name, not only the one the name index points at.
  for (RFunction& f : Registry())
    if (f.f_name == name) f.f_outside = kind;
}

int FunctionFindBuiltin(const std::u16string& name) {
  auto it = FirstByName().find(name);
  return it == FirstByName().end() ? -1 : it->second;
}

const std::vector<RFunction>& FunctionTable() { return Registry(); }

RExtensionHooks& ExtensionHooks() {
  static RExtensionHooks hooks;
  return hooks;
}

bool FunctionFind(const std::u16string& name, int32_t& index) {
  int32_t s = ScriptFind(name);
  if (s >= 0) {
    index = FUNC_SCRIPT_FIRST + s;
    return true;
  }
  if (ExtensionHooks().x_find) {
    int32_t x = ExtensionHooks().x_find(name);
    if (x >= 0) {
      index = FUNC_EXTENSION_FIRST + x;
      return true;
    }
  }
  int b = FunctionFindBuiltin(name);
  if (b < 0) return false;
  index = b;
  return true;
}

int32_t FunctionArgCount(int32_t index) {
  if (index >= FUNC_EXTENSION_FIRST)
    return ExtensionHooks().x_argcount ? ExtensionHooks().x_argcount(index - FUNC_EXTENSION_FIRST) : -100;
  // Scripts report -1, so any argument count up to 16 is accepted at compile time.
  if (index >= FUNC_SCRIPT_FIRST) return -1;
  if (index < 0 || index >= static_cast<int32_t>(Registry().size())) return -100;
  return Registry()[index].f_argnumb;
}

bool FunctionCall(int32_t index, CInstance* self, CInstance* other, int argc, RValue* args, RValue& result) {
  if (index >= FUNC_EXTENSION_FIRST) {
    if (!ExtensionHooks().x_call) return false;
    return ExtensionHooks().x_call(index - FUNC_EXTENSION_FIRST, self, other, argc, args, result);
  }
  if (index >= FUNC_SCRIPT_FIRST)
    return ScriptCall(index - FUNC_SCRIPT_FIRST, self, other, result, true, args, argc);
  if (index < 0 || index >= static_cast<int32_t>(Registry().size())) return false;
  FunctionRun(Registry()[index], self, other, argc, args, result);
  return true;
}
