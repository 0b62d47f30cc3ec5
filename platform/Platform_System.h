#pragma once
// Desktop and process services that games reach directly: the clipboard, the
// application's title, the native window handle and the scheduling priority.
#include <string>

// The clipboard lives in SDL's video side. These bring video up on first use;
// without a working video driver there is no clipboard: no text, nothing set.
bool ClipboardHasText();
std::u16string ClipboardGetText();
bool ClipboardSetText(const std::u16string& text);

// The name the desktop shows for the application (task lists, notifications),
// apart from the window caption.
void ApplicationTitleSet(const std::u16string& title);
const std::u16string& ApplicationTitle();

// The game window as the windowing system knows it: the X11 window id, or
// SDL's own window id under drivers without numeric handles; 0 without a window.
double NativeWindowHandle();

// Scheduling levels -3 (idle) ... 3 (time critical) of the main thread; any
// other level means normal. Raising priority needs privileges: when refused
// the thread keeps its priority. Returns the nice value asked for.
int ProgramPrioritySet(int level);
