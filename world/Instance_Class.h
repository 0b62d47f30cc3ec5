#pragma once
// One instance of an object. The game world grows this class; script code
// needs only the id, the object, the destroyed mark and the variables.
#include <cstdint>

#include "script/Code_Variable.h"

class CInstance {
 public:
  int32_t i_id = 0;
  int32_t i_object_index = -1;
  bool i_marked = false;  // destroyed: skipped by every lookup until it is removed
  CVariableList i_vars;
};
