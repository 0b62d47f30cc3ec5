// What particles look like, against reference pictures in
// tests/particles/reference, at a fixed seed and step. The comparison allows
// 3 levels per channel and a few edge pixels (see Reference_Image.h);
// QUILLON_UPDATE_REFERENCES=1 writes them anew.
#include <cstdlib>
#include <functional>
#include <string>

#include "Particle_Fixture.h"
#include "effects/Particle_Form.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Sprite_Main.h"

#include "tests/common/Reference_Image.h"

namespace {

constexpr int W = 160, H = 96;

class ParticlePictureTest : public ParticleTest {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("QUILLON_TEST", "1", 0);
    if (!Device().Exists()) {
      ASSERT_TRUE(Device().CreateDevice(640, 480, false));
    }
  }
  void SetUp() override {
    ParticleTest::SetUp();
    ASSERT_TRUE(Device().Exists());
    Device().SetBlendMode(0);
    Device().SetInterpolation(false);
    ResetDrawState();
  }
  void TearDown() override {
    ParticleTest::TearDown();
    ClearTextures();
  }

  static void Check(const std::string& name, const std::function<void()>& draw) {
    Device().SetDrawSize(W, H);
    Device().SetViewport(0, 0, W, H);
    Device().SetProjection(0, 0, W, H, 0);
    ClearTarget(0x302018, 1);
    draw();
    TBitmap32 frame;
    ASSERT_TRUE(Device().CaptureScreen(0, 0, W, H, frame));
    CompareWithReference(frame, std::string(QUILLON_SOURCE_DIR) + "/tests/particles/reference/" + name, name);
  }
};

// Every built-in shape, one particle each, in a row of colours.
TEST_F(ParticlePictureTest, TheFourteenShapes) {
  double ps = Call("part_system_create", {});
  for (int s = 0; s < kParticleShapes; ++s) {
    double t = Call("part_type_create", {});
    Call("part_type_shape", {t, static_cast<double>(s)});
    Call("part_type_size", {t, 0.34, 0.34, 0, 0});
    Call("part_type_color1", {t, s % 2 ? 0xFFFFFF : 0x80FFFF * 1.0});
    Call("part_particles_create", {ps, 12.0 + (s % 7) * 22.5, 24.0 + (s / 7) * 48, t, 1});
  }
  Check("shapes.png", [&] { Call("part_system_drawit", {ps}); });
  // The interpolation the game chose comes back after the drawing.
  EXPECT_FALSE(Device().Settings().interpolation);
}

// A stream with colour over life, fading alpha, additive blending, an
// orientation along the motion with scale, gravity, and a system offset.
TEST_F(ParticlePictureTest, TypeSettingsAfterTwentySteps) {
  double ps = Call("part_system_create", {});
  Call("part_system_position", {ps, 4, 2});
  double spark = Call("part_type_create", {});
  Call("part_type_shape", {spark, 3});
  Call("part_type_size", {spark, 0.15, 0.2, 0, 0});
  Call("part_type_scale", {spark, 1, 0.5});
  Call("part_type_orientation", {spark, 0, 0, 0, 0, 1});
  Call("part_type_speed", {spark, 2, 3, 0, 0});
  Call("part_type_direction", {spark, 60, 120, 0, 0});
  Call("part_type_gravity", {spark, 0.15, 270});
  Call("part_type_color3", {spark, 0x00FFFF, 0x0080FF, 0x0000FF});
  Call("part_type_alpha2", {spark, 1, 0.2});
  Call("part_type_life", {spark, 20, 30});
  Call("part_type_blend", {spark, 1});
  double em = Call("part_emitter_create", {ps});
  Call("part_emitter_region", {ps, em, 30, 50, 80, 88, 1, 1});
  Call("part_emitter_stream", {ps, em, spark, 3});

  double ring = Call("part_type_create", {});
  Call("part_type_shape", {ring, 6});
  Call("part_type_size", {ring, 0.2, 0.2, 0.02, 0});
  Call("part_type_color_hsv", {ring, 100, 180, 200, 255, 255, 255});
  Call("part_type_alpha3", {ring, 1, 0.8, 0});
  Call("part_type_life", {ring, 40, 40});
  double em2 = Call("part_emitter_create", {ps});
  Call("part_emitter_region", {ps, em2, 100, 150, 20, 80, 2, 0});
  Call("part_emitter_stream", {ps, em2, ring, -3});
  Update(ps, 20);
  ASSERT_GT(Count(ps), 40);
  Check("settings.png", [&] { Call("part_system_drawit", {ps}); });
}

