// Dear ImGui's SDL2 and OpenGL 3 back ends, compiled into our build from the
// sources the imgui package ships, with GL reached through libepoxy like the
// rest of the runner (the package's own copies load GL by themselves).
#include <epoxy/gl.h>
#define IMGUI_IMPL_OPENGL_LOADER_CUSTOM
#include "imgui_impl_opengl3.cpp"
#include "imgui_impl_sdl.cpp"
