// show_error and show_debug_message. Without the debug window a debug
// message goes to standard output, where the headless tools read it.
#include <cmath>
#include <cstdio>

#include "data/Data_Text.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"

namespace {

// A whole number without decimals, anything else with two decimals.
std::u16string RealText(double v) {
  char buf[64];
  if (std::isfinite(v) && v == std::nearbyint(v)) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    if (std::string(buf) == "-0") return u"0";
  } else {
    std::snprintf(buf, sizeof buf, "%.2f", std::round(v * 100) / 100);
  }
  return U16(buf);
}

void FShowDebugMessage(CInstance*, CInstance*, int, RValue* args, RValue&) {
  std::u16string text = args[0].IsString() ? args[0].Text() : RealText(args[0].val);
  std::string out = Utf16ToUtf8(text);
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
}

void FShowError(CInstance*, CInstance*, int, RValue* args, RValue&) {
  ErrorReport(args[0].Text(), IsTrue(args[1].val));
}

}  // namespace

void DebugFunctionsRegister() {
  FunctionRegister(u"show_debug_message", FShowDebugMessage, 1);
  FunctionRegister(u"show_error", FShowError, 2);
}
