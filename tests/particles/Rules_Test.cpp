// The rules a system applies in its update: destroyers, changers,
// deflectors and attractors, each as a table of cases read back through the
// particle count (and, where the count cannot tell, the particle itself).
#include <cmath>

#include "Particle_Fixture.h"

namespace {

constexpr double kRect = 0, kEllipse = 1, kDiamond = 2, kLine = 3;

struct RRegionCase {
  double shape;
  double x, y;
  double xmin, xmax, ymin, ymax;
  int survivors;
};

TEST_F(ParticleTest, DestroyersRemoveWhatIsInsideTheirShape) {
  const RRegionCase cases[] = {
      {kRect, 2, 2, 0, 100, 0, 100, 0},        // corner of the rectangle
      {kRect, 100, 100, 0, 100, 0, 100, 0},    // the bounds belong to it
      {kRect, 101, 50, 0, 100, 0, 100, 1},
      {kEllipse, 2, 2, 0, 100, 0, 100, 1},     // the corner is outside the ellipse
      {kEllipse, 50, 2, 0, 100, 0, 100, 0},
      {kEllipse, 85, 85, 0, 100, 0, 100, 0},   // p² + q² = 0.98
      {kEllipse, 90, 90, 0, 100, 0, 100, 1},   // 1.28
      {kDiamond, 50, 2, 0, 100, 0, 100, 0},
      {kDiamond, 20, 20, 0, 100, 0, 100, 1},   // |p| + |q| = 1.2
      {kDiamond, 30, 30, 0, 100, 0, 100, 0},   // 0.8
      {kLine, 2, 2, 0, 100, 0, 100, 0},        // a line destroyer acts on its rectangle
      {kRect, 50, 50, 100, 0, 0, 100, 1},      // inverted: does nothing
      {kRect, 50, 50, 0, 100, 50, 50, 1},      // empty: does nothing
  };
  for (const RRegionCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "shape " << c.shape << " at " << c.x << "," << c.y);
    ParticlesReset();
    double t = StillType();
    double ps = Call("part_system_create", {});
    double d = Call("part_destroyer_create", {ps});
    Call("part_destroyer_region", {ps, d, c.xmin, c.xmax, c.ymin, c.ymax, c.shape});
    Call("part_particles_create", {ps, c.x, c.y, t, 1});
    Update(ps);
    EXPECT_EQ(Count(ps), c.survivors);
  }
}

// A changed particle of kind "all" takes the second type's life of 1 step
// and is gone one update later; the other kinds keep the age and life.
TEST_F(ParticleTest, ChangersTurnMatchingParticlesIntoTheSecondType) {
  struct RCase {
    const char* what;
    double kind, shape;
    double x, y;
    bool matchingType;
    bool secondExists;
    int afterTwo;
  };
  const RCase cases[] = {
      {"all, inside", 0, kRect, 50, 50, true, true, 0},
      {"all, other type", 0, kRect, 50, 50, false, true, 1},
      {"all, outside", 0, kRect, 150, 50, true, true, 1},
      {"all, corner of an ellipse", 0, kEllipse, 2, 2, true, true, 1},
      {"all, line counts as rectangle", 0, kLine, 2, 2, true, true, 0},
      {"all, missing second type", 0, kRect, 50, 50, true, false, 1},
      {"shape keeps the life", 1, kRect, 50, 50, true, true, 1},
      {"motion keeps the life", 2, kRect, 50, 50, true, true, 1},
  };
  for (const RCase& c : cases) {
    SCOPED_TRACE(c.what);
    ParticlesReset();
    double a = StillType(100);
    double b = StillType(1);
    double other = StillType(100);
    double ps = Call("part_system_create", {});
    double ch = Call("part_changer_create", {ps});
    Call("part_changer_region", {ps, ch, 0, 100, 0, 100, c.shape});
    Call("part_changer_types", {ps, ch, a, c.secondExists ? b : 99});
    Call("part_changer_kind", {ps, ch, c.kind});
    Call("part_particles_create", {ps, c.x, c.y, c.matchingType ? a : other, 1});
    Update(ps, 2);
    EXPECT_EQ(Count(ps), c.afterTwo);
  }
}

