#pragma once
// Calls into native libraries that games name: a definition (library, entry
// point, argument and result kinds) gets an id, and calls by id convert script
// values to native arguments and the native result back.
//
// Native forms: a real is a double; a string is a pointer to a zero-terminated
// UTF-8 copy of the text (the platform's 8-bit encoding), one copy per argument,
// valid for the call only; a string result is copied (UTF-8 when valid, else
// one byte per character) and never freed, a null result giving "". Functions
// with more than 4 arguments take reals only. Both calling conventions of the
// game's definitions map to the platform's one.
//
// Where a library is looked for: a name with a folder part ("\" or "/") is
// that path (relative names from the current folder); a bare name is tried in
// each search folder, then on the system's library path. A Windows name
// "x.dll" is tried as given, then as "x.so", then as "libx.so", each in all
// those places.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "script/Code_Value.h"

constexpr int EXTERNAL_MAX_ARGUMENTS = 16;
constexpr int EXTERNAL_CDECL = 0, EXTERNAL_STDCALL = 1;
constexpr int EXTERNAL_REAL = 0, EXTERNAL_STRING = 1;

// One definition. Named apart from the built-in function record.
struct RExternalFunction {
  std::u16string dll_name;       // as the game gave it
  void* dll_handle = nullptr;    // null once the library was freed
  std::u16string function_name;
  void* function_addr = nullptr;
  int32_t calltype = EXTERNAL_CDECL;
  int32_t argnumb = 0;
  std::array<int32_t, 17> argtype{};  // EXTERNAL_STRING or EXTERNAL_REAL
  int32_t resulttype = EXTERNAL_REAL;
};

// Id of a new definition, or -1 (bad shape, library not found, entry point
// not exported). `argtypes` holds `argnumb` kinds (1 string, anything else real).
int32_t ExternalDefine(const std::u16string& dll, const std::u16string& name, int32_t calltype, int32_t restype,
                       const int32_t* argtypes, int32_t argnumb);
// Calls definition `id` with `argc` arguments. Does nothing (result real 0) for
// an unknown id, a different argument count or a freed library.
void ExternalCall(int32_t id, int argc, const RValue* args, RValue& result);
// Unloads the library (name compared ignoring case); its ids stop working.
void ExternalFree(const std::u16string& dll);
// Unloads every library still loaded (at program exit).
void ExternalFreeAll();

// The definition with that id, or null (for tests and tools).
const RExternalFunction* ExternalDefinition(int32_t id);
int32_t ExternalCount();

// Folders searched for a bare library name before the system's path, in
// order (the runner gives the game's folder and its temporary folder).
void ExternalSetSearchFolders(std::vector<std::string> folders);
