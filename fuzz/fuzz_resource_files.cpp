// Feeds arbitrary bytes, as a file, to what sprite_add, sprite_add_sprite,
// background_add, background_add_background and sound_add read: the first
// byte picks the entry point and the file's extension, so each reader also
// sees data that is not its own format. Runs without a graphics device or a
// sound device: the pictures stay without textures, the sound without a voice.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/Data_Text.h"
#include "graphics/Background_Class.h"
#include "graphics/Sprite_Class.h"
#include "sound/Sound_Main.h"

namespace {
const char* const kExtensions[] = {".png", ".bmp", ".gif", ".jpg", ".tif", ".tga", ".psd", ".ppm",
                                   ".qlspr", ".qlbck", ".wav", ".ogg", ".mid", ".mp3", ".txt", ""};

std::filesystem::path Scratch(const char* extension) {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("quillon_fuzz_res_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir / (std::string("input") + extension);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* extension = kExtensions[data[0] % 16];
  std::filesystem::path path = Scratch(extension);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  switch ((data[0] >> 4) % 5) {
    case 0: {
      CSprite s;
      if (s.LoadFromFile(path, 1 + (data[0] >> 6), true, true, 0, 0) &&
          s.i_bitmap.size() != static_cast<size_t>(s.i_numb))
        __builtin_trap();
      s.Destroy();
      break;
    }
    case 1: {
      CSprite s;
      s.LoadFromSpriteFile(path);
      s.Destroy();
      break;
    }
    case 2: {
      CBackground b;
      b.LoadFromFile(path, true, false);
      b.Destroy();
      break;
    }
    case 3: {
      CBackground b;
      b.LoadFromBackgroundFile(path);
      b.Destroy();
      break;
    }
    case 4: {
      int id = SoundAdd(Utf8ToUtf16(path.string()), 0, true);
      if (id >= 0) SoundDelete(id);
      break;
    }
  }
  return 0;
}
