#pragma once
// show_debug_message and show_error.
void DebugFunctionsRegister();
