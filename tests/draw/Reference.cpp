#include "Reference.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"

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

namespace {
std::string ReferencePath(const std::string& name) {
  return std::string(QUILLON_SOURCE_DIR) + "/tests/draw/reference/" + name;
}

std::vector<uint8_t> Rgba(const TBitmap32& b) {
  std::vector<uint8_t> out;
  out.reserve(b.s_data.size() * 4);
  for (TColor32 c : b.s_data) out.insert(out.end(), {c.r, c.g, c.b, 255});
  return out;
}
}  // namespace

void CheckScene(const std::string& name, const std::function<void()>& draw) {
  Device().SetDrawSize(REF_W, REF_H);
  Device().SetViewport(0, 0, REF_W, REF_H);
  Device().SetProjection(0, 0, REF_W, REF_H, 0);
  ClearTarget(0x402010, 1);
  draw();
  TBitmap32 frame;
  ASSERT_TRUE(Device().CaptureScreen(0, 0, REF_W, REF_H, frame));
  std::vector<uint8_t> got = Rgba(frame);
  std::string path = ReferencePath(name);
  if (std::getenv("QUILLON_UPDATE_REFERENCES")) {
    ASSERT_TRUE(stbi_write_png(path.c_str(), REF_W, REF_H, 4, got.data(), REF_W * 4));
    return;
  }
  int w = 0, h = 0, n = 0;
  uint8_t* ref = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(ref, nullptr) << "missing reference " << path;
  ASSERT_EQ(w, REF_W);
  ASSERT_EQ(h, REF_H);
  // Every channel within 3 levels, except for a few edge pixels where
  // rasterisers may round differently.
  int off = 0;
  for (int i = 0; i < REF_W * REF_H; ++i) {
    bool same = true;
    for (int c = 0; c < 3; ++c) same = same && std::abs(got[i * 4 + c] - ref[i * 4 + c]) <= 3;
    if (!same) ++off;
  }
  stbi_image_free(ref);
  if (off > REF_W * REF_H / 200) {
    std::string failed = std::string(QUILLON_BINARY_DIR) + "/" + name;
    stbi_write_png(failed.c_str(), REF_W, REF_H, 4, got.data(), REF_W * 4);
    FAIL() << off << " pixels differ from " << path << "; this frame: " << failed;
  }
}
