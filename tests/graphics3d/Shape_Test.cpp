// The ready-made shapes, recorded instead of drawn so that every vertex can
// be looked at: order, normals, texture coordinates and step counts.
#include <cmath>

#include "graphics/GraphicsRecorder.h"
#include "tests/graphics3d/D3D_Fixture.h"

namespace {
struct RV { float x, y, z, nx, ny, nz, u, v; };

bool Same(const R3DVertex& a, const RV& b) {
  auto eq = [](float p, float q) { return std::fabs(p - q) < 1e-4f; };
  return eq(a.x, b.x) && eq(a.y, b.y) && eq(a.z, b.z) && eq(a.nx, b.nx) && eq(a.ny, b.ny) && eq(a.nz, b.nz) &&
         eq(a.u, b.u) && eq(a.v, b.v);
}

std::string Show(const R3DVertex& a) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "(%g %g %g | %g %g %g | %g %g)", a.x, a.y, a.z, a.nx, a.ny, a.nz, a.u, a.v);
  return buf;
}

class ShapeTest : public D3DTest {
 protected:
  void SetUp() override {
    D3DTest::SetUp();
    D3DSetRecorder(&rec);
  }
  void TearDown() override {
    D3DSetRecorder(nullptr);
    D3DTest::TearDown();
  }
  // The corners of a fan recorded as triangles (P0, Pk, Pk+1).
  const R3DVertex& FanCorner(int fanStart, int k) const {
    return k == 0 ? rec.m_pTriangleVB[fanStart] : k == 1 ? rec.m_pTriangleVB[fanStart + 1]
                                                         : rec.m_pTriangleVB[fanStart + 3 * (k - 2) + 2];
  }
  CGraphicsRecorder rec;
};
}  // namespace

TEST_F(ShapeTest, BlockFacesInOrderWithNormalsAndRepeats) {
  Device().SetTextureRepeat(false);
  Call("d3d_draw_block", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, -1.0, 2.0, 3.0});
  ASSERT_EQ(rec.m_NumTriVerts, 36);  // six fans of two triangles
  const RV faces[6][4] = {
      {{1, 2, 3, 0, 0, -1, 0, 0}, {1, 5, 3, 0, 0, -1, 0, 3}, {4, 5, 3, 0, 0, -1, 2, 3}, {4, 2, 3, 0, 0, -1, 2, 0}},
      {{1, 2, 6, 0, 0, 1, 0, 0}, {4, 2, 6, 0, 0, 1, 2, 0}, {4, 5, 6, 0, 0, 1, 2, 3}, {1, 5, 6, 0, 0, 1, 0, 3}},
      {{1, 5, 3, 0, 1, 0, 0, 0}, {1, 5, 6, 0, 1, 0, 0, 3}, {4, 5, 6, 0, 1, 0, 2, 3}, {4, 5, 3, 0, 1, 0, 2, 0}},
      {{4, 5, 3, 1, 0, 0, 0, 0}, {4, 5, 6, 1, 0, 0, 0, 3}, {4, 2, 6, 1, 0, 0, 2, 3}, {4, 2, 3, 1, 0, 0, 2, 0}},
      {{4, 2, 3, 0, -1, 0, 0, 0}, {4, 2, 6, 0, -1, 0, 0, 3}, {1, 2, 6, 0, -1, 0, 2, 3}, {1, 2, 3, 0, -1, 0, 2, 0}},
      {{1, 2, 3, -1, 0, 0, 0, 0}, {1, 2, 6, -1, 0, 0, 0, 3}, {1, 5, 6, -1, 0, 0, 2, 3}, {1, 5, 3, -1, 0, 0, 2, 0}},
  };
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k)
      EXPECT_TRUE(Same(FanCorner(f * 6, k), faces[f][k])) << "face " << f << " corner " << k << " "
                                                          << Show(FanCorner(f * 6, k));
  // The repeat setting is put back.
  EXPECT_FALSE(Device().Settings().textureRepeat);
}

TEST_F(ShapeTest, CylinderConeAndEllipsoidStepsAreClamped) {
  // Cylinder: top fan (steps + 2 vertices), side strip (2 steps + 2), bottom
  // fan (steps + 2); as triangles: 3 steps + 6 x steps + 3 steps.
  struct RCase { const char* name; double closed, steps; int triangles; };
  const RCase cases[] = {
      {"d3d_draw_cylinder", 1, 2, 3 * 4},     // 3 steps
      {"d3d_draw_cylinder", 1, 200, 128 * 4},
      {"d3d_draw_cylinder", 0, 8, 8 * 2},
      {"d3d_draw_cone", 1, 8, 8 * 3},
      {"d3d_draw_cone", 0, 1, 3 * 2},
  };
  for (const RCase& c : cases) {
    rec.Destroy();
    Call(c.name, {-1.0, -1.0, 0.0, 1.0, 1.0, 2.0, -1.0, 1.0, 1.0, c.closed, c.steps});
    EXPECT_EQ(rec.m_NumTriVerts, c.triangles * 3) << c.name << " steps " << c.steps;
  }
  // Ellipsoid: (steps + 1) div 2 rings of one strip with 2 steps triangles.
  for (auto [steps, rings, used] : {std::tuple{2.0, 2, 3}, {7.0, 4, 7}, {500.0, 64, 128}}) {
    rec.Destroy();
    Call("d3d_draw_ellipsoid", {-1.0, -1.0, -1.0, 1.0, 1.0, 1.0, -1.0, 1.0, 1.0, steps});
    EXPECT_EQ(rec.m_NumTriVerts, rings * 2 * used * 3) << steps;
  }
}

