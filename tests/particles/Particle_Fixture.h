#pragma once
// Particle tests call the script functions by name, as a game does, from
// empty tables and a fixed seed.
#include <gtest/gtest.h>

#include <initializer_list>

#include "data/Data_Text.h"
#include "effects/Particle_Effect.h"
#include "effects/Particle_Main.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Function.h"
#include "script/Function_Random.h"

// Calls a built-in by name the way the interpreter does.
inline double Call(const char* name, std::initializer_list<double> args) {
  int index = FunctionFindBuiltin(U16(name));
  EXPECT_GE(index, 0) << name;
  if (index < 0) return 0;
  const RFunction& f = FunctionTable()[index];
  EXPECT_EQ(f.f_argnumb, static_cast<int>(args.size())) << name;
  RValue slots[MAX_ARGUMENTS];
  int argc = 0;
  for (double a : args) slots[argc++].SetReal(a);
  RValue result;
  f.f_routine(nullptr, nullptr, argc, slots, result);
  return result.val;
}

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CodeInitialize();
    ParticlesReset();
    EffectReset();
    RandomSetSeed(12345);
  }
  void TearDown() override {
    ParticlesReset();
    EffectReset();
  }

  // A type that stays where it is made for `life` steps.
  static double StillType(double life = 100) {
    double t = Call("part_type_create", {});
    Call("part_type_life", {t, life, life});
    return t;
  }
  static int Count(double ps) { return static_cast<int>(Call("part_particles_count", {ps})); }
  static const RParticle& First(double ps) { return ParticleSystemGet(static_cast<int>(ps))->particles.at(0); }
  static void Update(double ps, int times = 1) {
    for (int i = 0; i < times; ++i) Call("part_system_update", {ps});
  }
};
