// 3D mode switches, depth, the world transformation and its stack, and the
// primitive builder's limits.
#include <cmath>

#include <glm/vec4.hpp>

#include "graphics/GraphicsRecorder.h"
#include "tests/graphics3d/D3D_Fixture.h"

namespace {
// Multiplies the device's world matrix by the point as a column vector with w = 1, so translations
// in the matrix take effect; w of the result is left unchecked.
glm::vec4 WorldOf(double x, double y, double z) {
  return Device().World() * glm::vec4(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1.0f);
}

// Only x, y and z are compared, each within 1e-3; w is ignored.
void ExpectPoint(const glm::vec4& p, double x, double y, double z) {
  EXPECT_NEAR(p.x, x, 1e-3);
  EXPECT_NEAR(p.y, y, 1e-3);
  EXPECT_NEAR(p.z, z, 1e-3);
}
}  // namespace

// Hidden surface is switched off first so the test shows d3d_start turning it on and d3d_end
// turning it off again, together with 3D mode and perspective.
TEST_F(D3DTest, StartAndEndSetPerspectiveAndHiddenSurfaceToTheMode) {
  Device().SetHiddenSurface(false);
  EXPECT_EQ(CallReal("d3d_start", {}), 1);
  EXPECT_TRUE(Device().Mode3D());
  EXPECT_TRUE(Device().Perspective());
  EXPECT_TRUE(Device().Settings().hiddenSurface);
  // Starting again changes nothing: a perspective switched off stays off.
  Call("d3d_set_perspective", {0.0});
  Call("d3d_start", {});
  EXPECT_FALSE(Device().Perspective());
  // Perspective is switched back on here so the checks after d3d_end show that d3d_end itself
  // clears it.
  Call("d3d_set_perspective", {1.0});
  EXPECT_EQ(CallReal("d3d_end", {}), 1);
  EXPECT_FALSE(Device().Mode3D());
  EXPECT_FALSE(Device().Perspective());
  EXPECT_FALSE(Device().Settings().hiddenSurface);
}

TEST_F(D3DTest, DepthIsClampedIn3DAndZeroOutside) {
  // Outside 3D mode the depth stays 0 whatever is asked.
  Call("d3d_set_depth", {500.0});
  EXPECT_EQ(CurrentDepth(), 0);
  Call("d3d_start", {});
  // In 3D mode the depth is clamped to -16000..16000: 500 is kept, -20000 becomes -16000 and 20000
  // becomes 16000.
  for (auto [given, kept] : {std::pair{500.0, 500.0}, {-20000.0, -16000.0}, {20000.0, 16000.0}}) {
    Call("d3d_set_depth", {given});
    EXPECT_EQ(CurrentDepth(), kept) << given;
  }
}

TEST_F(D3DTest, AddedTransformationsApplyAfterTheWorld) {
  Call("d3d_transform_set_translation", {100.0, 0.0, 0.0});
  Call("d3d_transform_add_rotation_z", {90.0});
  // The origin is first moved to (100, 0, 0) by the world, then the added z rotation turns it to
  // (0, -100, 0), so the added matrix acts after the existing one.
  ExpectPoint(WorldOf(0, 0, 0), 0, -100, 0);

  // The rotations turn by the matrices of -angle, about each axis in turn.
  struct RCase { const char* name; double x, y, z; };
  // Each set_ call replaces the world, so every case starts from (0, 1, 0) alone; a point on the
  // rotation axis, as for y, stays put.
  const RCase cases[] = {
      {"d3d_transform_set_rotation_x", 0, 0, -1},  // (0, 1, 0) turned by -90 about x
      {"d3d_transform_set_rotation_y", 0, 1, 0},
      {"d3d_transform_set_rotation_z", 1, 0, 0},
  };
  for (const RCase& c : cases) {
    Call(c.name, {90.0});
    ExpectPoint(WorldOf(0, 1, 0), c.x, c.y, c.z);
  }
  // The axis (0, 0, 5) acts as the unit z axis, giving the same result as
  // d3d_transform_set_rotation_z.
  Call("d3d_transform_set_rotation_axis", {0.0, 0.0, 5.0, 90.0});
  ExpectPoint(WorldOf(0, 1, 0), 1, 0, 0);
  // A zero axis gives a defined matrix, not NaNs.
  Call("d3d_transform_set_rotation_axis", {0.0, 0.0, 0.0, 60.0});
  // The expected point is (2, 0, 0) times cos 60° = 0.5, a finite result.
  ExpectPoint(WorldOf(2, 0, 0), 1, 0, 0);

  Call("d3d_transform_set_scaling", {2.0, 3.0, 4.0});
  Call("d3d_transform_add_translation", {1.0, 1.0, 1.0});
  // Scaling comes first, then the added translation: (1, 1, 1) becomes (2, 3, 4), then (3, 4, 5).
  ExpectPoint(WorldOf(1, 1, 1), 3, 4, 5);
  Call("d3d_transform_set_identity", {});
  ExpectPoint(WorldOf(7, 8, 9), 7, 8, 9);
}

