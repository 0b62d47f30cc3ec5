/*
 * Builds the built-in effects out of the game's particle types and two particle systems, one at
 * depth 100000 and one at -100000. The kinds are explosion, ring, ellipse, firework, smoke, star,
 * spark, flare, cloud, rain and snow. On first use, a fixed table of 35 type slots is created: one
 * per kind and size, plus three more for the explosion's dark cloud. Each call resets its slot's
 * type, fills in the call's colour and settings, and spawns particles. Speeds, growth and
 * lifetimes are scaled by EffectSpeedFactor. EffectReset only forgets the indices, so the next
 * call creates types afresh.
 */
#include "effects/Particle_Effect.h"

#include <cmath>

#include "effects/Particle_Main.h"
#include "script/Function_Math.h"
#include "script/Function_Random.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

namespace {

constexpr int kEffectTypes = 35;
// Where each kind's types start: explosion 0-2 and its dark cloud 3-5, then
// three sizes for each of ring to cloud, then rain and snow.
constexpr int kExplosionDark = 3;
// For a kind k from EF_RING on, the base slot is 6 + 3 * (k - EF_RING). EF_RING itself uses slots
// 6 to 8, so a medium ring is slot 7.
int KindBase(int kind) { return kind == EF_EXPLOSION ? 0 : 6 + (kind - EF_RING) * 3; }
constexpr int kRain = 33, kSnow = 34;

// Holds particle type indices in the game's table. g_haveTypes becomes true once EnsureTypes has
// filled them.
int g_types[kEffectTypes];
bool g_haveTypes = false;
// A value of -1 means no system has been made yet. System creates each one on demand.
int g_below = -1, g_above = -1;

// small / medium / large
double Pick(int size, double s, double m, double l) { return size == 0 ? s : (size == 2 ? l : m); }

// Falls back to 640 by 480 when there is no current room.
void RoomSize(double& w, double& h) {
  const CLiveRoom* room = CurrentRoom();
  w = room ? room->r_room.r_width : 640;
  h = room ? room->r_room.r_height : 480;
}

// A fresh type for this effect, with the colour of the call.
RParticleType& Fresh(int slot, int colour) {
  // The types sit in the game's table, where a game may destroy them.
  if (!ParticleTypeExists(g_types[slot])) g_types[slot] = ParticleTypeCreate();
  // Clearing the type first means only the fields set below differ from their defaults for this
  // call.
  ParticleTypeClear(g_types[slot]);
  RParticleType& t = *ParticleTypeGet(g_types[slot]);
  t.colmode = 0;
  t.colpar[0] = colour;
  return t;
}

// Lifetimes are divided by the speed factor. At s = 0.5, a life of 10 becomes 20 steps, which
// lasts the same time at twice the room speed.
void Life(RParticleType& t, double min, double max, double s) {
  t.lifemin = RoundToInt(min / s);
  t.lifemax = RoundToInt(max / s);
}

// The middle alpha is set halfway between the start and end values.
void Alpha2(RParticleType& t, double a, double b) {
  t.alphastart = a;
  t.alphaend = b;
  t.alphamiddle = (a + b) / 2;
}

// ind refers to the global itself, so a newly created system is remembered. The system above gets
// depth -100000, the one below 100000.
int System(bool above) {
  int& ind = above ? g_above : g_below;
  if (!ParticleSystemExists(ind)) {
    ind = ParticleSystemCreate();
    ParticleSystemGet(ind)->depth = above ? -100000 : 100000;
  }
  return ind;
}

// Creates all 35 types once. Fresh later replaces any slot whose type the game has destroyed.
void EnsureTypes() {
  if (g_haveTypes) return;
  g_haveTypes = true;
  for (int& t : g_types) t = ParticleTypeCreate();
}

}  // namespace

// If either the room speed or fps is 30 or less, the factor is 1. If the room speed is at least
// 1.2 times fps, fps is used: speed 60 and fps 40 give 30/40 = 0.75. Otherwise the room speed is
// used: speed 40 and fps 60 give 30/40 = 0.75.
double EffectSpeedFactor() {
  const CLiveRoom* room = CurrentRoom();
  double speed = room ? room->r_room.r_speed : 30;
  double fps = RunState().fps;
  if (speed <= 30 || fps <= 30) return 1;
  if (speed >= 1.2 * fps) return 30 / fps;
  return 30 / speed;
}

