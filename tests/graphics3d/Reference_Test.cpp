// Pictures of 3D drawing compared with references in tests/graphics3d/reference
// (96 x 64; every channel within 3 levels except for at most 0.5 % of the
// pixels, see tests/common/Reference_Image.h), and the lighting and depth
// rules checked pixel by pixel.
#include <filesystem>

#include "tests/common/Reference_Image.h"
#include "tests/graphics3d/D3D_Fixture.h"

namespace {
void Check(const std::string& name) {
  Device().Flush();
  TBitmap32 f;
  Device().CaptureScreen(0, 0, D3DTest::W, D3DTest::H, f);
  CompareWithReference(f, std::string(QUILLON_SOURCE_DIR) + "/tests/graphics3d/reference/" + name + ".png",
                       "graphics3d_" + name + ".png");
}

// One directional light from the upper left and one point light in front.
void TwoLights() {
  Call("d3d_set_lighting", {1.0});
  Call("d3d_light_define_ambient", {0x202020 * 1.0});
  Call("d3d_light_define_direction", {0.0, 1.0, 0.5, -1.0, 0x8080C0 * 1.0});
  Call("d3d_light_define_point", {1.0, 30.0, -40.0, 10.0, 80.0, 0x40FFFF * 1.0});
  Call("d3d_light_enable", {0.0, 1.0});
  Call("d3d_light_enable", {1.0, 1.0});
}

int Cube(int texture) {
  Call("d3d_transform_set_rotation_z", {30.0});
  Call("d3d_draw_block", {-15.0, -15.0, -15.0, 15.0, 15.0, 15.0, texture * 1.0, 2.0, 2.0});
  Call("d3d_transform_set_identity", {});
  return texture;
}
}  // namespace

TEST_F(D3DTest, LitTexturedBlock) {
  Camera();
  TwoLights();
  DrawSetColour(0xFFFFFF);
  Cube(Checker(TColor32{40, 160, 220, 255}));
  Check("lit_block");
}

TEST_F(D3DTest, CullingKeepsTheOutsideOfABlock) {
  Camera();
  TwoLights();
  DrawSetColour(0xFFFFFF);
  int tex = Checker(TColor32{40, 160, 220, 255});
  // Without culling the z-buffer sorts the faces; with culling and no
  // z-buffer only the outer faces are left, so both pictures agree.
  Cube(tex);
  TBitmap32 sorted = Frame();
  ClearTarget(0x402010, 1);
  Call("d3d_set_culling", {1.0});
  Call("d3d_set_hidden", {0.0});
  Cube(tex);
  TBitmap32 culled = Frame();
  int off = 0;
  for (size_t i = 0; i < sorted.s_data.size(); ++i) off += !Near(sorted.s_data[i], culled.s_data[i]);
  EXPECT_LE(off, W * H / 200);

  // A wall seen from behind disappears with culling on and shows with it off.
  ClearTarget(0x402010, 1);
  Call("d3d_set_lighting", {0.0});
  DrawSetColour(0x00FFFF);
  Call("d3d_draw_wall", {-40.0, 0.0, -10.0, -5.0, 0.0, 20.0, -1.0, 1.0, 1.0});
  Call("d3d_draw_wall", {40.0, 0.0, -10.0, 5.0, 0.0, 20.0, -1.0, 1.0, 1.0});
  Check("culling_on");
  ClearTarget(0x402010, 1);
  Call("d3d_set_culling", {0.0});
  Call("d3d_draw_wall", {-40.0, 0.0, -10.0, -5.0, 0.0, 20.0, -1.0, 1.0, 1.0});
  Call("d3d_draw_wall", {40.0, 0.0, -10.0, 5.0, 0.0, 20.0, -1.0, 1.0, 1.0});
  Check("culling_off");
}

TEST_F(D3DTest, FogOnAFloor) {
  Camera();
  Call("d3d_set_fog", {1.0, 0xC0C0C0 * 1.0, 50.0, 160.0});
  DrawSetColour(0xFFFFFF);
  int tex = Checker(TColor32{30, 120, 30, 255});
  Call("d3d_draw_floor", {-200.0, -50.0, -10.0, 200.0, 400.0, -10.0, tex * 1.0, 20.0, 22.0});
  TBitmap32 f = Frame();
  // Far away the floor is all fog colour; near, its own colours.
  EXPECT_TRUE(Near(f.GetPixel(48, 10), TColor32{192, 192, 192, 255}, 4)) << Show(f.GetPixel(48, 10));
  TColor32 near = f.GetPixel(48, 62);
  EXPECT_TRUE(Near(near, TColor32{255, 255, 255, 255}) || Near(near, TColor32{30, 120, 30, 255})) << Show(near);
  Check("fog_floor");
}

