/*
 * Keeps the global tables of particle types and systems and runs every part of their life. Each
 * table reuses slots: a destroyed record stays in place with `created` cleared, and the next
 * create takes the first such slot. One system step is Age (with step and death spawns), then
 * Move, then deflectors, changers and destroyers, then Looks, then the emitters' streams. Drawing
 * picks each particle's sprite or built-in shape texture and walks the array oldest-first or
 * newest-first. ParticlesInstall must run before the step and room-drawing hooks call into this
 * code.
 */
#include "effects/Particle_Main.h"

#include <algorithm>
#include <cmath>

#include "data/BM32_Color.h"
#include "effects/Particle_Form.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Room.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Sprite_Main.h"
#include "script/Function_Math.h"
#include "script/Function_Random.h"
#include "world/Step_Main.h"

namespace {

constexpr double kRad = M_PI / 180.0;

std::vector<RParticleType> g_types;
std::vector<RParticleSystem> g_systems;

// Particles whose type was destroyed under them keep moving by the defaults.
const RParticleType kDefaultType{};

// Never null, so the step loops read fields without checks; a destroyed type reads as all
// defaults: no growth, no spawning, no gravity.
const RParticleType& TypeOf(int ind) {
  const RParticleType* t = ParticleTypeGet(ind);
  return t ? *t : kDefaultType;
}

// The first free slot of a table of records with `created`, or a new one.
template <typename T>
int TakeSlot(std::vector<T>& table) {
  // The slot is reset to T() before `created` is set, so a reused index holds nothing of the
  // record that held it before.
  for (size_t i = 0; i < table.size(); ++i) {
    if (!table[i].created) {
      table[i] = T();
      table[i].created = true;
      return static_cast<int>(i);
    }
  }
  table.emplace_back();
  table.back().created = true;
  return static_cast<int>(table.size() - 1);
}

template <typename T>
T* SlotGet(std::vector<T>& table, int ind) {
  // Null for a negative, too large or destroyed index. The pointer lasts only until a create
  // appends to the same table, because emplace_back may reallocate.
  if (ind < 0 || static_cast<size_t>(ind) >= table.size() || !table[ind].created) return nullptr;
  return &table[ind];
}

// The linear random value of a type's range; integer ranges are rounded.
double Linear(double min, double max) { return ParticleRandom(PS_DISTR_LINEAR, min, max); }

// A negative number n means one with a chance of 1 in |n|.
int EffectiveNumber(int number) {
  // The negation is done in 64 bits so that the most negative int does not overflow.
  if (number >= 0) return std::min(number, kMaxParticles);
  uint32_t n = static_cast<uint32_t>(-static_cast<int64_t>(number));
  return RandomBelow(n) == 0 ? 1 : 0;
}

// Mode 3 picks each RGB channel from its own pair, 4 does the same in HSV, and 5 mixes two colours
// at a random fraction. Every other mode starts at colpar[0]; modes 1 and 2 are then recoloured
// each step by LifeColour.
int BirthColour(const RParticleType& t) {
  const int* c = t.colpar;
  switch (t.colmode) {
    case 3:
      return static_cast<int>(ColorMakeRGB(RoundToInt(Linear(c[0], c[1])), RoundToInt(Linear(c[2], c[3])),
                                           RoundToInt(Linear(c[4], c[5]))));
    case 4: {
      int h = RoundToInt(Linear(c[0], c[1]));
      int s = RoundToInt(Linear(c[2], c[3]));
      int v = RoundToInt(Linear(c[4], c[5]));
      return ColorFromHSV(static_cast<uint8_t>(h), static_cast<uint8_t>(s), static_cast<uint8_t>(v));
    }
    case 5: return ColorMerge(c[0], c[1], RandomReal());
    default: return c[0];
  }
}

// The colour during life for the modes that change with age.
void LifeColour(RParticle& p, const RParticleType& t) {
  if (t.colmode != 1 && t.colmode != 2) return;
  // Age 0 or lifetime 0 takes the first colour, which also keeps the divisions below away from
  // zero.
  if (p.age <= 0 || p.lifetime <= 0) {
    p.color = t.colpar[0];
    return;
  }
  const int* c = t.colpar;
  if (t.colmode == 1) {
    p.color = ColorMerge(c[0], c[1], std::min(1.0, static_cast<double>(p.age) / p.lifetime));
    return;
  }
  // Three colours over the life: with lifetime 100 and age 75, e is 1.5, so the colour is halfway
  // from the second to the third.
  double e = std::min(2.0, 2.0 * p.age / p.lifetime);
  p.color = e < 1 ? ColorMerge(c[0], c[1], e) : ColorMerge(c[1], c[2], e - 1);
}

// The random draws happen in a fixed order (speed, direction, angle, lifetime, colour, size,
// sprite start, ran); reordering them changes every seeded run. `ran` shifts each particle's
// wiggle phases so that particles do not wiggle in step.
void ParticleInit(RParticle& p, int type, const RParticleType& t, double x, double y) {
  p.alive = true;
  p.parttype = type;
  p.x = p.xold = x;
  p.y = p.yold = y;
  p.speed = Linear(t.spmin, t.spmax);
  p.dir = Linear(t.dirmin, t.dirmax);
  p.ang = Linear(t.angmin, t.angmax);
  p.lifetime = RoundToInt(Linear(t.lifemin, t.lifemax));
  p.age = 0;
  p.color = BirthColour(t);
  p.alpha = t.alphastart;
  p.size = Linear(t.sizemin, t.sizemax);
  p.spritestart = t.spriterandom ? static_cast<int>(RandomBelow(10000)) : 0;
  p.ran = static_cast<int>(RandomBelow(100000));
}

// Appends number particles (already resolved, not negative) of an existing type.
void Spawn(RParticleSystem& ps, double x, double y, int type, int number) {
  const RParticleType* t = ParticleTypeGet(type);
  if (!t) return;
  const size_t size = ps.particles.size();
  // Trims the burst to the room left; with 999990 particles, a burst of 50 becomes 10.
  number = static_cast<int>(std::min<int64_t>(number, kMaxParticles - static_cast<int64_t>(size)));
  if (number <= 0) return;
  // Room for the whole burst at once, still growing by half so that many
  // small bursts stay cheap.
  if (size + number > ps.particles.capacity()) {
    ps.particles.reserve(std::max(size + number, ps.particles.capacity() * 3 / 2 + 100));
  }
  for (int i = 0; i < number; ++i) {
    ps.particles.emplace_back();
    ParticleInit(ps.particles.back(), type, *t, x, y);
  }
}

void RemoveDead(RParticleSystem& ps) {
  auto end = std::remove_if(ps.particles.begin(), ps.particles.end(), [](const RParticle& p) { return !p.alive; });
  ps.particles.erase(end, ps.particles.end());
}

// Empty or inverted rectangles count as absent, which also keeps InRegion from dividing by zero.
bool ProperRect(double xmin, double xmax, double ymin, double ymax) { return xmin < xmax && ymin < ymax; }

// Inside a region of a changer or destroyer; the line shape counts as its
// rectangle.
bool InRegion(double x, double y, double xmin, double xmax, double ymin, double ymax, int shape) {
  if (!(xmin <= x && x <= xmax && ymin <= y && y <= ymax)) return false;
  // p and q map the rectangle onto [-1, 1]; for x from 0 to 100, x = 75 gives p = 0.5.
  double p = (x - (xmin + xmax) / 2) * 2 / (xmax - xmin);
  double q = (y - (ymin + ymax) / 2) * 2 / (ymax - ymin);
  if (shape == PS_SHAPE_ELLIPSE) return p * p + q * q <= 1;
  if (shape == PS_SHAPE_DIAMOND) return std::fabs(p) + std::fabs(q) <= 1;
  return true;
}

double VectorDirection(double vx, double vy) {
  if (vx == 0 && vy == 0) return 0;
  // Screen y grows downward, so vy is negated; the result lies in [0, 360).
  double d = std::atan2(-vy, vx) / kRad;
  if (d < 0) d += 360;
  if (d >= 360) d -= 360;
  return d;
}

void Age(RParticleSystem& ps) {
  // The count is taken first, so particles spawned here are not aged until the next step. A
  // lifetime of 0 dies on its first step, since age 1 is already past it.
  const size_t n = ps.particles.size();
  bool anyDead = false;
  for (size_t i = 0; i < n; ++i) {
    RParticle& p = ps.particles[i];
    const RParticleType& t = TypeOf(p.parttype);
    ++p.age;
    // Copies: spawning may move the array.
    const double x = p.x, y = p.y;
    if (p.age >= p.lifetime) {
      p.alive = false;
      anyDead = true;
      // Death spawns appear where the particle was; step spawns come only from particles that live
      // on.
      if (t.deathnumber != 0) Spawn(ps, x, y, t.deathtype, EffectiveNumber(t.deathnumber));
    } else if (t.stepnumber != 0) {
      Spawn(ps, x, y, t.steptype, EffectiveNumber(t.stepnumber));
    }
  }
  if (anyDead) RemoveDead(ps);
}

void Move(RParticleSystem& ps) {
  const bool attract = !ps.attractors.empty();
  for (RParticle& p : ps.particles) {
    const RParticleType& t = TypeOf(p.parttype);
    p.xold = p.x;
    p.yold = p.y;
    p.speed += t.spincr;
    // Speed is floored at 0 before gravity and attractors are added, so those can still set a
    // resting particle moving.
    if (p.speed < 0) p.speed = 0;
    p.dir += t.dirincr;
    p.ang += t.angincr;
    double dx = 0, dy = 0;
    const bool wiggle = t.sprand != 0 || t.dirrand != 0;
    // With gravity or attractors the motion becomes a vector. Additive attractors change that
    // vector for good; the others only push the position (dx, dy) for this step.
    if (t.grav != 0 || attract) {
      double vx = p.speed * std::cos(p.dir * kRad), vy = -p.speed * std::sin(p.dir * kRad);
      vx += t.grav * std::cos(t.gravdir * kRad);
      vy -= t.grav * std::sin(t.gravdir * kRad);
      for (const RAttractor& a : ps.attractors) {
        if (!a.created) continue;
        double ax = a.x - p.x, ay = a.y - p.y;
        double d = std::sqrt(ax * ax + ay * ay);
        // Skips a particle outside the range (or at a NaN distance), one at the centre, and
        // attractors with zero force or range.
        if (!(d <= a.dist) || d == 0 || a.force == 0 || a.dist == 0) continue;
        double f = a.force;
        // With force 2, range 100 and distance 25, the linear kind gives 2 × 0.75 = 1.5 and the
        // quadratic kind gives 2 × 0.5625 = 1.125.
        if (a.kind == PS_FORCE_LINEAR) f *= (a.dist - d) / a.dist;
        else if (a.kind == PS_FORCE_QUADRATIC) f *= ((a.dist - d) / a.dist) * ((a.dist - d) / a.dist);
        double px = f * ax / d, py = f * ay / d;
        if (a.additive) {
          vx += px;
          vy += py;
        } else {
          dx += px;
          dy += py;
        }
      }
      p.speed = std::sqrt(vx * vx + vy * vy);
      p.dir = VectorDirection(vx, vy);
      if (!wiggle) {
        // The vector is the move itself: no need to turn it back.
        p.x += vx + dx;
        p.y += vy + dy;
        continue;
      }
    }
    double len = p.speed, dir = p.dir;
    if (wiggle) {
      // The wiggled speed and direction serve this step's move only; p.speed and p.dir keep their
      // plain values.
      len += t.sprand * ParticleWiggle(p.age + 4 * p.ran, 20);
      dir += t.dirrand * ParticleWiggle(p.age + 3 * p.ran, 24);
    }
    p.x += dx;
    p.y += dy;
    if (len == 0) continue;
    p.x += len * std::cos(dir * kRad);
    p.y -= len * std::sin(dir * kRad);
  }
}

void Deflect(RParticleSystem& ps) {
  for (const RDeflector& d : ps.deflectors) {
    // A particle inside the rectangle is bounced: its direction is mirrored, it goes back to the
    // mirror of its old position across the old one, and friction takes from its speed.
    if (!d.created || !ProperRect(d.xmin, d.xmax, d.ymin, d.ymax)) continue;
    for (RParticle& p : ps.particles) {
      if (!(d.xmin <= p.x && p.x <= d.xmax && d.ymin <= p.y && p.y <= d.ymax)) continue;
      if (d.kind == PS_DEFLECT_HORIZONTAL) {
        // The horizontal kind mirrors across the vertical axis: 30 becomes 150, while the other
        // kind turns 30 into 330.
        p.dir = 180 - p.dir;
        if (p.dir < 0) p.dir += 360;
        p.x = 2 * p.xold - p.x;
      } else {
        p.dir = 360 - p.dir;
        p.y = 2 * p.yold - p.y;
      }
      p.speed = std::max(0.0, p.speed - d.friction);
    }
  }
}

void Change(RParticleSystem& ps) {
  for (size_t c = 0; c < ps.changers.size(); ++c) {
    const RChanger ch = ps.changers[c];
    if (!ch.created || !ProperRect(ch.xmin, ch.xmax, ch.ymin, ch.ymax)) continue;
    const RParticleType* t2 = ParticleTypeGet(ch.part2);
    // Without its second type a changer has nothing to make.
    if (!t2) continue;
    for (RParticle& p : ps.particles) {
      // Only particles of exactly part1 change, and only inside the region's shape.
      if (p.parttype != ch.part1 || !InRegion(p.x, p.y, ch.xmin, ch.xmax, ch.ymin, ch.ymax, ch.shape)) continue;
      RParticle q;
      // A fresh particle of the second type is always made, so every kind draws random numbers.
      // Shape change takes its looks, motion change takes its speed and direction, and the
      // remaining kind replaces the particle whole, so its age restarts at 0.
      ParticleInit(q, ch.part2, *t2, p.x, p.y);
      if (ch.kind == PS_CHANGE_SHAPE) {
        p.color = q.color;
        p.alpha = q.alpha;
        p.size = q.size;
        p.spritestart = q.spritestart;
        p.ang = q.ang;
        p.parttype = ch.part2;
      } else if (ch.kind == PS_CHANGE_MOTION) {
        p.speed = q.speed;
        p.dir = q.dir;
        p.parttype = ch.part2;
      } else {
        p = q;
      }
    }
  }
}

void Destroy(RParticleSystem& ps) {
  bool anyDead = false;
  for (const RDestroyer& d : ps.destroyers) {
    if (!d.created || !ProperRect(d.xmin, d.xmax, d.ymin, d.ymax)) continue;
    for (RParticle& p : ps.particles) {
      // The `alive` test keeps a particle caught by two destroyers from being counted twice.
      if (p.alive && InRegion(p.x, p.y, d.xmin, d.xmax, d.ymin, d.ymax, d.shape)) {
        p.alive = false;
        anyDead = true;
      }
    }
  }
  if (anyDead) RemoveDead(ps);
}

void Looks(RParticleSystem& ps) {
  for (RParticle& p : ps.particles) {
    const RParticleType& t = TypeOf(p.parttype);
    p.size += t.sizeincr;
    if (p.size < 0) p.size = 0;
    LifeColour(p, t);
    // Alpha runs linearly from start to middle over the first half of life and from middle to end
    // over the second. With lifetime 100 and age 25, e is 0.5, halfway from start to middle; a
    // lifetime of 0 stays at middle.
    double e = p.lifetime > 0 ? 2.0 * p.age / p.lifetime : 1.0;
    p.alpha = e < 1 ? (1 - e) * t.alphastart + e * t.alphamiddle : (2 - e) * t.alphamiddle + (e - 1) * t.alphaend;
  }
}

void Stream(int ind) {
  RParticleSystem* ps = ParticleSystemGet(ind);
  // Each emitter with a non-zero number bursts its own type every step. The system is fetched
  // again after each burst, and the loop ends once it is gone.
  for (size_t i = 0; ps && i < ps->emitters.size(); ++i) {
    const REmitter& e = ps->emitters[i];
    if (e.created && e.number != 0) EmitterBurst(ind, static_cast<int>(i), e.parttype, e.number);
    ps = ParticleSystemGet(ind);
  }
}

// One particle's picture: the sprite's texture and origin, or nothing.
struct RPicture {
  int tex = -1;
  double xorig = 0, yorig = 0;
};

RPicture PictureOf(const RParticle& p, const RParticleType& t) {
  RPicture pic;
  int count = 1;
  const CSprite* spr = t.sprite >= 0 ? Sprites().Get(t.sprite) : nullptr;
  if (spr) {
    count = spr->i_numb;
    // A sprite without images gives no picture, so the particle is not drawn.
    if (count <= 0) return pic;
    pic.xorig = spr->i_xorig;
    pic.yorig = spr->i_yorig;
  } else {
    if (t.shape < 0 || t.shape >= kParticleShapes) return pic;
    pic.xorig = pic.yorig = kParticleShapeSize / 2;
  }
  int64_t image = p.spritestart;
  if (t.spriteanim) {
    // Stretching plays the whole animation once over the life: 8 images, lifetime 40 and age 20
    // give image start + 4. ParticleSystemDraw skips lifetimes of 0 and below before calling this,
    // so the division has a divisor.
    if (t.spritestretch) image += static_cast<int64_t>(std::floor(static_cast<double>(count) * p.age / p.lifetime));
    else image += p.age;
  }
  if (spr) {
    pic.tex = spr->GetTexture(static_cast<int>(image % count));
  } else {
    pic.tex = ParticleShapeTexture(t.shape);
  }
  return pic;
}

}  // namespace