TEST_F(D3DTest, StackHolds1001MatricesAndRefusesBeyond) {
  EXPECT_EQ(CallReal("d3d_transform_stack_empty", {}), 1);
  // On an empty stack pop, top and discard each return 0.
  for (const char* f : {"d3d_transform_stack_pop", "d3d_transform_stack_top", "d3d_transform_stack_discard"})
    EXPECT_EQ(CallReal(f, {}), 0) << f;

  // Pushes translations 0 to 1000; the world at each push is what the stack keeps.
  for (int i = 0; i < 1001; ++i) {
    Call("d3d_transform_set_translation", {static_cast<double>(i), 0.0, 0.0});
    ASSERT_EQ(CallReal("d3d_transform_stack_push", {}), 1) << i;
  }
  // The 1002nd push is refused and returns 0.
  EXPECT_EQ(CallReal("d3d_transform_stack_push", {}), 0);
  EXPECT_EQ(CallReal("d3d_transform_stack_empty", {}), 0);

  Call("d3d_transform_set_identity", {});
  // Top copies the newest entry (translation 1000) into the world without removing it; discard
  // then removes it, so pop restores 999.
  EXPECT_EQ(CallReal("d3d_transform_stack_top", {}), 1);
  ExpectPoint(WorldOf(0, 0, 0), 1000, 0, 0);
  EXPECT_EQ(CallReal("d3d_transform_stack_discard", {}), 1);
  EXPECT_EQ(CallReal("d3d_transform_stack_pop", {}), 1);
  ExpectPoint(WorldOf(0, 0, 0), 999, 0, 0);
  Call("d3d_transform_stack_clear", {});
  EXPECT_EQ(CallReal("d3d_transform_stack_empty", {}), 1);
}

