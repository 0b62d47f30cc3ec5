#pragma once
// The drawing device and script functions of the drawing tests, with empty
// sprite, background and font tables and a scratch folder per test.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../draw/Draw_Fixture.h"
#include "data/BM32_Image.h"
#include "graphics/Background_Main.h"
#include "graphics/Font_Main.h"
#include "graphics/Sprite_File.h"
#include "graphics/Sprite_Main.h"

class ResourceTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    dir = std::filesystem::temp_directory_path() /
          ("quillon_resources_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    Sprites().Clear();
    Backgrounds().Clear();
    Fonts().Clear();
    std::filesystem::remove_all(dir);
    DrawTest::TearDown();
  }
  // A file name in the scratch folder, as a script string.
  RValue File(const std::string& name) const { return RValue(Utf8ToUtf16((dir / name).string())); }
  std::string FilePath(const std::string& name) const { return (dir / name).string(); }

  std::filesystem::path dir;
};

// A w x h picture of one opaque colour.
inline TBitmap32 Solid(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  c.a = 255;
  b.Fill(c);
  return b;
}

inline constexpr TColor32 kRed{0, 0, 255, 255};
inline constexpr TColor32 kGreen{0, 255, 0, 255};
inline constexpr TColor32 kBlue{255, 0, 0, 255};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline TBitmap32 ReadImage(const std::string& path) {
  std::string bytes = ReadBytes(path);
  TBitmap32 b;
  ImageFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b);
  return b;
}

// A strip of n frames of w x h; frame i is filled with a colour of its own
// and has a transparent left column.
inline TBitmap32 Strip(int n, int w, int h) {
  TBitmap32 b(n * w, h);
  for (int i = 0; i < n; ++i)
    for (int y = 0; y < h; ++y)
      for (int x = 1; x < w; ++x)
        b.SetPixel(i * w + x, y, TColor32{static_cast<uint8_t>(60 * i), 100, static_cast<uint8_t>(200 - x), 255});
  return b;
}

inline std::vector<std::string> Texts(const std::vector<std::u16string>& shown) {
  std::vector<std::string> out;
  for (const auto& s : shown) out.push_back(Utf16ToUtf8(s));
  return out;
}
