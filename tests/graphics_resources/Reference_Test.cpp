// A whole scene of text and sprites compared with a reference picture. Set
// QUILLON_UPDATE_REFERENCES=1 to write it anew (then look at it before committing).
#include "Resource_Fixture.h"

#include <cstdlib>

#include "graphics/Graphics_Draw.h"

namespace {
constexpr int W = 160, H = 96;

std::filesystem::path Reference(const char* name) {
  return std::filesystem::path(QUILLON_SOURCE_DIR) / "tests/graphics_resources/reference" / name;
}
}  // namespace

TEST_F(ResourceTest, TextAndSpriteSceneMatchesItsReference) {
  Device().SetDrawSize(W, H);
  Device().SetViewport(0, 0, W, H);
  Device().SetProjection(0, 0, W, H, 0);
  ClearTarget(0x402010, 1);

  CSprite& s = *Sprites().Get(Sprites().Add());
  TBitmap32 arrow(12, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x)
      if (x < 8 ? (y >= 2 && y < 6) : (std::abs(y - 3.5) < 12 - x)) arrow.SetPixel(x, y, kYellow);
  s.CreateFromBitmap(arrow, 2, false, 0, 4);
  for (int k = 0; k < 4; ++k) s.Draw(0, 130, 60, 1.5, 1.5, k * 90, k % 2 ? 0xFFFFFF : 0x80FF80, 1);

  DrawSetColour(0xFFFFFF);
  DrawTextBlock(4, 2, u"Quillon: text#second line", -1, -1, 0xFFFFFF, 1);
  TextSetHAlign(fa_center);
  DrawTextBlockColor(60, 44, u"Gradient", -1, -1, 0x0000FF, 0xFF8000, 0xFFFF00, 0x00FFFF, 1);
  TextSetHAlign(fa_left);
  DrawTextBlockTransformed(10, 90, u"turned", -1, -1, 1, 1, 30, 0x80C0FF, 0.8);

  TBitmap32 frame;
  ASSERT_TRUE(Device().CaptureScreen(0, 0, W, H, frame));
  for (TColor32& c : frame.s_data) c.a = 255;
  if (std::getenv("QUILLON_UPDATE_REFERENCES")) {
    std::filesystem::create_directories(Reference("").parent_path());
    ASSERT_TRUE(frame.SaveToImageFile(Reference("text.png")));
    return;
  }
  TBitmap32 ref;
  ASSERT_TRUE(ref.LoadFromImageFile(Reference("text.png")));
  ASSERT_EQ(ref.s_w, W);
  ASSERT_EQ(ref.s_h, H);
  // Every channel within 3 levels, but for a few edge pixels where
  // rasterisers may round differently.
  int off = 0;
  for (size_t i = 0; i < frame.s_data.size(); ++i)
    if (!Near(frame.s_data[i], ref.s_data[i], 3)) ++off;
  EXPECT_LE(off, 20);
}
