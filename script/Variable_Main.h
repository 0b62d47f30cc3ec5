#pragma once
// Reading and writing variables of instances and of objects' instances.
#include <cstdint>

#include "script/Code_Value.h"

class CInstance;

bool InstanceVarGet(CInstance* instance, int32_t ind, int32_t arrind, RValue& value);
bool InstanceVarSet(CInstance* instance, int32_t ind, int32_t arrind, const RValue& value);
// `number`: all (-3), an object index (0 to 99999, with descendants) or an instance id.
bool ObjectVarGet(int32_t number, int32_t ind, int32_t arrind, RValue& value);
bool ObjectVarSet(int32_t number, int32_t ind, int32_t arrind, const RValue& value);