// ---- random values ----

double ParticleRandom(int distribution, double min, double max) {
  // The negated test also returns min when either bound is NaN.
  if (!(max > min)) return min;
  if (distribution != PS_DISTR_GAUSSIAN && distribution != PS_DISTR_INVGAUSSIAN)
    return min + (max - min) * RandomReal();
  double t;
  do {
    // Rejection sampling: t is uniform in [-3, 3) and is kept with weight exp(-t²/2), giving a
    // bell curve cut at three deviations.
    t = (RandomReal() - 0.5) * 6;
  } while (!(std::exp(-t * t / 2) > RandomReal()));
  if (distribution == PS_DISTR_GAUSSIAN) return min + (max - min) * (t + 3) / 6;
  // The inverse form folds the bell outward: t = 0 lands on min or max and t = ±3 in the middle,
  // so values crowd at both ends. For example, t = 0.5 gives min + range / 12.
  return t >= 0 ? min + (max - min) * t / 6 : min + (max - min) * (t + 6) / 6;
}

double ParticleWiggle(int k, int p) {
  // A non-negative remainder makes negative k continue the wave. With p = 20, k = 5 gives 0, k =
  // 10 gives 1 and k = 15 gives 0 again.
  int m = k % p;
  if (m < 0) m += p;
  double v = m / (p / 4.0);
  return v <= 2 ? v - 1 : 3 - v;
}

