#pragma once
// Shared libraries that the running game names: opened, searched for entry
// points and closed. The file name goes straight to the dynamic loader and is
// never seen by a shell.
#include <string>

// A file name with a "/" is opened as that path; a bare name is searched on
// the system's library path. Null when the library cannot be loaded.
void* LibraryOpen(const std::string& file);
// The address of an exported symbol, or null (also for a null library).
void* LibrarySymbol(void* library, const std::string& name);
// Closes what LibraryOpen returned; null is ignored.
void LibraryClose(void* library);