TEST_F(D3DTest, AlphaTestedSpritesKeepTheDepthBufferRight) {
  Call("d3d_start", {});
  Call("d3d_set_projection_ortho", {0.0, 0.0, W * 1.0, H * 1.0, 0.0});
  // A sprite with transparent holes, drawn nearer than what comes after it.
  TBitmap32 b(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      b.SetPixel(x, y, (x / 8 + y / 8) % 2 ? TColor32{0, 0, 0, 0} : TColor32{255, 255, 0, 255});
  int sprite = TextureFromBitmap(&b);
  Call("d3d_set_depth", {-100.0});
  DrawTexture(sprite, 16, 16);
  Call("d3d_set_depth", {100.0});
  DrawSetColour(0x0000FF);
  DrawRectangle(0, 0, W, H, false);
  TBitmap32 f = Frame();
  EXPECT_TRUE(Near(f.GetPixel(20, 20), TColor32{255, 255, 0, 255})) << Show(f.GetPixel(20, 20));  // the sprite
  EXPECT_TRUE(Near(f.GetPixel(28, 20), TColor32{0, 0, 255, 255})) << Show(f.GetPixel(28, 20));    // a hole
  EXPECT_TRUE(Near(f.GetPixel(70, 40), TColor32{0, 0, 255, 255})) << Show(f.GetPixel(70, 40));
  Check("alpha_sprite");
}

TEST_F(D3DTest, OrthographicView) {
  Call("d3d_start", {});
  // Even with perspective on, this is the flat projection, turned by 30.
  Call("d3d_set_projection_ortho", {10.0, 5.0, 48.0, 32.0, 30.0});
  DrawSetColour(0x00C0FF);
  DrawRectangle(14, 9, 40, 30, false);
  DrawSetColour(0xFFFFFF);
  Call("d3d_draw_block", {30.0, 15.0, -5.0, 50.0, 30.0, 5.0, Checker(TColor32{200, 40, 40, 255}) * 1.0, 1.0, 1.0});
  Check("ortho");
}

TEST_F(D3DTest, ModelSavedLoadedAndDrawn) {
  int m = static_cast<int>(CallReal("d3d_model_create", {}));
  Call("d3d_model_block", {m * 1.0, -20.0, -10.0, -10.0, 0.0, 10.0, 10.0, 1.0, 1.0});
  Call("d3d_model_ellipsoid", {m * 1.0, 2.0, -10.0, -10.0, 22.0, 10.0, 10.0, 2.0, 1.0, 12.0});
  Call("d3d_model_primitive_begin", {m * 1.0, 4.0});
  Call("d3d_model_vertex_normal_color", {m * 1.0, -25.0, -12.0, 14.0, 0.0, -1.0, 0.0, 0x0000FF * 1.0, 1.0});
  Call("d3d_model_vertex_normal_color", {m * 1.0, 25.0, -12.0, 14.0, 0.0, -1.0, 0.0, 0x00FF00 * 1.0, 1.0});
  Call("d3d_model_vertex_normal_color", {m * 1.0, 0.0, -12.0, 24.0, 0.0, -1.0, 0.0, 0xFF0000 * 1.0, 1.0});
  Call("d3d_model_primitive_end", {m * 1.0});
  std::string file = (std::filesystem::temp_directory_path() / ("quillon-d3d-ref-" + std::to_string(getpid()))).string();
  ASSERT_EQ(CallReal("d3d_model_save", {m * 1.0, S(file)}), 1);
  int loaded = static_cast<int>(CallReal("d3d_model_create", {}));
  ASSERT_EQ(CallReal("d3d_model_load", {loaded * 1.0, S(file)}), 1);
  std::filesystem::remove(file);

  Camera();
  TwoLights();
  DrawSetColour(0xFFFFFF);
  Call("d3d_model_draw", {loaded * 1.0, 0.0, 0.0, 0.0, Checker(TColor32{40, 200, 240, 255}) * 1.0});
  Check("model");
}

TEST_F(D3DTest, LightingFollowsTheFixedEquation) {
  Call("d3d_start", {});
  Call("d3d_set_projection_ortho", {0.0, 0.0, W * 1.0, H * 1.0, 0.0});
  Call("d3d_set_lighting", {1.0});
  Call("d3d_light_define_ambient", {0x101010 * 1.0 + 0.9});  // cut, not rounded
  Call("d3d_light_define_direction", {0.0, 0.0, 0.0, -1.0, 0x404040 * 1.0});
  Call("d3d_light_define_point", {1.0, 48.0, 32.0, 10.0, 40.0, 0xFFFFFF * 1.0});
  Call("d3d_light_enable", {0.0, 1.0});
  Call("d3d_light_enable", {1.0, 1.0});
  DrawSetColour(0xFFFFFF);
  // Lighting is worked out at the vertices: a fan around the point under
  // the light, its rim out of the light's range.
  Call("d3d_primitive_begin", {6.0});
  Call("d3d_vertex_normal", {48.0, 32.0, 0.0, 0.0, 0.0, 1.0});
  const double rim[][2] = {{-20, -20}, {116, -20}, {116, 84}, {-20, 84}, {-20, -20}};
  for (const auto& p : rim) Call("d3d_vertex_normal", {p[0], p[1], 0.0, 0.0, 0.0, 1.0});
  Call("d3d_primitive_end", {});
  TBitmap32 f = Frame();
  // Centre: ambient 16 + directional 64 + point 255 x 1 / (1 + 4 / 40 x 10).
  TColor32 centre = f.GetPixel(48, 32);
  EXPECT_NEAR(centre.r, 16 + 64 + 127.5, 2) << Show(centre);
  EXPECT_NEAR(centre.b, 16 + 64 + 127.5, 2) << Show(centre);
  // A 2D rectangle has no normal: only the ambient light reaches it.
  ClearTarget(0, 1);
  DrawRectangle(0, 0, W, H, false);
  EXPECT_TRUE(Near(Frame().GetPixel(10, 10), TColor32{16, 16, 16, 255}, 1)) << Show(Frame().GetPixel(10, 10));
  // Switching off the point light leaves ambient and direction.
  Call("d3d_light_enable", {1.0, 0.0});
  ClearTarget(0, 1);
  Call("d3d_primitive_begin", {6.0});
  Call("d3d_vertex_normal", {48.0, 32.0, 0.0, 0.0, 0.0, 1.0});
  for (const auto& p : rim) Call("d3d_vertex_normal", {p[0], p[1], 0.0, 0.0, 0.0, 1.0});
  Call("d3d_primitive_end", {});
  EXPECT_TRUE(Near(Frame().GetPixel(48, 32), TColor32{80, 80, 80, 255}, 1)) << Show(Frame().GetPixel(48, 32));
}

TEST_F(D3DTest, ProjectionWithoutDepthRangeDrawsNothing) {
  Camera();
  Call("d3d_set_projection_ext", {0.0, -60.0, 40.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 60.0, 1.5, 10.0, 10.0});
  DrawSetColour(0xFFFFFF);
  Call("d3d_draw_block", {-15.0, -15.0, -15.0, 15.0, 15.0, 15.0, -1.0, 1.0, 1.0});
  TBitmap32 f = Frame();
  for (TColor32 c : f.s_data) ASSERT_TRUE(Near(c, TColor32{0x40, 0x20, 0x10, 255})) << Show(c);
}

TEST_F(D3DTest, PerspectiveProjectionFillsTheViewAtDepthZero) {
  Call("d3d_start", {});
  Call("d3d_set_projection_perspective", {0.0, 0.0, W * 1.0, H * 1.0, 0.0});
  // At depth 0 the room rectangle fills the view exactly; farther away the
  // same rectangle looks smaller, around the view's centre.
  DrawSetColour(0x0000FF);
  Call("d3d_set_depth", {W * 1.0});
  DrawRectangle(0, 0, W, H, false);
  TBitmap32 f = Frame();
  EXPECT_TRUE(Near(f.GetPixel(1, 1), TColor32{0x40, 0x20, 0x10, 255})) << Show(f.GetPixel(1, 1));
  EXPECT_TRUE(Near(f.GetPixel(W / 2, H / 2), TColor32{0, 0, 255, 255})) << Show(f.GetPixel(W / 2, H / 2));
  // Twice as far from the eye (which is W before the plane): half the size.
  EXPECT_TRUE(Near(f.GetPixel(W / 4 + 1, H / 4 + 1), TColor32{0, 0, 255, 255})) << Show(f.GetPixel(W / 4 + 1, H / 4 + 1));
  EXPECT_TRUE(Near(f.GetPixel(W / 4 - 2, H / 4 - 2), TColor32{0x40, 0x20, 0x10, 255}));
  ClearTarget(0x402010, 1);
  Call("d3d_set_depth", {0.0});
  DrawRectangle(0, 0, W, H, false);
  f = Frame();
  EXPECT_TRUE(Near(f.GetPixel(0, 0), TColor32{0, 0, 255, 255})) << Show(f.GetPixel(0, 0));
  EXPECT_TRUE(Near(f.GetPixel(W - 1, H - 1), TColor32{0, 0, 255, 255})) << Show(f.GetPixel(W - 1, H - 1));
}
