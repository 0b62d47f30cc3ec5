#pragma once
// show_debug_message and show_error.
#include <string>

void DebugFunctionsRegister();

// Where show_debug_message also writes: the debug window installs its
// messages window here in debug mode.
struct RDebugHooks {
  void (*h_message)(const std::u16string& text) = nullptr;
};
RDebugHooks& DebugHooks();
