#pragma once
// The video and audio back ends a run can use, chosen by name. The first
// entry of each table is the default; QUILLON_VIDEO and QUILLON_AUDIO name
// another (tests and servers use "offscreen" and "null"), and so can the
// program itself before the first window or sound opens.
#include <span>
#include <string>
#include <string_view>

struct RVideoDriver {
  const char* d_name;
  const char* d_sdlName;  // SDL's video driver; null leaves SDL's own choice (and SDL_VIDEODRIVER)
  const char* d_about;
};

enum class TAudioDevice { Default, Null, Silent };

struct RAudioDriver {
  const char* d_name;
  TAudioDevice d_device;
  const char* d_about;
};

std::span<const RVideoDriver> VideoDrivers();
std::span<const RAudioDriver> AudioDrivers();

// False, with the choice unchanged, for a name no entry has.
bool PlatformSelectVideo(std::string_view name);
bool PlatformSelectAudio(std::string_view name);
// The chosen back ends; the environment is read on the first call.
const RVideoDriver& PlatformVideoDriver();
const RAudioDriver& PlatformAudioDriver();
// "desktop, offscreen, dummy": for messages that list the choices.
std::string VideoDriverNames();
std::string AudioDriverNames();
