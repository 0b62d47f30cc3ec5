#pragma once
// The state of one execution of a piece of code, shared by the tree walker and
// the compiled fast nodes.
#include <memory>

#include "script/Code_Main.h"
#include "script/Code_Variable.h"

class CInstance;

struct RExecContext {
  CInstance* self;
  CInstance* other;
  CCode* code;
  RVariable* frame;                      // slots of the locals named in the code
  std::unique_ptr<CVariableList> locals; // locals reached only through a computed `local`
  RValue* result;                        // where assignments and calls leave their value
};
