// Blend modes, shapes, the primitive builder, batching and screen capture.
#include "Device_Fixture.h"

#include <algorithm>
#include <cmath>

namespace {
// What one blend factor multiplies a channel by; the screen has no alpha
// channel, so destination alpha is 1.
double Factor(int f, double s, double d, double as, bool source) {
  const double ad = 1.0;
  switch (f) {
    case BLEND_ZERO: return 0;
    case BLEND_ONE: return 1;
    case BLEND_SRCCOLOR: return s;
    case BLEND_INVSRCCOLOR: return 1 - s;
    case BLEND_SRCALPHA: return as;
    case BLEND_INVSRCALPHA: return 1 - as;
    case BLEND_DESTALPHA: return ad;
    case BLEND_INVDESTALPHA: return 1 - ad;
    case BLEND_DESTCOLOR: return d;
    case BLEND_INVDESTCOLOR: return 1 - d;
    case BLEND_SRCALPHASAT: return std::min(as, 1 - ad);
    case BLEND_BOTHSRCALPHA: return source ? as : 1 - as;
    case BLEND_BOTHINVSRCALPHA: return source ? 1 - as : as;
    default: return source ? 1 : 0;
  }
}

TColor32 Blend(int src, int dst, TColor32 s, double as, TColor32 d) {
  if (src == BLEND_BOTHSRCALPHA || src == BLEND_BOTHINVSRCALPHA) dst = src;
  auto ch = [&](uint8_t sc, uint8_t dc) {
    double S = sc / 255.0, D = dc / 255.0;
    double v = S * Factor(src, S, D, as, true) + D * Factor(dst, S, D, as, false);
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  return TColor32{ch(s.b, d.b), ch(s.g, d.g), ch(s.r, d.r), 255};
}
}  // namespace

TEST_F(DeviceTest, EveryBlendFactorPairMixesAsTheFormulaSays) {
  const TColor32 back{200, 120, 40, 255};  // b g r
  const int backScript = 40 | 120 << 8 | 200 << 16;
  const TColor32 fore{30, 100, 220, 255};
  const int foreScript = 220 | 100 << 8 | 30 << 16;
  struct Case { int mode; int src, dst; };
  const Case cases[] = {
      {0, BLEND_SRCALPHA, BLEND_INVSRCALPHA}, {1, BLEND_SRCALPHA, BLEND_ONE},
      {2, BLEND_SRCALPHA, BLEND_INVSRCCOLOR}, {3, BLEND_ZERO, BLEND_INVSRCCOLOR},
      {7, BLEND_SRCALPHA, BLEND_INVSRCALPHA},  // unknown modes are normal
      {-1, BLEND_DESTCOLOR, BLEND_ZERO},       {-1, BLEND_ONE, BLEND_ONE},
      {-1, BLEND_SRCCOLOR, BLEND_INVDESTCOLOR}, {-1, BLEND_INVDESTCOLOR, BLEND_DESTALPHA},
      {-1, BLEND_DESTALPHA, BLEND_INVDESTALPHA}, {-1, BLEND_SRCALPHASAT, BLEND_ONE},
      {-1, BLEND_BOTHSRCALPHA, BLEND_ZERO},    {-1, BLEND_BOTHINVSRCALPHA, BLEND_ONE},
      {-1, 0, 99},  // outside the set: the device defaults, one and zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " factors " + std::to_string(c.src) + "," +
                 std::to_string(c.dst));
    Device().SetBlendMode(0);
    ClearTarget(backScript, 1);
    if (c.mode >= 0)
      Device().SetBlendMode(c.mode);
    else
      Device().SetBlendFactors(c.src, c.dst);
    DrawSetAlpha(0.6);
    DrawSetColour(foreScript);
    DrawRectangle(4, 4, 8, 8, false);
    TColor32 got = Px(Frame(), 6, 6);
    TColor32 want = Blend(c.src, c.dst, fore, 153 / 255.0, back);  // alpha byte round(0.6 x 255)
    EXPECT_TRUE(Near(got, want, 2)) << "got " << Show(got) << " want " << Show(want);
  }
}

