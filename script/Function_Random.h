#pragma once
// The one random generator of the runner. Every random decision (particles,
// choose, random motion, shuffles) draws from it so that one seed makes a whole
// game reproducible.
#include <cstdint>

uint32_t RandomGetSeed();
void RandomSetSeed(uint32_t seed);
// Seeds from the high-resolution clock; called at game start and by randomize.
void RandomizeFromClock();
// A real in [0, 1).
double RandomReal();
// An integer in 0 ... n - 1 (0 for n = 0).
uint32_t RandomBelow(uint32_t n);
