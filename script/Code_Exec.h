#pragma once
// The interpreter: runs compiled code on behalf of a self and an other instance.
#include <cstdint>

#include "script/Code_Value.h"

class CCode;
struct RFastStore;
class CInstance;

// True unless an error occurred.
bool ExecuteCode(CInstance* self, CInstance* other, CCode* code, RValue& value);
// As ExecuteCode; a failure is shown with the place of the running code.
bool ExecuteCodeReport(CInstance* self, CInstance* other, CCode* code, RValue& value);
// As ExecuteCode; on failure `value` becomes the string "ERROR".
bool ExecuteCodeValue(CInstance* self, CInstance* other, CCode* code, RValue& value);

// Limits the loop rounds and calls that code may take from now on (0: no limit),
// so that a harness can stop endless code. Exhausting it is a run-time error.
void ExecuteSetStepBudget(int64_t steps);

// Lowest usable stack address of the running thread, found on its first use
// (address 1 when the thread's stack cannot be known: no check then).
extern thread_local char* t_stack_floor;
[[gnu::cold]] char* ExecuteStackFloorFind();
// Room left on the stack of the running thread for one more level of script calls.
inline bool ExecuteStackRoomLeft() {
  char* floor = t_stack_floor;
  if (!floor) [[unlikely]] floor = ExecuteStackFloorFind();
  return static_cast<char*>(__builtin_frame_address(0)) > floor;
}

// Compiles the statements of a freshly compiled tree for their kinds.
void ExecuteCompile(CCode& code, RFastStore& store);