TEST_F(DeviceTest, RectanglesCoverTheirLastColumnOnlyForWholeEdges) {
  DrawSetColour(16777215);
  DrawRectangle(10, 10, 20, 20, false);
  DrawRectangle(30.5, 10, 40.5, 20, false);
  DrawRectangle(50, 40, 44, 30, true);  // corners in any order
  TBitmap32 f = Frame();
  auto lit = [&](int x, int y) { return Px(f, x, y).r > 128; };
  for (int i = 10; i <= 20; ++i) {
    EXPECT_TRUE(lit(i, 10) && lit(i, 20) && lit(10, i) && lit(20, i)) << i;
  }
  EXPECT_FALSE(lit(21, 15));
  EXPECT_FALSE(lit(9, 15));
  EXPECT_FALSE(lit(15, 21));
  EXPECT_FALSE(lit(30, 15));
  EXPECT_TRUE(lit(31, 15));
  EXPECT_TRUE(lit(40, 15));
  EXPECT_FALSE(lit(41, 15));
  // Outline: the border is drawn, the inside is not.
  EXPECT_TRUE(lit(47, 30));
  EXPECT_TRUE(lit(44, 35));
  EXPECT_TRUE(lit(50, 35));
  EXPECT_TRUE(lit(47, 40));
  EXPECT_FALSE(lit(47, 35));
}

TEST_F(DeviceTest, PointsLinesAndRoundShapesLandWhereExpected) {
  DrawSetColour(0x0000FF);
  DrawPoint(5, 5);
  DrawPointColour(7, 5, 0x00FF00);
  DrawLine(2, 30, 12, 30);
  DrawLineWidth(20, 30, 30, 30, 4);  // rows 28 and 29 above, 30 and 31 below the axis
  DrawCircle(45, 45, 8, false);
  DrawCircle(20, 50, 6, true);
  DrawLineWidth(5, 60, 5, 60, 10);   // zero length: nothing
  DrawArrow(60, 60, 60, 60, 5);      // zero length: nothing
  TBitmap32 f = Frame();
  const TColor32 red{0, 0, 255, 255}, black{0, 0, 0, 255};
  EXPECT_EQ(Px(f, 5, 5), red);
  EXPECT_EQ(Px(f, 6, 5), black);
  EXPECT_EQ(Px(f, 7, 5), (TColor32{0, 255, 0, 255}));
  EXPECT_EQ(Px(f, 6, 30), red);
  EXPECT_EQ(Px(f, 6, 29), black);
  EXPECT_EQ(Px(f, 6, 31), black);
  for (int y = 28; y <= 31; ++y) EXPECT_EQ(Px(f, 25, y), red) << y;
  EXPECT_EQ(Px(f, 25, 27), black);
  EXPECT_EQ(Px(f, 25, 32), black);
  EXPECT_EQ(Px(f, 45, 45), red);
  EXPECT_EQ(Px(f, 45, 38), red);
  EXPECT_EQ(Px(f, 45, 36), black);
  EXPECT_EQ(Px(f, 20, 50), black);  // outline only
  EXPECT_EQ(Px(f, 26, 50), red);
  EXPECT_EQ(Px(f, 5, 60), black);
  EXPECT_EQ(Px(f, 60, 60), black);
}

