// show_error and show_debug_message. A debug message goes to standard
// output, where the headless tools read it, and in debug mode also to the
// debug window's messages.
#include <cstdio>

#include "script/Function_Debug.h"

#include "data/Data_Text.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "script/Function_Math.h"

namespace {

RDebugHooks g_debugHooks;

void FShowDebugMessage(CInstance*, CInstance*, int, RValue* args, RValue&) {
  std::u16string text = args[0].IsString() ? args[0].Text() : NumberToText(args[0].val).value_or(u"ERROR");
  std::string out = Utf16ToUtf8(text);
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (g_debugHooks.h_message) g_debugHooks.h_message(text);
}

void FShowError(CInstance*, CInstance*, int, RValue* args, RValue&) {
  ErrorReport(args[0].Text(), IsTrue(args[1].val));
}

}  // namespace

RDebugHooks& DebugHooks() { return g_debugHooks; }

void DebugFunctionsRegister() {
  FunctionRegister(u"show_debug_message", FShowDebugMessage, 1);
  FunctionRegister(u"show_error", FShowError, 2);
}
