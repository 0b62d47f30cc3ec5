#pragma once
// Code given as text at run time, variables by name, and the desktop and
// process functions (clipboard, application title, window handle, priority).

void RegisterGameFunctions();
void RegisterSystemFunctions();