// ---- types ----

int ParticleTypeCreate() { return TakeSlot(g_types); }

void ParticleTypeDestroy(int ind) {
  // Live particles of the type keep moving by the defaults but are not drawn, and a later create
  // can reuse the index and hand them the new type.
  if (RParticleType* t = ParticleTypeGet(ind)) *t = RParticleType();
}

bool ParticleTypeExists(int ind) { return ParticleTypeGet(ind) != nullptr; }
RParticleType* ParticleTypeGet(int ind) { return SlotGet(g_types, ind); }

void ParticleTypeClear(int ind) {
  if (RParticleType* t = ParticleTypeGet(ind)) {
    *t = RParticleType();
    // Clearing restores defaults but keeps the slot taken, unlike destroying.
    t->created = true;
  }
}

// ---- systems ----

int ParticleSystemCreate() {
  // The shape pictures must exist before any system can draw.
  ParticleShapesBuild();
  return TakeSlot(g_systems);
}

void ParticleSystemDestroy(int ind) {
  if (RParticleSystem* ps = ParticleSystemGet(ind)) *ps = RParticleSystem();
}

bool ParticleSystemExists(int ind) { return ParticleSystemGet(ind) != nullptr; }
RParticleSystem* ParticleSystemGet(int ind) { return SlotGet(g_systems, ind); }

