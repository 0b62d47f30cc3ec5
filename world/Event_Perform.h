#pragma once
// Performing events: looking an event up through the parents, setting the
// event context, and executing its action list (blocks, questions with NOT
// and else, repeat, exit, apply-to, code and function actions).
#include <cstdint>

class CInstance;
class CEvent;

void PerformEvent(CInstance* self, CInstance* other, int32_t object, int32_t type, int32_t number);
void PerformInstanceEvent(CInstance* instance, CInstance* other, int32_t type, int32_t number);
// Every unmarked instance of the current room, in list order.
void PerformEventAll(int32_t type, int32_t number);
// Runs an action list with a self and an other (events and time line moments).
void ExecuteActions(const CEvent& event, CInstance* self, CInstance* other);

// argument_relative of the running action.
bool& ArgumentRelative();
