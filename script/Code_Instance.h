#pragma once
// What the interpreter knows of an instance: its id, its object, its own
// variables and whether it was destroyed. The world's CInstance begins with
// this part (its first and only base, with no virtual functions in either),
// so code reaches these fields through a CInstance* without seeing the rest
// of the instance; a test holds the world to that layout.
#include <cstdint>

#include "script/Code_Variable.h"

class CInstanceCore {
 public:
  int32_t i_id = 0;
  int32_t i_object_index = -1;
  CVariableList i_vars;
  bool i_marked = false;  // destroyed: skipped by every lookup until it is removed
};

class CInstance;

inline CInstanceCore* Core(CInstance* instance) { return reinterpret_cast<CInstanceCore*>(instance); }
inline const CInstanceCore* Core(const CInstance* instance) {
  return reinterpret_cast<const CInstanceCore*>(instance);
}
