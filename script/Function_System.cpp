// The clipboard, the application's title, the window handle and the
// program's priority.
#include "platform/Platform_System.h"
#include "script/Function_Game.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"

void RegisterSystemFunctions() {
  FunctionRegisterAscii("clipboard_has_text", QL_HANDLER { r.SetReal(ClipboardHasText() ? 1 : 0); }, 0);
  FunctionRegisterAscii("clipboard_get_text", QL_HANDLER { r.SetString(ClipboardGetText()); }, 0);
  // A real argument sets kEmptyText rather than the number converted to text.
  FunctionRegisterAscii("clipboard_set_text", QL_HANDLER { ClipboardSetText(a[0].IsString() ? a[0].Text() : kEmptyText); }, 1);
  FunctionRegisterAscii("window_handle", QL_HANDLER { r.SetReal(NativeWindowHandle()); }, 0);
  FunctionRegisterAscii("set_application_title", QL_HANDLER {
    if (a[0].IsString()) ApplicationTitleSet(a[0].Text());
  }, 1);
  FunctionRegisterAscii("set_program_priority", QL_HANDLER {
    double level = RoundHalfEven(a[0].val);
    ProgramPrioritySet(level >= -3 && level <= 3 ? static_cast<int>(level) : 0);
  }, 1);
}
