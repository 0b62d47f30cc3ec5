#pragma once
// Compares a captured frame with a reference PNG within a small tolerance. Set
// QUILLON_UPDATE_REFERENCES=1 to write the references anew (then look at each
// before committing). Include this header in one file per test program: it
// carries the PNG reader and writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/BM32_Bitmap.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

// RGBA bytes of the frame, the order PNG files use; the screen has no alpha.
inline std::vector<uint8_t> ReferenceRgba(const TBitmap32& b) {
  std::vector<uint8_t> out;
  out.reserve(b.s_data.size() * 4);
  for (TColor32 c : b.s_data) out.insert(out.end(), {c.r, c.g, c.b, 255});
  return out;
}

// `path` is the reference file; on a mismatch this frame is written to the
// build folder under `name` so it can be looked at.
inline void CompareWithReference(const TBitmap32& frame, const std::string& path, const std::string& name) {
  const int W = frame.s_w, H = frame.s_h;
  std::vector<uint8_t> got = ReferenceRgba(frame);
  if (std::getenv("QUILLON_UPDATE_REFERENCES")) {
    ASSERT_TRUE(stbi_write_png(path.c_str(), W, H, 4, got.data(), W * 4));
    return;
  }
  int w = 0, h = 0, n = 0;
  uint8_t* ref = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(ref, nullptr) << "missing reference " << path;
  ASSERT_EQ(w, W);
  ASSERT_EQ(h, H);
  // Every channel within 3 levels, except for a few edge pixels where
  // rasterisers may round differently.
  int off = 0;
  for (int i = 0; i < W * H; ++i) {
    bool same = true;
    for (int c = 0; c < 3; ++c) same = same && std::abs(got[i * 4 + c] - ref[i * 4 + c]) <= 3;
    if (!same) ++off;
  }
  stbi_image_free(ref);
  if (off > W * H / 200) {
    std::string failed = std::string(QUILLON_BINARY_DIR) + "/" + name;
    stbi_write_png(failed.c_str(), W, H, 4, got.data(), W * 4);
    FAIL() << off << " pixels differ from " << path << "; this frame: " << failed;
  }
}