void ParticleSystemClear(int ind) {
  if (RParticleSystem* ps = ParticleSystemGet(ind)) {
    *ps = RParticleSystem();
    ps->created = true;
  }
}

// Particles spawned by Age move in their first step, while particles from the emitters' streams
// come last and do not move until the next step.
void ParticleSystemUpdate(int ind) {
  RParticleSystem* ps = ParticleSystemGet(ind);
  if (!ps) return;
  Age(*ps);
  Move(*ps);
  if (!ps->deflectors.empty()) Deflect(*ps);
  if (!ps->changers.empty()) Change(*ps);
  if (!ps->destroyers.empty()) Destroy(*ps);
  Looks(*ps);
  Stream(ind);
}

void ParticleSystemDraw(int ind) {
  const RParticleSystem* ps = ParticleSystemGet(ind);
  if (!ps || ps->particles.empty()) return;
  CGraphicsDevice& dev = Device();
  const bool interpolation = dev.Settings().interpolation;
  // Interpolation is forced on for the particles and the caller's setting is restored at the end.
  dev.SetInterpolation(true);
  bool additive = false;
  const size_t n = ps->particles.size();
  for (size_t k = 0; k < n; ++k) {
    // `oldtonew` draws from the front of the array, so the newest particles are drawn last, on
    // top; otherwise the order is reversed.
    const RParticle& p = ps->particles[ps->oldtonew ? k : n - 1 - k];
    if (p.lifetime <= 0) continue;
    const RParticleType* t = ParticleTypeGet(p.parttype);
    if (!t) continue;
    RPicture pic = PictureOf(p, *t);
    if (pic.tex < 0) continue;
    double angle = p.ang + (t->angdir ? p.dir : 0);
    if (t->angrand != 0) angle += t->angrand * ParticleWiggle(p.age + 2 * p.ran, 16);
    double size = p.size;
    if (t->sizerand != 0) size += t->sizerand * ParticleWiggle(p.age + p.ran, 16);
    // The blend mode is switched only when a type's blending differs from the last particle's, and
    // it is reset to normal after the loop.
    if (t->additiveblend != additive) {
      additive = t->additiveblend;
      dev.SetBlendMode(additive ? 1 : 0);
    }
    DrawTextureExt(pic.tex, pic.xorig, pic.yorig, p.x + ps->xdraw, p.y + ps->ydraw, t->xscale * size,
                   t->yscale * size, angle * kRad, p.color, p.alpha);
  }
  if (additive) dev.SetBlendMode(0);
  dev.SetInterpolation(interpolation);
}