// Ten simple effects, small, six steps after they were made.
TEST_F(ParticlePictureTest, SimpleEffects) {
  const int colours[] = {0x40A0FF, 0xFFFFFF, 0x80FF80, 0x40FFFF, 0xC0C0C0,
                         0xA0A0A0, 0x00FFFF, 0xFFC080, 0x8080FF, 0xFFFFFF};
  for (int k = 0; k < 10; ++k) {
    Call("effect_create_above", {static_cast<double>(k), 16.0 + (k % 5) * 32, 24.0 + (k / 5) * 48, 0,
                                 static_cast<double>(colours[k])});
  }
  Update(EffectSystemAbove(), 6);
  Check("effects.png", [&] { Call("part_system_drawit", {static_cast<double>(EffectSystemAbove())}); });
}

// Two overlapping squares, red made first and blue second: the newer one is
// on top unless the order is reversed; additive ones add up.
TEST_F(ParticlePictureTest, DrawOrderAndAdditiveBlending) {
  double red = StillType(), blue = StillType();
  for (double t : {red, blue}) {
    Call("part_type_shape", {t, 2});
    Call("part_type_size", {t, 0.2, 0.2, 0, 0});
  }
  Call("part_type_color1", {red, 0x0000FF});
  Call("part_type_color1", {blue, 0xFF0000});
  double ps = Call("part_system_create", {});
  Call("part_particles_create", {ps, 20, 20, red, 1});
  Call("part_particles_create", {ps, 24, 20, blue, 1});
  Device().SetDrawSize(W, H);
  Device().SetViewport(0, 0, W, H);
  Device().SetProjection(0, 0, W, H, 0);
  auto overlap = [&] {
    ClearTarget(0, 1);
    Call("part_system_drawit", {ps});
    TBitmap32 frame;
    EXPECT_TRUE(Device().CaptureScreen(0, 0, W, H, frame));
    TColor32 c = frame.GetPixel(22, 20);
    return c.r | c.g << 8 | c.b << 16;
  };
  EXPECT_EQ(overlap(), 0xFF0000);
  Call("part_system_draw_order", {ps, 0});
  EXPECT_EQ(overlap(), 0x0000FF);
  Call("part_type_blend", {red, 1});
  Call("part_type_blend", {blue, 1});
  EXPECT_EQ(overlap(), 0xFF00FF);
  // The blending goes back to normal after the drawing.
  EXPECT_EQ(Device().Settings().destBlend, BLEND_INVSRCALPHA);
}

// A sprite of four solid 8 x 8 images (red, green, blue, yellow), one
// particle per animation mode, two updates after their birth.
TEST_F(ParticlePictureTest, SpriteImagesByAnimationMode) {
  const TColor32 colours[4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {0, 255, 255, 255}};
  int spr = Sprites().Add();
  CSprite& s = *Sprites().Get(spr);
  for (TColor32 c : colours) {
    TBitmap32 b(8, 8);
    for (TColor32& px : b.s_data) px = c;
    s.i_bitmap.push_back(b);
  }
  s.i_numb = 4;
  s.i_xorig = s.i_yorig = 4;
  s.InitTexture();
  struct RCase {
    double animate, stretch, random;
    double x;
  };
  const RCase cases[] = {{0, 0, 0, 10}, {1, 0, 0, 30}, {1, 1, 0, 50}, {1, 0, 1, 70}};
  double ps = Call("part_system_create", {});
  for (const RCase& c : cases) {
    double t = StillType(8);
    Call("part_type_sprite", {t, static_cast<double>(spr), c.animate, c.stretch, c.random});
    Call("part_particles_create", {ps, c.x, 20, t, 1});
  }
  Update(ps, 2);
  const int randomStart = ParticleSystemGet(static_cast<int>(ps))->particles.at(3).spritestart;
  // Still: image 0; animated: the age; stretched over a life of 8: 4 x 2 / 8;
  // random start: that start plus the age.
  const int expected[] = {0, 2, 1, (randomStart + 2) % 4};
  Device().SetDrawSize(W, H);
  Device().SetViewport(0, 0, W, H);
  Device().SetProjection(0, 0, W, H, 0);
  ClearTarget(0, 1);
  Call("part_system_drawit", {ps});
  TBitmap32 frame;
  ASSERT_TRUE(Device().CaptureScreen(0, 0, W, H, frame));
  for (int i = 0; i < 4; ++i) {
    TColor32 got = frame.GetPixel(static_cast<int>(cases[i].x), 20);
    TColor32 want = colours[expected[i]];
    EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b) << "particle " << i;
  }
  Sprites().Clear();
}

}  // namespace