TEST_F(DeviceTest, DrawStateFollowsItsRules) {
  EXPECT_EQ(DeviceColour(0x0000FF, 0.5), 0x80FF0000u);  // 127.5 rounds to 128
  EXPECT_EQ(DeviceColour(0x00FF00, 0.3), 0x4C00FF00u);  // 76.5 rounds to 76
  EXPECT_EQ(DeviceColour(0xFF0000, 7), 0xFF0000FFu);
  DrawSetAlpha(1.5);
  EXPECT_EQ(DrawGetAlpha(), 1.0);
  DrawSetColour(0x123456);
  DrawSetAlpha(0.5);
  EXPECT_EQ(DrawGetColour(), 0x123456);
  EXPECT_EQ(DrawCurrentColour() >> 24, 128u);
  for (auto [ask, got] : {std::pair{30, 28}, {2, 4}, {100, 64}, {24, 24}}) {
    SetCirclePrecision(ask);
    EXPECT_EQ(CirclePrecision(), got) << ask;
  }
  // Health bar at 75 from red to lime: half way between the middle and lime.
  int mid = ColourMerge(0x0000FF, 0x00FF00, 0.5);
  EXPECT_EQ(mid, 0x008080);
  EXPECT_EQ(ColourMerge(mid, 0x00FF00, 0.5), 0x00C040);
  ResetDrawState();
  DrawHealthbar(0, 0, 40, 10, 75, 0, 0x0000FF, 0x00FF00, 0, false, false);
  TBitmap32 f = Frame();
  EXPECT_EQ(Px(f, 10, 5), (TColor32{0, 0xC0, 0x40, 255}));
  EXPECT_EQ(Px(f, 30, 5), (TColor32{0, 0xC0, 0x40, 255}));
  EXPECT_EQ(Px(f, 31, 5), (TColor32{0, 0, 0, 255}));  // 75 % of 40 pixels
}

TEST_F(DeviceTest, PrimitiveBuilderKeepsAtMost1001VerticesAndWholePrimitives) {
  PrimitiveBegin(PRIM_TRIANGLELIST, -1);
  for (int i = 0; i < 1002; ++i) PrimitiveVertex(0, 0, 0xFFFFFFFF, 0, 0);
  EXPECT_EQ(PrimitiveVertexCount(), 1001);
  // Five vertices of a triangle list: the first three make one triangle.
  PrimitiveBegin(PRIM_TRIANGLELIST, -1);
  PrimitiveVertex(10, 10, 0xFFFFFFFF, 0, 0);
  PrimitiveVertex(30, 10, 0xFFFFFFFF, 0, 0);
  PrimitiveVertex(10, 30, 0xFFFFFFFF, 0, 0);
  PrimitiveVertex(40, 40, 0xFFFFFFFF, 0, 0);
  PrimitiveVertex(60, 40, 0xFFFFFFFF, 0, 0);
  PrimitiveEnd();
  // A textured strip: texture coordinates are taken as given, no shift.
  TBitmap32 pic = Pattern(2, 2);
  int id = TextureFromBitmap(&pic);
  PrimitiveBegin(PRIM_TRIANGLESTRIP, id);
  PrimitiveVertex(40, 0, 0xFFFFFFFF, 0, 0);
  PrimitiveVertex(60, 0, 0xFFFFFFFF, 1, 0);
  PrimitiveVertex(40, 20, 0xFFFFFFFF, 0, 1);
  PrimitiveVertex(60, 20, 0xFFFFFFFF, 1, 1);
  PrimitiveEnd();
  PrimitiveBegin(9, -1);  // no such kind
  PrimitiveVertex(0, 50, 0xFFFFFFFF, 0, 0);
  PrimitiveEnd();
  TBitmap32 f = Frame();
  EXPECT_EQ(Px(f, 15, 15).r, 255);
  EXPECT_EQ(Px(f, 45, 39).r, 0);
  EXPECT_EQ(Px(f, 42, 2), pic.GetPixel(0, 0));
  EXPECT_EQ(Px(f, 58, 18), pic.GetPixel(1, 1));
}