TEST_F(ParticleTest, ChangerKindsTakeOnlyTheirPart) {
  double a = StillType(100);
  double b = Call("part_type_create", {});
  Call("part_type_life", {b, 7, 7});
  Call("part_type_speed", {b, 4, 4, 0, 0});
  Call("part_type_direction", {b, 90, 90, 0, 0});
  Call("part_type_size", {b, 3, 3, 0, 0});
  Call("part_type_color1", {b, 255});
  for (double kind : {1.0, 2.0}) {
    double ps = Call("part_system_create", {});
    double ch = Call("part_changer_create", {ps});
    Call("part_changer_region", {ps, ch, 0, 100, 0, 100, kRect});
    Call("part_changer_types", {ps, ch, a, b});
    Call("part_changer_kind", {ps, ch, kind});
    Call("part_particles_create", {ps, 50, 50, a, 1});
    Update(ps);
    const RParticle& p = First(ps);
    EXPECT_EQ(p.parttype, static_cast<int>(b));
    EXPECT_EQ(p.lifetime, 100);
    EXPECT_EQ(p.age, 1);
    if (kind == 1) {
      EXPECT_EQ(p.size, 3);
      EXPECT_EQ(p.color, 255);
      EXPECT_EQ(p.speed, 0);
    } else {
      EXPECT_EQ(p.size, 1);
      EXPECT_EQ(p.speed, 4);
      EXPECT_EQ(p.dir, 90);
    }
  }
}

// A particle moving right at 10 from x = 50 would end inside the destroyer
// at x >= 58; a horizontal deflector on its way sends it back to x = 40.
TEST_F(ParticleTest, DeflectorsSendParticlesBack) {
  struct RCase {
    const char* what;
    double kind;
    double xmin, xmax;
    int survivors;
  };
  const RCase cases[] = {
      {"horizontal", 1, 55, 65, 1},
      {"vertical does not turn a horizontal motion", 0, 55, 65, 0},
      {"missed", 1, 70, 80, 0},
      {"inverted region", 1, 65, 55, 0},
  };
  for (const RCase& c : cases) {
    SCOPED_TRACE(c.what);
    ParticlesReset();
    double t = StillType();
    Call("part_type_speed", {t, 10, 10, 0, 0});
    double ps = Call("part_system_create", {});
    double df = Call("part_deflector_create", {ps});
    Call("part_deflector_region", {ps, df, c.xmin, c.xmax, 0, 100});
    Call("part_deflector_kind", {ps, df, c.kind});
    double d = Call("part_destroyer_create", {ps});
    Call("part_destroyer_region", {ps, d, 58, 200, 0, 100, kRect});
    Call("part_particles_create", {ps, 50, 50, t, 1});
    Update(ps);
    EXPECT_EQ(Count(ps), c.survivors);
  }
}

TEST_F(ParticleTest, DeflectionTurnsTheDirectionAndFrictionSlows) {
  struct RCase {
    double kind, friction;
    double dir, speed;
  };
  const RCase cases[] = {{1, 0, 150, 10}, {0, 0, 330, 10}, {1, 4, 150, 6}, {0, 25, 330, 0}};
  for (const RCase& c : cases) {
    ParticlesReset();
    double t = StillType();
    Call("part_type_speed", {t, 10, 10, 0, 0});
    Call("part_type_direction", {t, 30, 30, 0, 0});
    double ps = Call("part_system_create", {});
    double df = Call("part_deflector_create", {ps});
    Call("part_deflector_region", {ps, df, 0, 100, 0, 100});
    Call("part_deflector_kind", {ps, df, c.kind});
    Call("part_deflector_friction", {ps, df, c.friction});
    Call("part_particles_create", {ps, 50, 50, t, 1});
    Update(ps);
    const RParticle& p = First(ps);
    EXPECT_NEAR(p.dir, c.dir, 1e-9) << c.kind;
    EXPECT_NEAR(p.speed, c.speed, 1e-9) << c.kind;
    // The move is mirrored about the start along the turned axis.
    if (c.kind == 1) EXPECT_NEAR(p.x, 50 - 10 * std::cos(M_PI / 6), 1e-9);
    else EXPECT_NEAR(p.y, 50 + 10 * std::sin(M_PI / 6), 1e-9);
  }
}

