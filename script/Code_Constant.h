#pragma once
// Constants: the built-in ones, those of extension packages and the game's
// own, and the order in which the compiler resolves an identifier.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "script/Code_Value.h"

void ConstantAdd(const std::u16string& name, const RValue& value);
bool ConstantFind(const std::u16string& name, RValue& value);
// Defines a user constant from its value text; shows a message box and fails on a bad name or value.
bool ConstantDefine(const std::u16string& name, const std::u16string& valuetext);
// The game's constants as loaded, defined in stored order by ConstantsDefineAll.
std::vector<std::pair<std::u16string, std::u16string>>& UserConstants();
bool ConstantsDefineAll();
// Back to the built-in constants only.
void ConstantsReset();
void ConstantsRegisterBuiltin();
int32_t ConstantCount();

// Resource and trigger names resolved before the constant table, by step:
// 0 objects, 1 sprites, 2 sounds, 3 backgrounds, 4 paths, 5 fonts, 6 time lines,
// 7 scripts (filled here), 8 rooms, 9 trigger constants.
using TNameLookup = bool (*)(const std::u16string& name, int32_t& index);
constexpr int NAME_LOOKUP_STEPS = 10;
void IdentifierLookupSet(int step, TNameLookup lookup);
bool IdentifierValue(const std::u16string& name, RValue& value);
