#pragma once
// The simple effects: ready-made explosions, rings, fireworks, smoke, stars,
// sparks, flares, clouds, rain and snow, drawn by two particle systems of
// their own, one below everything (depth 100000) and one above (-100000).
enum : int {
  EF_EXPLOSION = 0, EF_RING, EF_ELLIPSE, EF_FIREWORK, EF_SMOKE, EF_SMOKEUP, EF_STAR, EF_SPARK, EF_FLARE,
  EF_CLOUD, EF_RAIN, EF_SNOW
};

// size 0 is small, 2 large, anything else medium; colour is a script colour.
void EffectCreate(bool above, int kind, double x, double y, int size, int colour);
// Removes every particle of both effect systems (also on entering a room).
void EffectClear();
// 1, or less when the game runs faster than 30 steps a second, so that
// effects last as long and move as far in time at any speed.
double EffectSpeedFactor();
// The systems, -1 before the first effect of their kind.
int EffectSystemBelow();
int EffectSystemAbove();
// Forgets the systems and types (with the particle tables; tests).
void EffectReset();