TEST_F(D3DTest, PrimitiveKeepsThe32001FirstVerticesAndMarksOwnColours) {
  CGraphicsRecorder rec;
  D3DSetRecorder(&rec);
  // Recorded as 0xFFFF0000: the drawing colour with alpha 255.
  DrawSetColour(0x0000FF);  // red
  Call("d3d_primitive_begin", {1.0});
  for (int i = 0; i < 32002; ++i) Call("d3d_vertex", {static_cast<double>(i), 0.0, 0.0});
  EXPECT_EQ(D3DPrimitiveVertexCount(), 32001);
  Call("d3d_primitive_end", {});
  ASSERT_EQ(rec.m_NumPointVerts, 32001);
  EXPECT_EQ(rec.m_pPointVB[32000].x, 32000.0f);
  EXPECT_EQ(rec.m_pPointVB[0].colour, 0xFFFF0000u);  // drawing colour, mark clear

  Call("d3d_primitive_begin", {1.0});
  Call("d3d_vertex_normal_texture_color", {1.0, 2.0, 3.0, 0.0, 0.0, 1.0, 0.25, 0.5, 0xFF0000 * 1.0, 0.5});
  Call("d3d_primitive_end", {});
  // Index 32001: the recorder keeps adding to the points of the earlier primitive until destroyed.
  const R3DVertex& v = rec.m_pPointVB[32001];
  EXPECT_EQ(v.colour, 0x800000FFu | D3D_OWN_COLOUR);  // blue at alpha 128, marked
  EXPECT_EQ(v.nz, 1.0f);
  EXPECT_EQ(v.u, 0.25f);
  EXPECT_EQ(v.v, 0.5f);

  // Kinds outside 1..6 add nothing.
  Call("d3d_primitive_begin", {7.0});
  Call("d3d_vertex", {0.0, 0.0, 0.0});
  Call("d3d_primitive_end", {});
  // Still 32002, the 32001 points of the first primitive plus the one coloured vertex.
  EXPECT_EQ(rec.m_NumPointVerts, 32002);
  // With the recorder detached the next primitive is drawn on the device.
  D3DSetRecorder(nullptr);

  // Drawn at once, a fan of the most vertices fills what it covers.
  DrawSetColour(0x00FF00);
  Call("d3d_primitive_begin", {6.0});
  Call("d3d_vertex", {48.0, 32.0, 0.0});
  // The centre plus 32002 rim points are given; only the centre and the first 32000 rim points are
  // kept.
  for (int i = 0; i <= 32001; ++i) {
    double t = 2 * M_PI * i / 32000;
    Call("d3d_vertex", {48 + 40 * std::cos(t), 32 + 40 * std::sin(t), 0.0});
  }
  Call("d3d_primitive_end", {});
  TBitmap32 f = Frame();
  // (48, 10) lies 22 above the centre, inside radius 40; (2, 2) is about 55 away, outside the
  // circle.
  EXPECT_TRUE(Near(f.GetPixel(48, 10), TColor32{0, 255, 0, 255})) << Show(f.GetPixel(48, 10));
  EXPECT_TRUE(Near(f.GetPixel(2, 2), TColor32{0x40, 0x20, 0x10, 255})) << Show(f.GetPixel(2, 2));
}

TEST_F(D3DTest, RecorderTurnsStripsFansAndLineStripsIntoLists) {
  CGraphicsRecorder rec;
  R3DVertex p[5];
  for (int i = 0; i < 5; ++i) p[i].x = static_cast<float>(i);
  auto xs = [](const std::vector<R3DVertex>& a, int from, int n) {
    std::string s;
    for (int i = from; i < from + n; ++i) s += std::to_string(static_cast<int>(a[i].x));
    return s;
  };
  rec.AddPrims(PRIM_TRIANGLESTRIP, 5, p);
  // A strip of 5 gives three triangles 012, 321, 234.
  EXPECT_EQ(xs(rec.m_pTriangleVB, 0, rec.m_NumTriVerts), "012321234");
  rec.AddPrims(PRIM_TRIANGLEFAN, 4, p);
  // A fan of 4 gives 012 and 023, starting after the strip's 9 vertices.
  EXPECT_EQ(xs(rec.m_pTriangleVB, 9, 6), "012023");
  rec.AddPrims(PRIM_LINESTRIP, 3, p);
  // A line strip of 3 gives the segments 01 and 12.
  EXPECT_EQ(xs(rec.m_pLineVB, 0, rec.m_NumLineVerts), "0112");
  // Too short to make anything.
  rec.AddPrims(PRIM_TRIANGLESTRIP, 2, p);
  rec.AddPrims(PRIM_LINESTRIP, 1, p);
  // 9 + 6 = 15; the two short calls added nothing.
  EXPECT_EQ(rec.m_NumTriVerts, 15);
  EXPECT_EQ(rec.m_NumLineVerts, 4);
  // Capacity: first the number added, then doubled.
  EXPECT_EQ(rec.m_ActLineSpace, 4u);
  // The first triangle add reserved 9; 15 no longer fit, so the space doubled to 18.
  EXPECT_EQ(rec.m_ActTriSpace, 18u);
}