void ParticlesCreate(int ind, double x, double y, int type, int number, int64_t colour) {
  RParticleSystem* ps = ParticleSystemGet(ind);
  if (!ps || !ParticleTypeExists(type)) return;
  size_t first = ps->particles.size();
  Spawn(*ps, x, y, type, EffectiveNumber(number));
  // The colour is applied only to the particles added by this call; colour modes 1 and 2 overwrite
  // it on the next step.
  if (colour >= 0) {
    for (size_t i = first; i < ps->particles.size(); ++i) ps->particles[i].color = static_cast<int>(colour);
  }
}

void ParticlesClear(int ind) {
  if (RParticleSystem* ps = ParticleSystemGet(ind)) ps->particles.clear();
}

int ParticlesCount(int ind) {
  const RParticleSystem* ps = ParticleSystemGet(ind);
  return ps ? static_cast<int>(ps->particles.size()) : 0;
}

void ParticlesUpdateAll() {
  for (size_t i = 0; i < g_systems.size(); ++i) {
    if (g_systems[i].created && g_systems[i].automaticupdate) ParticleSystemUpdate(static_cast<int>(i));
  }
}

void ParticlesReset() {
  // Indexes start over from 0 afterwards.
  g_types.clear();
  g_systems.clear();
}

// ---- region records ----

