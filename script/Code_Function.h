#pragma once
// The built-in function registry shared by every function library.
#include <string>
#include <vector>

#include "script/Code_Value.h"

class CInstance;

constexpr int MAX_ARGUMENTS = 16;

// A handler gets self, other, the argument count, 16 argument slots and a
// result preset to real 0. It reports its own problems through the error
// channel and never stops the calling code.
using TRoutine = void (*)(CInstance* self, CInstance* other, int argc, RValue* args, RValue& result);

struct RFunction {
  std::u16string f_name;
  TRoutine f_routine = nullptr;
  int f_argnumb = 0;  // -1: any number from 0 to 16
};

void FunctionRegister(const std::u16string& name, TRoutine routine, int argnumb);
// Registry position of the first built-in with exactly that name, or -1.
int FunctionFindBuiltin(const std::u16string& name);
const std::vector<RFunction>& FunctionTable();

// Registers every built-in function library once; safe to call more than once.
void FunctionsRegisterAll();
