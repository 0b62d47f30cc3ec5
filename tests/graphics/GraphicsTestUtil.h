/*
 * Shared graphics-test helpers: colour constants, Picture for building a bitmap from rows of
 * characters, Varied for pixels with mixed colour and alpha, and TempDirTest, whose SetUp gives
 * each test an empty folder that Path and Write address and TearDown deletes. Tests compare whole
 * pixel vectors against Picture results, so the constants must match what Picture writes for each
 * letter.
 */
#pragma once
// Small helpers shared by the graphics tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/BM32_Bitmap.h"

// TColor32 lists blue, green, red, alpha, so red's 255 is the third field.
inline constexpr TColor32 kRed{0, 0, 255, 255};
inline constexpr TColor32 kGreen{0, 255, 0, 255};
inline constexpr TColor32 kBlue{255, 0, 0, 255};
inline constexpr TColor32 kClear{};

// A bitmap drawn with characters: '#' opaque white, '.' transparent black,
// 'r', 'g', 'b' opaque red, green and blue.
inline TBitmap32 Picture(std::initializer_list<std::string> rows) {
  const int h = static_cast<int>(rows.size());
  // Width comes from the first row; every later row is expected to be at least that long.
  const int w = h > 0 ? static_cast<int>(rows.begin()->size()) : 0;
  TBitmap32 bm(w, h);
  int y = 0;
  for (const std::string& row : rows) {
    for (int x = 0; x < w; ++x) {
      switch (row[x]) {
        case '#': bm.SetPixel(x, y, TColor32{255, 255, 255, 255}); break;
        case 'r': bm.SetPixel(x, y, kRed); break;
        case 'g': bm.SetPixel(x, y, kGreen); break;
        case 'b': bm.SetPixel(x, y, kBlue); break;
        default: break;
      }
    }
    ++y;
  }
  return bm;
}

// Pixels with varied colour and alpha, including transparent ones with colour.
inline TBitmap32 Varied(int w, int h) {
  TBitmap32 bm(w, h);
  // Channels wrap through the uint8_t casts; at x 2, y 1 the pixel is {75, 53, 29, 145}, and (0,
  // 0) is {0, 0, 7, 0}, colour under zero alpha.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      bm.SetPixel(x, y, TColor32{static_cast<uint8_t>(x * 37 + y), static_cast<uint8_t>(y * 53),
                                 static_cast<uint8_t>(x * y * 11 + 7),
                                 static_cast<uint8_t>((x + 3 * y) * 29)});
  return bm;
}

// A fresh folder per test, removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(::testing::TempDir()) /
           (std::string("ql_gfx_") + info->test_suite_name() + "_" + info->name());
    // Clearing first drops anything left by an earlier run of the same test.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream f(Path(name), std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path dir_;
};
