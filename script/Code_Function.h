#pragma once
// The built-in function registry shared by every function library, and the
// one index space of built-in functions, scripts and extension functions.
#include <cstdint>
#include <string>
#include <vector>

#include "script/Code_Outside.h"
#include "script/Code_Value.h"

class CInstance;

constexpr int MAX_ARGUMENTS = 16;
constexpr int32_t FUNC_SCRIPT_FIRST = 100000;
constexpr int32_t FUNC_EXTENSION_FIRST = 500000;

// A handler gets self, other, the argument count, 16 argument slots and a
// result preset to real 0. It reports its own problems through the error
// channel and never stops the calling code.
using TRoutine = void (*)(CInstance* self, CInstance* other, int argc, RValue* args, RValue& result);

struct RFunction {
  std::u16string f_name;
  TRoutine f_routine = nullptr;
  int f_argnumb = 0;  // -1: any number from 0 to 16
  EOutsideCall f_outside = EOutsideCall::none;  // where its result comes from
};

void FunctionRegister(const std::u16string& name, TRoutine routine, int argnumb);
// Marks the built-ins of that name as giving results from outside the game:
// their calls go through the outside hook (Code_Outside.h).
void FunctionMarkOutside(const std::u16string& name, EOutsideCall kind);
// Registry position of the first built-in with exactly that name, or -1.
int FunctionFindBuiltin(const std::u16string& name);
const std::vector<RFunction>& FunctionTable();

// Script, then extension function, then built-in, by exact name.
bool FunctionFind(const std::u16string& name, int32_t& index);
// Declared argument count; negative means any count from 0 to 16.
int32_t FunctionArgCount(int32_t index);
// Runs a built-in; one whose result comes from outside goes through the outside hook.
inline void FunctionRun(const RFunction& f, CInstance* self, CInstance* other, int argc, RValue* args,
                        RValue& result) {
  if (f.f_outside != EOutsideCall::none && OutsideHooks().h_call)
    OutsideHooks().h_call(f.f_outside, f.f_routine, self, other, argc, args, result);
  else
    f.f_routine(self, other, argc, args, result);
}
// Calls by index; false when the call failed (the error is recorded).
bool FunctionCall(int32_t index, CInstance* self, CInstance* other, int argc, RValue* args, RValue& result);

// Extension packages plug in here.
struct RExtensionHooks {
  int32_t (*x_find)(const std::u16string& name) = nullptr;  // id or -1
  int32_t (*x_argcount)(int32_t id) = nullptr;              // -100 when no package has it
  bool (*x_call)(int32_t id, CInstance* self, CInstance* other, int argc, RValue* args, RValue& result) = nullptr;
};
RExtensionHooks& ExtensionHooks();

