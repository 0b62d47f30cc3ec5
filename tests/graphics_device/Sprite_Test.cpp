// Textured rectangles: exact placement, fractions, rotation and scale.
#include "Device_Fixture.h"

#include <cmath>

TEST_F(DeviceTest, OneToOneSpriteLandsOnExactPixels) {
  for (bool interpolate : {false, true}) {
    SCOPED_TRACE(interpolate ? "linear" : "point");
    ClearTarget(0, 1);
    Device().SetInterpolation(interpolate);
    TBitmap32 pic = Pattern(5, 3);
    int id = TextureFromBitmap(&pic);
    ASSERT_GE(id, 0);
    DrawTexture(id, 10, 20);
    TBitmap32 f = Frame();
    for (int y = -1; y <= 3; ++y)
      for (int x = -1; x <= 5; ++x) {
        TColor32 want = pic.GetPixel(x, y);  // transparent black outside
        want.a = 255;
        ASSERT_EQ(Px(f, 10 + x, 20 + y), want) << x << "," << y;
      }
    FreeTexture(id);
  }
}
