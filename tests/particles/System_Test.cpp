// Types and systems through the script functions: life and death, motion,
// colours, emitters, effects, the depth walk of the room drawing, and what
// bad input does.
#include <cmath>
#include <limits>

#include "Particle_Fixture.h"
#include "data/BM32_Color.h"
#include "graphics/Graphics_Room.h"
#include "world/Step_Main.h"

namespace {

// Twenty-five particles of life 1 are all present right after creation and all removed by the
// first update, so a life counts updates.
TEST_F(ParticleTest, AParticleOfLifeOneLeavesAtTheFirstUpdate) {
  double t = StillType(1);
  double ps = Call("part_system_create", {});
  Call("part_particles_create", {ps, 10, 10, t, 25});
  EXPECT_EQ(Count(ps), 25);
  Update(ps);
  EXPECT_EQ(Count(ps), 0);
}

TEST_F(ParticleTest, DeathAndStepParticles) {
  double child = StillType(100);
  double t = StillType(1);
  // Each dying particle of t leaves 3 particles of child where it was.
  Call("part_type_death", {t, 3, child});
  double ps = Call("part_system_create", {});
  Call("part_particles_create", {ps, 10, 10, t, 5});
  Update(ps);
  // Five parents of life 1 die at the first update and leave 5 × 3 = 15 children, the parents
  // themselves gone.
  EXPECT_EQ(Count(ps), 15);
  // The children are not aged in the pass that made them.
  EXPECT_EQ(First(ps).age, 0);

  // -4: one particle for about every fourth death.
  Call("part_type_death", {t, -4, child});
  Call("part_particles_clear", {ps});
  // Each of the 4000 deaths has about a one-in-four chance of a child, so about 4000 / 4 = 1000
  // are expected, with 100 either way allowed for the random draws.
  Call("part_particles_create", {ps, 10, 10, t, 4000});
  Update(ps);
  EXPECT_NEAR(Count(ps), 1000, 100);

  // Step particles come from the living only.
  double walker = StillType(3);
  Call("part_type_step", {walker, 2, child});
  Call("part_particles_clear", {ps});
  Call("part_particles_create", {ps, 10, 10, walker, 1});
  Update(ps, 3);  // two steps alive, then death
  // Each of the two updates the walker survives adds 2 children, 2 × 2 = 4; the third removes the
  // walker and, with no death type set, adds nothing.
  EXPECT_EQ(Count(ps), 4);
}

TEST_F(ParticleTest, SpeedIncrementStopsAtZero) {
  double t = StillType();
  // Start speed 3, increment -1: the speed drops before each move, so the moves are 2, 1, then 0,
  // and the speed then stays at 0 instead of turning negative.
  Call("part_type_speed", {t, 3, 3, -1, 0});
  double ps = Call("part_system_create", {});
  Call("part_particles_create", {ps, 0, 0, t, 1});
  const double expected[] = {2, 3, 3, 3, 3};  // moved 2, then 1, then stays
  for (double x : expected) {
    Update(ps);
    EXPECT_NEAR(First(ps).x, x, 1e-9);
  }
  EXPECT_EQ(First(ps).speed, 0);
}

TEST_F(ParticleTest, GravityPullsDownAndTurnsTheDirection) {
  double t = StillType();
  Call("part_type_gravity", {t, 0.5, 270});
  double ps = Call("part_system_create", {});
  Call("part_particles_create", {ps, 0, 0, t, 1});
  // Gravity 0.5 towards 270 adds to the speed before each move: 0.5 at the first update and 1 at
  // the second, 0.5 + 1 = 1.5 down the screen with x unchanged.
  Update(ps, 2);
  EXPECT_NEAR(First(ps).y, 1.5, 1e-9);
  EXPECT_NEAR(First(ps).x, 0, 1e-9);
  EXPECT_NEAR(First(ps).dir, 270, 1e-9);
  EXPECT_NEAR(First(ps).speed, 1, 1e-9);
}

TEST_F(ParticleTest, ColourModesAtBirthAndDuringLife) {
  double ps = Call("part_system_create", {});
  double two = StillType(10);
  Call("part_type_color2", {two, 0x0000FF, 0xFF0000});
  // The colour given at creation holds at birth; for a two-colour type the type's colours take
  // over during life, halfway at half the life, while a one-colour type keeps the given colour.
  Call("part_particles_create_color", {ps, 0, 0, two, 0x00FF00, 1});
  EXPECT_EQ(First(ps).color, 0x00FF00);
  Update(ps, 5);  // half its life: halfway between the two
  EXPECT_EQ(First(ps).color, ColorMerge(0x0000FF, 0xFF0000, 0.5));

  Call("part_particles_clear", {ps});
  double one = StillType(10);
  Call("part_type_color1", {one, 0x0000FF});
  Call("part_particles_create_color", {ps, 0, 0, one, 0x00FF00, 1});
  Update(ps, 3);
  EXPECT_EQ(First(ps).color, 0x00FF00);

  Call("part_particles_clear", {ps});
  double three = StillType(10);
  // With three colours the first holds at birth and the middle one is reached at half the life, 5
  // of 10 updates.
  Call("part_type_color3", {three, 0x0000FF, 0x00FF00, 0xFF0000});
  Call("part_particles_create", {ps, 0, 0, three, 1});
  EXPECT_EQ(First(ps).color, 0x0000FF);
  Update(ps, 5);
  EXPECT_EQ(First(ps).color, 0x00FF00);

  Call("part_particles_clear", {ps});
  double rgb = StillType(10);
  // The arguments are red, green and blue ranges as minimum and maximum; the check unpacks red
  // from the low byte, green from the next and blue from the third, green's range being the single
  // value 30.
  Call("part_type_color_rgb", {rgb, 10, 20, 30, 30, 200, 255});
  Call("part_particles_create", {ps, 0, 0, rgb, 200});
  for (const RParticle& p : ParticleSystemGet(static_cast<int>(ps))->particles) {
    int r = p.color & 255, g = p.color >> 8 & 255, b = p.color >> 16 & 255;
    EXPECT_TRUE(r >= 10 && r <= 20 && g == 30 && b >= 200) << p.color;
  }
}

TEST_F(ParticleTest, AlphaFollowsTheThreeValuesOverLife) {
  double t = StillType(10);
  // Alpha goes from 1 at birth through 0.5 at half life towards 0, falling 0.1 per update of the
  // 10-update life.
  Call("part_type_alpha3", {t, 1, 0.5, 0});
  double ps = Call("part_system_create", {});
  Call("part_particles_create", {ps, 0, 0, t, 1});
  EXPECT_EQ(First(ps).alpha, 1);
  const double expected[] = {0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1};
  for (double a : expected) {
    Update(ps);
    EXPECT_NEAR(First(ps).alpha, a, 1e-9);
  }
}

TEST_F(ParticleTest, EmitterShapesAndDistributions) {
  double t = StillType();
  double ps = Call("part_system_create", {});
  double em = Call("part_emitter_create", {ps});
  // The lambda's auto return type makes a copy of the particle vector, so each result stays usable
  // after the next burst clears the system.
  auto burst = [&](double shape, double distr) {
    Call("part_particles_clear", {ps});
    Call("part_emitter_region", {ps, em, 0, 100, 0, 100, shape, distr});
    Call("part_emitter_burst", {ps, em, t, 2000});
    return ParticleSystemGet(static_cast<int>(ps))->particles;
  };
  // Share of particles in the middle fifth along x.
  auto middle = [](const std::vector<RParticle>& ps) {
    int n = 0;
    for (const RParticle& p : ps) n += p.x >= 40 && p.x <= 60;
    return static_cast<double>(n) / ps.size();
  };
  // Shape 1 keeps every point within radius 50 of the centre (50, 50), shape 2 within the diamond,
  // and shape 3 on the diagonal from (0, 0) to (100, 100).
  for (const RParticle& p : burst(1, 0)) {
    EXPECT_LE((p.x - 50) * (p.x - 50) + (p.y - 50) * (p.y - 50), 2500 + 1e-9);
  }
  for (const RParticle& p : burst(2, 0)) EXPECT_LE(std::fabs(p.x - 50) + std::fabs(p.y - 50), 50 + 1e-9);
  for (const RParticle& p : burst(3, 0)) EXPECT_NEAR(p.x, p.y, 1e-9);  // the diagonal
  // An even spread puts about a fifth of the 2000 in the 20 of 100 pixels around x = 50;
  // distribution 1 crowds that middle and distribution 2 on the line leaves it nearly empty.
  double linear = middle(burst(0, 0));
  double gaussian = middle(burst(0, 1));
  double inverse = middle(burst(3, 2));
  EXPECT_NEAR(linear, 0.2, 0.04);
  EXPECT_GT(gaussian, 0.35);
  EXPECT_LT(inverse, 0.08);
  EXPECT_EQ(burst(0, 1).size(), 2000u);

  // A stream bursts at the end of every update.
  Call("part_particles_clear", {ps});
  Call("part_emitter_stream", {ps, em, t, 7});
  Update(ps, 3);
  // A stream of 7 per update for 3 updates gives 7 × 3 = 21.
  EXPECT_EQ(Count(ps), 21);
  // A point region is empty: it emits nothing.
  Call("part_emitter_region", {ps, em, 50, 50, 50, 50, 0, 0});
  Update(ps);
  EXPECT_EQ(Count(ps), 21);
}

TEST_F(ParticleTest, NegativeAndHugeCounts) {
  double t = StillType();
  double ps = Call("part_system_create", {});
  Call("part_particles_create", {ps, 0, 0, t, -1});  // a chance of 1 in 1
  EXPECT_EQ(Count(ps), 1);
  int made = 0;
  // 400 tries at -4, one chance in four each, should give about 400 / 4 = 100, with 30 allowed for
  // chance.
  for (int i = 0; i < 400; ++i) {
    Call("part_particles_clear", {ps});
    Call("part_particles_create", {ps, 0, 0, t, -4});
    made += Count(ps);
  }
  EXPECT_NEAR(made, 100, 30);
  Call("part_particles_clear", {ps});
  // A count of 1e9 is cut to kMaxParticles, both for direct creation and for an emitter burst into
  // a system that is already full.
  Call("part_particles_create", {ps, 0, 0, t, 1e9});
  EXPECT_EQ(Count(ps), kMaxParticles);
  double em = Call("part_emitter_create", {ps});
  Call("part_emitter_region", {ps, em, 0, 10, 0, 10, 0, 0});
  Call("part_emitter_burst", {ps, em, t, 1e9});
  EXPECT_EQ(Count(ps), kMaxParticles);
  Call("part_particles_clear", {ps});
}

TEST_F(ParticleTest, MissingTypesSystemsAndRecordsDoNothing) {
  double t = StillType();
  double ps = Call("part_system_create", {});
  // The checks show that none of -1, 7 and 1e12 names a type, system or record here, 1e12 also
  // lying far beyond the int range; lookups report 0, creates on a missing system return -1, and
  // the setters must leave ps without particles.
  const double missing[] = {-1, 7, 1e12};
  for (double m : missing) {
    SCOPED_TRACE(m);
    EXPECT_EQ(Call("part_type_exists", {m}), 0);
    EXPECT_EQ(Call("part_system_exists", {m}), 0);
    EXPECT_EQ(Call("part_particles_count", {m}), 0);
    EXPECT_EQ(Call("part_emitter_create", {m}), -1);
    EXPECT_EQ(Call("part_attractor_create", {m}), -1);
    EXPECT_EQ(Call("part_destroyer_create", {m}), -1);
    EXPECT_EQ(Call("part_deflector_create", {m}), -1);
    EXPECT_EQ(Call("part_changer_create", {m}), -1);
    EXPECT_EQ(Call("part_emitter_exists", {ps, m}), 0);
    Call("part_type_size", {m, 1, 2, 0, 0});
    Call("part_type_destroy", {m});
    Call("part_system_update", {m});
    Call("part_system_drawit", {m});
    Call("part_system_destroy", {m});
    Call("part_emitter_burst", {ps, m, t, 5});
    Call("part_emitter_stream", {ps, m, t, 5});
    Call("part_attractor_force", {ps, m, 1, 1, 0, 1});
    Call("part_changer_types", {ps, m, t, t});
    Call("part_particles_create", {ps, 0, 0, m, 5});
    Call("part_particles_create", {m, 0, 0, t, 5});
  }
  EXPECT_EQ(Count(ps), 0);
  // A destroyed type is gone for its particles too, and its slot comes back first.
  Call("part_type_destroy", {t});
  Call("part_particles_create", {ps, 0, 0, t, 5});
  EXPECT_EQ(Count(ps), 0);
  // The freed type slot is the next one handed out.
  EXPECT_EQ(Call("part_type_create", {}), t);
}

TEST_F(ParticleTest, NotANumberSettingsDoNotBreakTheUpdate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double t = Call("part_type_create", {});
  // Every setter gets NaN somewhere, the position included; the test asks only that ten updates
  // finish and every particle expires within them.
  Call("part_type_size", {t, nan, nan, nan, nan});
  Call("part_type_speed", {t, nan, 2, nan, nan});
  Call("part_type_direction", {t, 0, nan, 0, nan});
  Call("part_type_life", {t, nan, 5});
  Call("part_type_gravity", {t, nan, nan});
  double ps = Call("part_system_create", {});
  double at = Call("part_attractor_create", {ps});
  Call("part_attractor_force", {ps, at, nan, nan, 1, 1});
  Call("part_particles_create", {ps, nan, 0, t, 10});
  Update(ps, 10);
  EXPECT_EQ(Count(ps), 0);  // life 0 ... 5: all gone
}

TEST_F(ParticleTest, ClearedSystemKeepsItsSlotWithDefaults) {
  double t = StillType();
  double ps = Call("part_system_create", {});
  Call("part_system_depth", {ps, 30});
  Call("part_emitter_create", {ps});
  Call("part_particles_create", {ps, 0, 0, t, 3});
  // Clearing keeps the id alive but empties particles and emitters and puts the depth back to 0;
  // only destroy frees the id, which the next create reuses.
  Call("part_system_clear", {ps});
  EXPECT_EQ(Call("part_system_exists", {ps}), 1);
  EXPECT_EQ(Count(ps), 0);
  EXPECT_EQ(Call("part_emitter_exists", {ps, 0}), 0);
  EXPECT_EQ(ParticleSystemGet(static_cast<int>(ps))->depth, 0);
  Call("part_system_destroy", {ps});
  EXPECT_EQ(Call("part_system_exists", {ps}), 0);
  EXPECT_EQ(Call("part_system_create", {}), ps);
}

TEST_F(ParticleTest, OneSeedOneRun) {
  auto run = [] {
    // Seeding before the reset makes every random draw of a run repeat; the emptiness check keeps
    // two empty runs from passing as equal.
    RandomSetSeed(99);
    ParticlesReset();
    double t = Call("part_type_create", {});
    Call("part_type_speed", {t, 1, 4, 0.1, 0.5});
    Call("part_type_direction", {t, 0, 360, 1, 10});
    Call("part_type_life", {t, 5, 40});
    Call("part_type_color_hsv", {t, 0, 255, 100, 255, 200, 255});
    double ps = Call("part_system_create", {});
    double em = Call("part_emitter_create", {ps});
    Call("part_emitter_region", {ps, em, 0, 50, 0, 50, 1, 1});
    Call("part_emitter_stream", {ps, em, t, -2});
    Update(ps, 60);
    std::vector<double> out;
    for (const RParticle& p : ParticleSystemGet(static_cast<int>(ps))->particles) {
      out.insert(out.end(), {p.x, p.y, p.speed, static_cast<double>(p.color)});
    }
    return out;
  };
  std::vector<double> a = run(), b = run();
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

TEST_F(ParticleTest, AutomaticUpdateAtTheEndOfTheStep) {
  // ParticlesInstall puts the step and draw hooks in place; the step hook updates only systems
  // whose automatic update is on.
  ParticlesInstall();
  double t = StillType(1);
  double on = Call("part_system_create", {});
  double off = Call("part_system_create", {});
  Call("part_system_automatic_update", {off, 0});
  Call("part_particles_create", {on, 0, 0, t, 2});
  Call("part_particles_create", {off, 0, 0, t, 2});
  ASSERT_TRUE(StepHooks().h_particles);
  StepHooks().h_particles();
  EXPECT_EQ(Count(on), 0);
  EXPECT_EQ(Count(off), 2);
  // Both hook tables are reset so the installed hooks do not reach later tests.
  StepHooks() = RStepHooks();
  ParticleDrawHooks() = RParticleDrawHooks();
}

TEST_F(ParticleTest, DepthWalkOfTheRoomDrawing) {
  EXPECT_LE(ParticleTopDepth(), kNoParticleDepth);
  double a = Call("part_system_create", {});
  double b = Call("part_system_create", {});
  double c = Call("part_system_create", {});
  double hidden = Call("part_system_create", {});
  Call("part_system_depth", {a, 10});
  Call("part_system_depth", {b, -5});
  Call("part_system_depth", {c, 10});
  Call("part_system_depth", {hidden, 50});
  Call("part_system_automatic_draw", {hidden, 0});
  // The walk goes from the highest depth down: hidden at 50 is left out as it does not draw
  // automatically, the two systems at 10 make a single stop, and nothing follows -5.
  EXPECT_EQ(ParticleTopDepth(), 10);
  EXPECT_EQ(ParticleNextDepth(10), -5);
  EXPECT_LE(ParticleNextDepth(-5), kNoParticleDepth);
}

TEST_F(ParticleTest, EffectsMakeTheirParticlesInTheirSystems) {
  struct RCase {
    double kind;
    int small, medium, large;
  };
  const RCase cases[] = {{0, 21, 21, 21}, {1, 1, 1, 1},  {2, 1, 1, 1},  {3, 75, 150, 250},
                         {4, 6, 11, 16},  {5, 6, 11, 16}, {6, 1, 1, 1},  {7, 1, 1, 1},
                         {8, 1, 1, 1},    {9, 1, 1, 1},   {10, 2, 5, 9}, {11, 1, 3, 7}};
  for (const RCase& c : cases) {
    SCOPED_TRACE(c.kind);
    // Sizes 0, 1 and 2 are small, medium and large; size 7 is out of range and is expected to give
    // the medium count.
    const int expected[] = {c.small, c.medium, c.large, c.medium};
    for (int size = 0; size < 4; ++size) {
      Call("effect_clear", {});
      Call("effect_create_above", {c.kind, 100, 100, size == 3 ? 7.0 : size, 0x00FFFF});
      EXPECT_EQ(Count(EffectSystemAbove()), expected[size]) << size;
    }
  }
  // The above system sits at depth -100000 and the below one at 100000.
  EXPECT_EQ(ParticleSystemGet(EffectSystemAbove())->depth, -100000);
  Call("effect_create_below", {1, 0, 0, 1, 0});
  EXPECT_EQ(ParticleSystemGet(EffectSystemBelow())->depth, 100000);
  // The effect types come once, 35 of them, after the game's own.
  EXPECT_EQ(Call("part_type_exists", {34}), 1);
  EXPECT_EQ(Call("part_type_exists", {35}), 0);

  // Unknown kinds do nothing.
  Call("effect_clear", {});
  Call("effect_create_above", {12, 0, 0, 1, 0});
  Call("effect_create_above", {-1, 0, 0, 1, 0});
  EXPECT_EQ(Count(EffectSystemAbove()), 0);
  // Rain starts above the room whatever the position given.
  Call("effect_create_above", {10, 500, 500, 2, 0});
  for (const RParticle& p : ParticleSystemGet(EffectSystemAbove())->particles) {
    // Rain of size 2 starts between 11 and 30 pixels above the top, with x from 0 to just under
    // 1.2 × 640.
    EXPECT_TRUE(p.y >= -30 && p.y <= -11) << p.y;
    EXPECT_TRUE(p.x >= 0 && p.x < 1.2 * 640) << p.x;
  }
}

TEST_F(ParticleTest, EffectClearKeepsTheGamesSystems) {
  double t = StillType();
  double mine = Call("part_system_create", {});
  Call("part_particles_create", {mine, 0, 0, t, 3});
  Call("effect_create_below", {3, 0, 0, 0, 255});
  Call("effect_create_above", {0, 0, 0, 0, 255});
  // effect_clear empties only the two effect systems; the three particles in the game's own system
  // stay.
  Call("effect_clear", {});
  EXPECT_EQ(Count(EffectSystemBelow()), 0);
  EXPECT_EQ(Count(EffectSystemAbove()), 0);
  EXPECT_EQ(Count(mine), 3);
  // A game that destroys an effect type gets a new one at the next effect.
  Call("part_type_destroy", {1});
  Call("effect_create_above", {0, 0, 0, 0, 255});
  // 21 is the kind-0 count at size 0, the same as before the type was destroyed, so the missing
  // type was made again.
  EXPECT_EQ(Count(EffectSystemAbove()), 21);
}

}  // namespace
