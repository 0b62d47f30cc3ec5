/*
 * Builds the --version text from the library versions reported at run time. The build must define
 * QUILLON_VERSION, or compilation stops here.
 */
#include "platform/Platform_Versions.h"

#include <SDL.h>
#include <png.h>
#include <zlib.h>

#include "platform/Platform_Audio.h"

#ifndef QUILLON_VERSION
#error "QUILLON_VERSION comes from the project's version"
#endif

const char* QuillonVersion() { return QUILLON_VERSION; }

std::string LibraryVersions() {
  SDL_version sdl;
  // SDL_GetVersion reports the linked library, not the headers compiled against.
  SDL_GetVersion(&sdl);
  std::string out = "SDL " + std::to_string(sdl.major) + "." + std::to_string(sdl.minor) + "." +
                    std::to_string(sdl.patch) + "\n";
  out += "OpenAL " + AudioLibraryVersion() + "\n";
  out += std::string("zlib ") + zlibVersion() + "\n";
  out += std::string("libpng ") + png_get_libpng_ver(nullptr) + "\n";
  return out;
}

std::string VersionText(const char* program) {
  return std::string(program) + " " + QuillonVersion() + "\n" + LibraryVersions();
}
