#pragma once
// Calls dialog functions the way game code does, with scripted answers.
#include <string>
#include <vector>

#include "script/Code_Value.h"

RValue Call(const char* name, const std::vector<RValue>& args = {});
RValue Str(const char* utf8);
RValue Num(double v);
// Queues answers for the next dialogs (the test hook of the dialogs).
void Answer(std::initializer_list<const char*> answers);
// Errors reported by the functions since the last call.
std::vector<std::string> TakeErrors();