int EmitterCreate(int ps) {
  RParticleSystem* s = ParticleSystemGet(ps);
  return s ? TakeSlot(s->emitters) : -1;
}
REmitter* EmitterGet(int ps, int ind) {
  RParticleSystem* s = ParticleSystemGet(ps);
  return s ? SlotGet(s->emitters, ind) : nullptr;
}
int AttractorCreate(int ps) {
  RParticleSystem* s = ParticleSystemGet(ps);
  return s ? TakeSlot(s->attractors) : -1;
}
RAttractor* AttractorGet(int ps, int ind) {
  RParticleSystem* s = ParticleSystemGet(ps);
  return s ? SlotGet(s->attractors, ind) : nullptr;
}
int DestroyerCreate(int ps) {
  RParticleSystem* s = ParticleSystemGet(ps);
  return s ? TakeSlot(s->destroyers) : -1;
}
RDestroyer* DestroyerGet(int ps, int ind) {
  RParticleSystem* s = ParticleSystemGet(ps);
  return s ? SlotGet(s->destroyers, ind) : nullptr;
}
int DeflectorCreate(int ps) {
  RParticleSystem* s = ParticleSystemGet(ps);
  return s ? TakeSlot(s->deflectors) : -1;
}
RDeflector* DeflectorGet(int ps, int ind) {
  RParticleSystem* s = ParticleSystemGet(ps);
  return s ? SlotGet(s->deflectors, ind) : nullptr;
}
int ChangerCreate(int ps) {
  RParticleSystem* s = ParticleSystemGet(ps);
  return s ? TakeSlot(s->changers) : -1;
}
RChanger* ChangerGet(int ps, int ind) {
  RParticleSystem* s = ParticleSystemGet(ps);
  return s ? SlotGet(s->changers, ind) : nullptr;
}