TEST_F(DeviceTest, CullingTextureBlendingAndRepeatSettings) {
  DrawSetColour(16777215);
  Device().SetCulling(true);
  DrawTriangle(0, 0, 0, 20, 20, 0, false);    // counter-clockwise on the screen: culled
  DrawTriangle(30, 0, 50, 0, 30, 20, false);  // clockwise: drawn
  Device().SetCulling(false);
  DrawTriangle(0, 40, 0, 60, 20, 40, false);
  TBitmap32 f = Frame();
  EXPECT_EQ(Px(f, 4, 4).r, 0);
  EXPECT_EQ(Px(f, 34, 4).r, 255);
  EXPECT_EQ(Px(f, 4, 44).r, 255);

  // Without texture blending the colour is ignored, and a shape without a
  // texture comes out white.
  ClearTarget(0, 1);
  TBitmap32 pic = Pattern(2, 2);
  int id = TextureFromBitmap(&pic);
  Device().SetTextureBlending(false);
  DrawTextureExt(id, 0, 0, 0, 0, 1, 1, 0, 0x0000FF, 1);
  DrawSetColour(0x0000FF);
  DrawRectangle(10, 10, 12, 12, false);
  Device().SetTextureBlending(true);
  // Repeat wraps coordinates past 1 in the builder.
  Device().SetTextureRepeat(true);
  PrimitiveBegin(PRIM_TRIANGLESTRIP, id);
  PrimitiveVertex(20, 20, 0xFFFFFFFF, 0, 0);
  PrimitiveVertex(28, 20, 0xFFFFFFFF, 4, 0);
  PrimitiveVertex(20, 22, 0xFFFFFFFF, 0, 1);
  PrimitiveVertex(28, 22, 0xFFFFFFFF, 4, 1);
  PrimitiveEnd();
  f = Frame();
  EXPECT_EQ(Px(f, 1, 1), pic.GetPixel(1, 1));
  EXPECT_EQ(Px(f, 11, 11), (TColor32{255, 255, 255, 255}));
  EXPECT_EQ(Px(f, 20, 20), pic.GetPixel(0, 0));
  EXPECT_EQ(Px(f, 22, 20), pic.GetPixel(0, 0));
  EXPECT_EQ(Px(f, 27, 20), pic.GetPixel(1, 0));
}

TEST_F(DeviceTest, TenThousandSpritesTakeFewDrawCallsAndKeepTheirOrder) {
  TBitmap32 pa = Pattern(2, 2), pb(2, 2);
  for (auto& p : pb.s_data) p = TColor32{255, 0, 0, 255};
  int a = TextureFromBitmap(&pa), b = TextureFromBitmap(&pb);
  Device().EndFrame();
  Device().BeginFrame();
  for (int i = 0; i < 10000; ++i) DrawTexture(a, i % 60, i / 60 % 60);
  Device().EndFrame();
  EXPECT_LE(Device().DrawCallsLastFrame(), 6);  // batches of 2 048 sprites
  Device().BeginFrame();
  // Alternating textures must still come out in drawing order.
  for (int i = 0; i < 11; ++i) DrawTexture(i % 2 ? b : a, 30, 30);
  DrawTexture(b, 40, 40);
  DrawRectangle(40, 40, 40, 40, false);
  EXPECT_EQ(Px(Frame(), 30, 30), pa.GetPixel(0, 0));
  EXPECT_EQ(Px(Frame(), 40, 40), (TColor32{0, 0, 0, 255}));
  Device().EndFrame();
  Device().BeginFrame();
}