TEST_F(ShapeTest, CylinderVerticesFollowTheRim) {
  Call("d3d_draw_cylinder", {0.0, 0.0, 0.0, 4.0, 2.0, 3.0, -1.0, 2.0, 1.0, 1.0, 4.0});
  // Top fan first: centre, then P0 (at angle 0) at z2.
  EXPECT_TRUE(Same(FanCorner(0, 0), {2, 1, 3, 0, 0, 1, 0, 1})) << Show(FanCorner(0, 0));
  EXPECT_TRUE(Same(FanCorner(0, 1), {4, 1, 3, 0, 0, 1, 0, 1})) << Show(FanCorner(0, 1));
  EXPECT_TRUE(Same(FanCorner(0, 2), {2, 2, 3, 0, 0, 1, 0, 1})) << Show(FanCorner(0, 2));
  // The side strip's first triangle: P0 at z2, P0 at z1, P1 at z2.
  const int side = 4 * 3;
  EXPECT_TRUE(Same(rec.m_pTriangleVB[side], {4, 1, 3, 1, 0, 0, 0, 1})) << Show(rec.m_pTriangleVB[side]);
  EXPECT_TRUE(Same(rec.m_pTriangleVB[side + 1], {4, 1, 0, 1, 0, 0, 0, 0})) << Show(rec.m_pTriangleVB[side + 1]);
  EXPECT_TRUE(Same(rec.m_pTriangleVB[side + 2], {2, 2, 3, 0, 1, 0, 0.5, 1})) << Show(rec.m_pTriangleVB[side + 2]);
  // The bottom fan runs from P(steps) down to P0.
  const int bottom = side + 8 * 3;
  EXPECT_TRUE(Same(FanCorner(bottom, 0), {2, 1, 0, 0, 0, -1, 0, 0})) << Show(FanCorner(bottom, 0));
  EXPECT_TRUE(Same(FanCorner(bottom, 2), {2, 0, 0, 0, 0, -1, 0, 0})) << Show(FanCorner(bottom, 2));
}

TEST_F(ShapeTest, WallFloorAndEllipsoidPole) {
  Call("d3d_draw_wall", {0.0, 0.0, 0.0, 3.0, 4.0, 2.0, -1.0, 2.0, 1.0});
  const RV wall[4] = {{0, 0, 0, 0.8f, -0.6f, 0, 0, 0}, {3, 4, 0, 0.8f, -0.6f, 0, 2, 0},
                      {3, 4, 2, 0.8f, -0.6f, 0, 2, 1}, {0, 0, 2, 0.8f, -0.6f, 0, 0, 1}};
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(Same(FanCorner(0, k), wall[k])) << k << Show(FanCorner(0, k));

  rec.Destroy();
  Call("d3d_draw_floor", {0.0, 0.0, 0.0, 2.0, 3.0, 1.0, -1.0, 4.0, 5.0});
  const RV floor[4] = {{0, 0, 0, 0, 0, 1, 0, 0}, {0, 3, 0, 0, 0, 1, 0, 5}, {2, 3, 1, 0, 0, 1, 4, 5},
                       {2, 0, 1, 0, 0, 1, 4, 0}};
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(Same(FanCorner(0, k), floor[k])) << k << Show(FanCorner(0, k));

  // A wall with both corners at one place draws nothing and leaves the
  // repeat setting alone.
  rec.Destroy();
  Device().SetTextureRepeat(false);
  Call("d3d_draw_wall", {5.0, 5.0, 0.0, 5.0, 5.0, 9.0, -1.0, 1.0, 1.0});
  EXPECT_EQ(rec.m_NumTriVerts, 0);
  EXPECT_FALSE(Device().Settings().textureRepeat);

  // Ring 0 of an ellipsoid starts at the pole z = z2.
  Call("d3d_draw_ellipsoid", {-1.0, -2.0, -3.0, 1.0, 2.0, 3.0, -1.0, 1.0, 1.0, 8.0});
  EXPECT_TRUE(Same(rec.m_pTriangleVB[0], {0, 0, 3, 0, 0, 1, 0, 0})) << Show(rec.m_pTriangleVB[0]);
}
