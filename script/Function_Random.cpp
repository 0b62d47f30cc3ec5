/*
 * Holds one 32-bit linear congruential state that every draw shares. Each draw advances it modulo
 * 2^32, then scales the new state into the requested range.
 */
#include "script/Function_Random.h"

#include <ctime>

#include "script/Code_Outside.h"

namespace {
uint32_t g_seed = 0;

uint32_t Advance() {
  g_seed = g_seed * 134775813u + 1u;
  return g_seed;
}
}  // namespace

uint32_t RandomGetSeed() { return g_seed; }
void RandomSetSeed(uint32_t seed) { g_seed = seed; }

void RandomizeFromClock() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t ticks = static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
  g_seed = static_cast<uint32_t>(OutsideValue(EOutside::seed, static_cast<double>(static_cast<uint32_t>(ticks))));
}

double RandomReal() { return Advance() / 4294967296.0; }

uint32_t RandomBelow(uint32_t n) {
  // Keeps the top 32 bits of state × n. For example, state 2^31 with n = 6 gives 3, and n = 0
  // always gives 0.
  uint64_t product = static_cast<uint64_t>(Advance()) * n;
  return static_cast<uint32_t>(product >> 32);
}
