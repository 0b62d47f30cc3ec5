#pragma once
// Calls a registered built-in the way the interpreter does and captures the
// messages it reports.
#include <initializer_list>
#include <string>
#include <vector>

#include "data/Data_Text.h"
#include "script/Code_Function.h"
#include "script/Code_Value.h"

RValue Call(const char* name, std::initializer_list<RValue> args);
// Messages reported since the last call of Call (or of TakeMessages).
std::vector<std::string> TakeMessages();

inline RValue S(const char* ascii) { return RValue(U16(ascii)); }
inline std::string Text(const RValue& v) { return Utf16ToUtf8(v.Text()); }
