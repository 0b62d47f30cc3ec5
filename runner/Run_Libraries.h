#pragma once
#include <cstddef>
#include <vector>

// The built-in libraries of the script language, put together. Every layer
// registers its own functions; this list calls them in one fixed order, so a
// built-in function has the same index in every run and every executable.

// Prepares the script language: built-in variables, every library's
// functions, then the constants. Call once at start-up, before any code is
// compiled; later calls do nothing.
void CodeInitialize();

// Registers every built-in function library once; safe to call more than once.
void FunctionsRegisterAll();

// Each library's title and the positions [first, end) of its functions in the
// function table, in table order; registers the libraries first.
struct RFunctionLibrary {
  const char* l_title;
  size_t l_first, l_end;
};
const std::vector<RFunctionLibrary>& FunctionLibraries();
