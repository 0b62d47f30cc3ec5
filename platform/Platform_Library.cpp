#include "platform/Platform_Library.h"

#include <dlfcn.h>

void* LibraryOpen(const std::string& file) {
  // An empty name would give the main program itself, and a name with a NUL
  // would be cut short: neither names a library the game asked for.
  if (file.empty() || file.find('\0') != std::string::npos) return nullptr;
  return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibrarySymbol(void* library, const std::string& name) {
  if (!library || name.empty() || name.find('\0') != std::string::npos) return nullptr;
  return dlsym(library, name.c_str());
}

void LibraryClose(void* library) {
  if (library) dlclose(library);
}
