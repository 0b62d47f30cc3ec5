#pragma once
// Shorthand for writing the thin script handlers of a function library.
#include <string>

#include "data/Data_Text.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"

// A captureless handler: arguments in `a`, count in `argc`, result in `r`.
#define QL_HANDLER \
  +[](CInstance*, CInstance*, [[maybe_unused]] int argc, [[maybe_unused]] RValue* a, RValue& r)

inline void FunctionRegisterAscii(const char* name, TRoutine routine, int argnumb) {
  FunctionRegister(U16(name), routine, argnumb);
}

// A non-fatal message with the place of the running code.
inline void ReportError(const std::u16string& message) { ErrorReport(message, false); }
inline void ReportError(const char* message) { ErrorReport(U16(message), false); }

// Strings share their text (copied only when one side changes it); a real
// leaves the text field of `to` alone, as SetReal does.
inline void CopyValue(RValue& to, const RValue& from) {
  if (from.IsString()) to = from;
  else to.SetReal(from.val);
}