void EffectCreate(bool above, int kind, double x, double y, int size, int colour) {
  // Kinds outside the EF_EXPLOSION to EF_SNOW range are ignored before any types or systems are
  // created.
  if (kind < EF_EXPLOSION || kind > EF_SNOW) return;
  EnsureTypes();
  const int ps = System(above);
  const double s = EffectSpeedFactor();
  auto make = [&](int slot, double px, double py, int number) { ParticlesCreate(ps, px, py, g_types[slot], number); };
  // Rain and snow use one slot each whatever the size. Other kinds add 0, 1 or 2 to their base for
  // small, medium or large.
  const int slot = kind == EF_RAIN ? kRain : (kind == EF_SNOW ? kSnow : KindBase(kind) + (size == 0 ? 0 : (size == 2 ? 2 : 1)));
  switch (kind) {
    case EF_EXPLOSION: {
      RParticleType& t = Fresh(slot, colour);
      t.shape = 10;
      t.angmax = 360;
      t.dirmax = 360;
      t.sizemin = t.sizemax = Pick(size, 0.1, 0.3, 0.4);
      t.sizeincr = Pick(size, 0.05, 0.1, 0.2) * s;
      t.spmin = t.spmax = Pick(size, 2, 4, 7) * s;
      t.spincr = -Pick(size, 0.1, 0.18, 0.2) * s;
      Alpha2(t, 0.6, 0);
      Life(t, Pick(size, 10, 12, 15), Pick(size, 15, 17, 20), s);
      make(slot, x, y, 20);
      // The dark cloud sits three slots after the explosion's own type and is always created with
      // colour 0.
      const int dark = slot + kExplosionDark;
      RParticleType& d = Fresh(dark, 0);
      d.shape = 10;
      d.angmax = 360;
      d.sizemin = d.sizemax = Pick(size, 0.1, 0.3, 0.4);
      d.sizeincr = Pick(size, 0.1, 0.2, 0.4) * s;
      Alpha2(d, 0.8, 0);
      Life(d, Pick(size, 15, 17, 20), Pick(size, 15, 17, 20), s);
      make(dark, x, y, 1);
      break;
    }
    case EF_RING:
    case EF_ELLIPSE: {
      RParticleType& t = Fresh(slot, colour);
      t.shape = 6;
      t.sizemin = t.sizemax = 0;
      if (kind == EF_RING) {
        t.sizeincr = Pick(size, 0.15, 0.25, 0.4) * s;
      } else {
        t.yscale = 0.5;
        t.sizeincr = Pick(size, 0.2, 0.35, 0.6) * s;
      }
      Alpha2(t, 1, 0);
      Life(t, Pick(size, 10, 13, 18), Pick(size, 12, 15, 20), s);
      make(slot, x, y, 1);
      break;
    }
    case EF_FIREWORK: {
      RParticleType& t = Fresh(slot, colour);
      t.shape = 8;
      t.sizemin = 0.1;
      t.sizemax = 0.2;
      t.spmin = 0.5 * s;
      t.spmax = Pick(size, 3, 6, 8) * s;
      t.dirmax = 360;
      t.grav = Pick(size, 0.1, 0.15, 0.17) * s;
      t.gravdir = 270;
      Alpha2(t, 1, 0.4);
      Life(t, Pick(size, 15, 20, 30), Pick(size, 25, 30, 40), s);
      make(slot, x, y, static_cast<int>(Pick(size, 75, 150, 250)));
      break;
    }
    case EF_SMOKE:
    case EF_SMOKEUP: {
      RParticleType& t = Fresh(slot, colour);
      t.shape = 10;
      t.sizemin = Pick(size, 0.2, 0.4, 0.4);
      t.sizemax = Pick(size, 0.4, 0.7, 1.0);
      t.sizeincr = -0.01 * s;
      Alpha2(t, 0.4, 0);
      Life(t, Pick(size, 25, 30, 50), Pick(size, 25, 30, 50), s);
      if (kind == EF_SMOKEUP) {
        t.dirmin = t.dirmax = 90;
        t.spmin = Pick(size, 3, 5, 6) * s;
        t.spmax = Pick(size, 4, 6, 7) * s;
      }
      const int count = static_cast<int>(Pick(size, 6, 11, 16));
      // Offsets fall in [-span/2, span/2). For medium smoke the span is 30, so offsets run from
      // -15 to 14 on each axis.
      const uint32_t span = static_cast<uint32_t>(Pick(size, 10, 30, 60));
      const int from = -static_cast<int>(span / 2);
      for (int i = 0; i < count; ++i) {
        int a = from + static_cast<int>(RandomBelow(span));
        int b = from + static_cast<int>(RandomBelow(span));
        make(slot, x + a, y + b, 1);
      }
      break;
    }
    case EF_STAR:
    case EF_SPARK:
    case EF_FLARE: {
      RParticleType& t = Fresh(slot, colour);
      t.shape = kind == EF_STAR ? 4 : (kind == EF_SPARK ? 9 : 8);
      t.angmax = 360;
      t.sizemin = t.sizemax = Pick(size, 0.4, 0.75, 1.2);
      t.sizeincr = -Pick(size, 0.02, 0.03, 0.04) * s;
      Life(t, Pick(size, 20, 25, 30), Pick(size, 20, 25, 30), s);
      make(slot, x, y, 1);
      break;
    }
    case EF_CLOUD: {
      RParticleType& t = Fresh(slot, colour);
      t.shape = 10;
      t.sizemin = t.sizemax = Pick(size, 2, 4, 8);
      t.yscale = 0.5;
      t.alphastart = 0;
      t.alphamiddle = 0.3;
      t.alphaend = 0;
      Life(t, 100, 100, s);
      make(slot, x, y, 1);
      break;
    }
    case EF_RAIN:
    case EF_SNOW: {
      double rw, rh;
      RoomSize(rw, rh);
      RParticleType& t = Fresh(slot, colour);
      int count;
      double shift;
      if (kind == EF_RAIN) {
        t.shape = 3;
        t.sizemin = 0.2;
        t.sizemax = 0.3;
        t.angdir = true;
        t.spmin = t.spmax = 7 * s;
        t.dirmin = t.dirmax = 260;
        t.alphastart = t.alphamiddle = t.alphaend = 0.4;
        // Raindrops live for a fifth of the room height in steps, divided by the speed factor. In
        // a 480-high room at s = 1, that is 96 steps.
        Life(t, rh * 0.2, rh * 0.2, s);
        count = static_cast<int>(Pick(size, 2, 5, 9));
        shift = 0;
      } else {
        t.shape = 13;
        t.sizemin = 0.1;
        t.sizemax = 0.25;
        t.angmax = 360;
        t.spmin = 2.5 * s;
        t.spmax = 3 * s;
        t.dirmin = 240;
        t.dirmax = 300;
        t.dirrand = 20;
        t.alphastart = t.alphamiddle = t.alphaend = 0.6;
        Life(t, rh * 0.5, rh * 0.5, s);
        count = static_cast<int>(Pick(size, 1, 3, 7));
        shift = -60;
      }
      // Drops start across 1.2 times the room width, with snow shifted 60 to the left. They start
      // between 30 and 11 pixels above the top edge.
      for (int i = 0; i < count; ++i) {
        double px = RandomReal() * 1.2 * rw + shift;
        double py = -30 + static_cast<int>(RandomBelow(20));
        make(slot, px, py, 1);
      }
      break;
    }
    default: break;
  }
}

// Removes the particles of both systems but keeps the systems and their types.
void EffectClear() {
  ParticlesClear(g_below);
  ParticlesClear(g_above);
}

int EffectSystemBelow() { return g_below; }
int EffectSystemAbove() { return g_above; }

// Nothing is destroyed here. The next EffectCreate creates all types again, and System checks the
// forgotten system indices anew.
void EffectReset() {
  g_haveTypes = false;
  g_below = g_above = -1;
}