void EmitterBurst(int ps, int ind, int type, int number) {
  RParticleSystem* s = ParticleSystemGet(ps);
  const REmitter* ep = EmitterGet(ps, ind);
  // The emitter's own parttype plays no part here; the caller's type is used.
  if (!s || !ep || !ParticleTypeExists(type)) return;
  const REmitter e = *ep;
  if (!ProperRect(e.xmin, e.xmax, e.ymin, e.ymax)) return;
  number = EffectiveNumber(number);
  // Capping before the loop keeps a huge number from spinning through bursts that Spawn would
  // drop.
  number = static_cast<int>(std::min<int64_t>(number, kMaxParticles - static_cast<int64_t>(s->particles.size())));
  for (int i = 0; i < number; ++i) {
    double fx, fy;
    for (;;) {
      fx = ParticleRandom(e.posdistr, 0, 1);
      fy = ParticleRandom(e.posdistr, 0, 1);
      if (e.posdistr == PS_DISTR_INVGAUSSIAN && e.shape != PS_SHAPE_LINE) {
        // Only one coordinate crowds to the edges, so the particles outline
        // the region instead of gathering in its corners.
        if (RandomReal() >= 0.5) fy = ParticleRandom(PS_DISTR_LINEAR, 0, 1);
        else fx = ParticleRandom(PS_DISTR_LINEAR, 0, 1);
      }
      // Ellipse and diamond regions redraw until the point falls inside the shape.
      if (e.shape == PS_SHAPE_ELLIPSE && (fx - 0.5) * (fx - 0.5) + (fy - 0.5) * (fy - 0.5) > 0.25) continue;
      if (e.shape == PS_SHAPE_DIAMOND && std::fabs(fx - 0.5) + std::fabs(fy - 0.5) > 0.5) continue;
      break;
    }
    double x = e.xmin + fx * (e.xmax - e.xmin);
    // The line shape reuses fx for y, so its points lie on the diagonal from (xmin, ymin) to
    // (xmax, ymax): fx = 0.25 on 0…100 by 0…40 gives (25, 10).
    double y = e.ymin + (e.shape == PS_SHAPE_LINE ? fx : fy) * (e.ymax - e.ymin);
    Spawn(*s, x, y, type, 1);
  }
}

// ---- room drawing ----

double ParticleTopDepth() {
  // The highest depth among systems drawn automatically, or kNoParticleDepth when there are none.
  double top = kNoParticleDepth;
  for (const RParticleSystem& ps : g_systems) {
    if (ps.created && ps.automaticdraw && ps.depth > top) top = ps.depth;
  }
  return top;
}

double ParticleNextDepth(double depth) {
  // The largest depth strictly below the given one; feeding each result back steps through the
  // depths from highest to lowest.
  double next = kNoParticleDepth;
  for (const RParticleSystem& ps : g_systems) {
    if (ps.created && ps.automaticdraw && ps.depth < depth && ps.depth > next) next = ps.depth;
  }
  return next;
}

void ParticleDrawAtDepth(double depth) {
  for (size_t i = 0; i < g_systems.size(); ++i) {
    const RParticleSystem& ps = g_systems[i];
    // The 0.01 tolerance draws systems whose depths are nearly equal in the same pass.
    if (ps.created && ps.automaticdraw && std::fabs(ps.depth - depth) < 0.01) ParticleSystemDraw(static_cast<int>(i));
  }
}

void ParticlesInstall() {
  StepHooks().h_particles = ParticlesUpdateAll;
  RParticleDrawHooks& draw = ParticleDrawHooks();
  draw.h_top_depth = ParticleTopDepth;
  draw.h_next_depth = ParticleNextDepth;
  draw.h_draw_at_depth = ParticleDrawAtDepth;
}
