/*
 * Gives each resource test the offscreen device of DeviceTest, a scratch folder of its own and
 * reset text state, and on teardown empties the sprite, background and font tables before the
 * device itself goes.
 */
#pragma once
// The offscreen device of the device tests, a scratch folder, and small
// pictures for sprites.
#include <filesystem>
#include <string>
#include <vector>

#include "../graphics_device/Device_Fixture.h"
#include "data/BM32_Bitmap.h"
#include "graphics/Font_Main.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Sprite_Main.h"
#include "graphics/Background_Main.h"

class ResourceTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // The process id and the test name keep runs and tests from sharing files; TearDown removes
    // the folder again.
    dir = std::filesystem::temp_directory_path() /
          ("quillon_res_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    TextResetState();
  }
  // Resources and text textures are released before DeviceTest::TearDown, while the device is
  // still in place.
  void TearDown() override {
    Sprites().Clear();
    Backgrounds().Clear();
    Fonts().Clear();
    TextFreeTextures();
    std::filesystem::remove_all(dir);
    DeviceTest::TearDown();
  }
  std::filesystem::path Path(const std::string& name) const { return dir / name; }

  std::filesystem::path dir;
};

// A w x h picture of one opaque colour.
inline TBitmap32 Solid(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  // Alpha is forced to 255, so the picture is opaque whatever alpha c carried.
  c.a = 255;
  b.Fill(c);
  return b;
}

inline constexpr TColor32 kBlack{0, 0, 0, 255};
inline constexpr TColor32 kWhite{255, 255, 255, 255};
inline constexpr TColor32 kRed{0, 0, 255, 255};
inline constexpr TColor32 kGreen{0, 255, 0, 255};
inline constexpr TColor32 kBlue{255, 0, 0, 255};
inline constexpr TColor32 kYellow{0, 255, 255, 255};
