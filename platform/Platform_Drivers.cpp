/*
 * Keeps the fixed tables of video and audio back ends and the run's choice of each. The choice is
 * a pointer in a function-local static, set from QUILLON_VIDEO or QUILLON_AUDIO on first use.
 * PlatformSelectVideo and PlatformSelectAudio assign through the same reference, so even a
 * selection made first reads the environment, and reports an unknown name, before overwriting it.
 * Entry 0 of each table is the fallback.
 */
#include "platform/Platform_Drivers.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr RVideoDriver kVideo[] = {
    {"desktop", nullptr, "a window on the desktop, with the system's OpenGL"},
    {"offscreen", "offscreen", "no window; a real OpenGL context drawn off screen (EGL)"},
    {"dummy", "dummy", "no window and no drawing"},
};

constexpr RAudioDriver kAudio[] = {
    {"default", TAudioDevice::Default, "the system's output device; silent timing when none opens"},
    {"null", TAudioDevice::Null, "OpenAL's null device: mixed, never heard"},
    {"silent", TAudioDevice::Silent, "no device; sounds keep their timing"},
};

template <class T>
const T* Find(std::span<const T> table, std::string_view name) {
  for (const T& d : table)
    if (name == d.d_name) return &d;
  return nullptr;
}

template <class T>
std::string Names(std::span<const T> table) {
  std::string names;
  // The separator is added only once names is non-empty, so three entries give "desktop,
  // offscreen, dummy" with no leading comma.
  for (const T& d : table) names += (names.empty() ? "" : ", ") + std::string(d.d_name);
  return names;
}

// An unknown name in the environment is reported once and the default used.
template <class T>
const T* FromEnvironment(std::span<const T> table, const char* variable, const char* what) {
  const char* value = std::getenv(variable);
  // An unset or empty variable picks entry 0 without a message; only a non-empty unknown name is
  // reported.
  if (!value || !*value) return &table[0];
  if (const T* d = Find(table, value)) return d;
  std::fprintf(stderr, "quillon: unknown %s back end \"%s\" in %s (known: %s); using %s\n", what, value, variable,
               Names(table).c_str(), table[0].d_name);
  return &table[0];
}

const RVideoDriver*& Video() {
  // Initialised once, thread-safely, on the first call; later calls return the same pointer, so
  // the environment is read only once.
  static const RVideoDriver* chosen = FromEnvironment(VideoDrivers(), "QUILLON_VIDEO", "video");
  return chosen;
}
const RAudioDriver*& Audio() {
  static const RAudioDriver* chosen = FromEnvironment(AudioDrivers(), "QUILLON_AUDIO", "audio");
  return chosen;
}

}  // namespace

std::span<const RVideoDriver> VideoDrivers() { return kVideo; }
std::span<const RAudioDriver> AudioDrivers() { return kAudio; }

bool PlatformSelectVideo(std::string_view name) {
  const RVideoDriver* d = Find(VideoDrivers(), name);
  if (d) Video() = d;
  return d != nullptr;
}
bool PlatformSelectAudio(std::string_view name) {
  const RAudioDriver* d = Find(AudioDrivers(), name);
  if (d) Audio() = d;
  return d != nullptr;
}

const RVideoDriver& PlatformVideoDriver() { return *Video(); }
const RAudioDriver& PlatformAudioDriver() { return *Audio(); }
std::string VideoDriverNames() { return Names(VideoDrivers()); }
std::string AudioDriverNames() { return Names(AudioDrivers()); }