// An attractor 100 to the right of a still particle, reach 150, force 6.
TEST_F(ParticleTest, AttractorsPullByKindAndReach) {
  struct RCase {
    const char* what;
    double kind, dist;
    bool additive;
    double x1, x2;  // after one and two updates
    double speed2;
  };
  const double lin = 6 * 50.0 / 150, quad = 6 * (50.0 / 150) * (50.0 / 150);
  const RCase cases[] = {
      {"constant, additive", 0, 150, true, 6, 18, 12},
      {"constant, displacing only", 0, 150, false, 6, 12, 0},
      {"out of reach", 0, 50, true, 0, 0, 0},
      {"linear", 1, 150, false, lin, 2 * lin, 0},
      {"quadratic", 2, 150, true, quad, 3 * quad, 2 * quad},
  };
  for (const RCase& c : cases) {
    SCOPED_TRACE(c.what);
    ParticlesReset();
    double t = StillType();
    double ps = Call("part_system_create", {});
    double at = Call("part_attractor_create", {ps});
    Call("part_attractor_position", {ps, at, 100, 50});
    Call("part_attractor_force", {ps, at, 6, c.dist, c.kind, c.additive ? 1.0 : 0.0});
    Call("part_particles_create", {ps, 0, 50, t, 1});
    Update(ps);
    EXPECT_NEAR(First(ps).x, c.x1, 1e-9);
    Update(ps);
    // Linear and quadratic pushes grow as the particle comes closer.
    if (c.kind == 0) {
      EXPECT_NEAR(First(ps).x, c.x2, 1e-9);
      EXPECT_NEAR(First(ps).speed, c.speed2, 1e-9);
    } else {
      EXPECT_GT(First(ps).x, c.x2 - 1e-9);
    }
    EXPECT_NEAR(First(ps).y, 50, 1e-9);
    EXPECT_EQ(First(ps).dir, 0);
  }
}

TEST_F(ParticleTest, DestroyedRecordsStopActingAndTheirSlotIsReused) {
  double t = StillType();
  double ps = Call("part_system_create", {});
  double d0 = Call("part_destroyer_create", {ps});
  double d1 = Call("part_destroyer_create", {ps});
  EXPECT_EQ(d0, 0);
  EXPECT_EQ(d1, 1);
  Call("part_destroyer_region", {ps, d0, 0, 100, 0, 100, kRect});
  Call("part_destroyer_destroy", {ps, d0});
  EXPECT_EQ(Call("part_destroyer_exists", {ps, d0}), 0);
  EXPECT_EQ(Call("part_destroyer_exists", {ps, d1}), 1);
  Call("part_particles_create", {ps, 50, 50, t, 1});
  Update(ps);
  EXPECT_EQ(Count(ps), 1);
  // The freed slot comes back first, with defaults (an empty region).
  EXPECT_EQ(Call("part_destroyer_create", {ps}), 0);
  Update(ps);
  EXPECT_EQ(Count(ps), 1);
  Call("part_destroyer_destroy_all", {ps});
  EXPECT_EQ(Call("part_destroyer_exists", {ps, d1}), 0);
  EXPECT_EQ(Call("part_destroyer_create", {ps}), 0);
}

}  // namespace