TEST_F(DeviceTest, CaptureClipsToTheDrawAreaAndViewsRotateThePicture) {
  TBitmap32 b;
  EXPECT_TRUE(Device().CaptureScreen(-5, -5, 10, 10, b));
  EXPECT_EQ(b.s_w, 10);
  EXPECT_TRUE(Device().CaptureScreen(60, 61, 10, 10, b));
  EXPECT_EQ(b.s_w, 4);
  EXPECT_EQ(b.s_h, 3);
  EXPECT_FALSE(Device().CaptureScreen(64, 0, 10, 10, b));
  EXPECT_FALSE(Device().CaptureScreen(0, 0, 0, 10, b));
  DrawSetColour(0x3020F0);
  DrawPoint(3, 4);
  EXPECT_EQ(Device().ReadScreenPixel(3, 4), 0x3020F0u);
  EXPECT_EQ(Device().ReadScreenPixel(99, 4), 0u);

  // A view turned by 90 degrees shows the room turned counter-clockwise.
  ClearTarget(0, 1);
  Device().SetProjection(0, 0, 64, 64, 90);
  DrawRectangle(41, 31, 43, 33, false);
  TBitmap32 f = Frame();
  EXPECT_EQ(Px(f, 32, 22).r, 0xF0);
  EXPECT_EQ(Px(f, 42, 32).r, 0);

  // The draw area never exceeds the desktop.
  Device().SetDrawSize(100000, 100000);
  int w, h;
  Device().GetDrawSize(w, h);
  EXPECT_LE(w, 100000 - 1);
  EXPECT_GT(w, 64);
}

TEST_F(DeviceTest, FogShadingAndHiddenSurfacesFollowTheSettings) {
  // Flat shading takes the first vertex's colour for the whole triangle.
  Device().SetSmoothShading(false);
  DrawTriangleColour(0, 0, 30, 0, 0, 30, 0x0000FF, 0x00FF00, 0xFF0000, false);
  Device().SetSmoothShading(true);
  DrawTriangleColour(32, 0, 62, 0, 32, 30, 0x0000FF, 0x00FF00, 0xFF0000, false);
  TBitmap32 f = Frame();
  EXPECT_EQ(Px(f, 20, 5), (TColor32{0, 0, 255, 255}));
  EXPECT_GT(Px(f, 52, 5).g, 100);

  // Linear fog by distance from the eye: flat drawing sits 16000 away, half
  // way into a fog that ends at 32000.
  ClearTarget(0, 1);
  Device().SetFog(true, 0xFFFFFF, 0, 32000);
  DrawSetColour(0x0000FF);
  DrawRectangle(0, 0, 10, 10, false);
  Device().SetFog(false, 0, 0, 1);
  DrawRectangle(20, 0, 30, 10, false);
  f = Frame();
  EXPECT_TRUE(Near(Px(f, 5, 5), TColor32{128, 128, 255, 255}, 2)) << Show(Px(f, 5, 5));
  EXPECT_EQ(Px(f, 25, 5), (TColor32{0, 0, 255, 255}));

  // In 3D mode nearer things hide farther ones, and fully transparent
  // pixels leave the depth buffer alone.
  Device().Set3DMode(true, false);
  ClearTarget(0, 1);
  SetCurrentDepth(100);
  DrawSetColour(0x0000FF);
  DrawRectangle(0, 0, 10, 10, false);
  SetCurrentDepth(200);
  DrawSetColour(0x00FF00);
  DrawRectangle(0, 0, 20, 20, false);
  SetCurrentDepth(0);
  DrawSetAlpha(0);
  DrawRectangle(30, 0, 40, 10, false);
  DrawSetAlpha(1);
  SetCurrentDepth(100);
  DrawRectangle(30, 0, 40, 10, false);
  f = Frame();
  EXPECT_EQ(Px(f, 5, 5), (TColor32{0, 0, 255, 255}));
  EXPECT_EQ(Px(f, 15, 15), (TColor32{0, 255, 0, 255}));
  EXPECT_EQ(Px(f, 35, 5), (TColor32{0, 255, 0, 255}));
  // Without hidden-surface removal, later drawing simply covers.
  Device().SetHiddenSurface(false);
  SetCurrentDepth(300);
  DrawRectangle(0, 0, 4, 4, false);
  EXPECT_EQ(Px(Frame(), 2, 2), (TColor32{0, 255, 0, 255}));
  Device().SetHiddenSurface(true);
  Device().Set3DMode(false, false);
  SetCurrentDepth(0);
}
