#pragma once
// Particle types and particle systems: how a particle looks, moves, changes
// and dies, and the systems that hold live particles with their emitters,
// attractors, destroyers, deflectors and changers. Both tables are global:
// they outlive rooms and are emptied only when the program starts.
//
// A system's particles live in one contiguous array, compacted in place when
// particles die; the survivors keep their order because it is the drawing
// order. Every random decision draws from the runner's one generator, so a
// seed reproduces a run exactly.
#include <cstdint>
#include <vector>

struct RParticleType {
  bool created = false;
  int sprite = -1;  // -1: the built-in shape
  bool spriteanim = true;
  bool spritestretch = false;
  bool spriterandom = false;
  int shape = 0;
  double sizemin = 1, sizemax = 1, sizeincr = 0, sizerand = 0;
  double xscale = 1, yscale = 1;
  int lifemin = 100, lifemax = 100;
  int deathtype = 0, deathnumber = 0;
  int steptype = 0, stepnumber = 0;
  double spmin = 0, spmax = 0, spincr = 0, sprand = 0;
  double dirmin = 0, dirmax = 0, dirincr = 0, dirrand = 0;
  double grav = 0, gravdir = 270;
  double angmin = 0, angmax = 0, angincr = 0, angrand = 0;
  bool angdir = false;
  int colmode = 0;
  int colpar[6] = {16777215, 16777215, 16777215, 0, 0, 0};
  double alphastart = 1, alphamiddle = 1, alphaend = 1;
  bool additiveblend = false;
};

struct RParticle {
  bool alive = false;
  int parttype = 0;
  int age = 0, lifetime = 0;
  double x = 0, y = 0, xold = 0, yold = 0;
  double speed = 0, dir = 0, ang = 0;
  int color = 0;
  double alpha = 1, size = 1;
  int spritestart = 0;
  int ran = 0;
};

struct REmitter {
  bool created = false;
  int number = 0;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int posdistr = 0, shape = 0, parttype = 0;
};
struct RAttractor {
  bool created = false;
  double x = 0, y = 0, force = 0, dist = 0;
  int kind = 0;
  bool additive = true;
};
struct RDestroyer {
  bool created = false;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int shape = 0;
};
struct RDeflector {
  bool created = false;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int kind = 0;
  double friction = 0;
};
struct RChanger {
  bool created = false;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int shape = 0;
  int part1 = -1, part2 = -1;
  int kind = 0;
};

struct RParticleSystem {
  bool created = false;
  std::vector<RParticle> particles;  // the live particles, oldest first
  std::vector<REmitter> emitters;
  std::vector<RAttractor> attractors;
  std::vector<RDestroyer> destroyers;
  std::vector<RDeflector> deflectors;
  std::vector<RChanger> changers;
  bool oldtonew = true;
  double depth = 0;
  double xdraw = 0, ydraw = 0;
  bool automaticupdate = true, automaticdraw = true;
};

// A system holds at most this many particles; creation beyond it is dropped,
// so a burst of a billion particles costs no more than filling the system.
constexpr int kMaxParticles = 1000000;

// Region shapes, distributions, forces, deflections and change kinds, as the
// script constants number them.
enum : int { PS_SHAPE_RECTANGLE = 0, PS_SHAPE_ELLIPSE, PS_SHAPE_DIAMOND, PS_SHAPE_LINE };
enum : int { PS_DISTR_LINEAR = 0, PS_DISTR_GAUSSIAN, PS_DISTR_INVGAUSSIAN };
enum : int { PS_FORCE_CONSTANT = 0, PS_FORCE_LINEAR, PS_FORCE_QUADRATIC };
enum : int { PS_DEFLECT_VERTICAL = 0, PS_DEFLECT_HORIZONTAL };
enum : int { PS_CHANGE_ALL = 0, PS_CHANGE_SHAPE, PS_CHANGE_MOTION };

// ---- types ----
int ParticleTypeCreate();
void ParticleTypeDestroy(int ind);
bool ParticleTypeExists(int ind);
// The type, or null when it does not exist.
RParticleType* ParticleTypeGet(int ind);
void ParticleTypeClear(int ind);

// ---- systems ----
int ParticleSystemCreate();
void ParticleSystemDestroy(int ind);
bool ParticleSystemExists(int ind);
RParticleSystem* ParticleSystemGet(int ind);
// No particles and no region records; every setting back to its default.
void ParticleSystemClear(int ind);
void ParticleSystemUpdate(int ind);
void ParticleSystemDraw(int ind);
// Number particles of a type at (x, y); a negative number makes one with a
// chance of 1 in |number|. With a colour (not negative), each new particle
// gets it.
void ParticlesCreate(int ind, double x, double y, int type, int number, int64_t colour = -1);
void ParticlesClear(int ind);
int ParticlesCount(int ind);
// The systems with automatic update, in index order: the end of every step.
void ParticlesUpdateAll();
// Empties both tables (program start; tests).
void ParticlesReset();

// ---- region records: create returns the index or -1 without the system ----
int EmitterCreate(int ps);
REmitter* EmitterGet(int ps, int ind);
void EmitterBurst(int ps, int ind, int type, int number);
int AttractorCreate(int ps);
RAttractor* AttractorGet(int ps, int ind);
int DestroyerCreate(int ps);
RDestroyer* DestroyerGet(int ps, int ind);
int DeflectorCreate(int ps);
RDeflector* DeflectorGet(int ps, int ind);
int ChangerCreate(int ps);
RChanger* ChangerGet(int ps, int ind);

// The random value of a distribution between min and max (min when max is
// not above it).
double ParticleRandom(int distribution, double min, double max);
// The triangle wave between -1 and 1 with period p steps.
double ParticleWiggle(int k, int p);

// ---- room drawing: systems with automatic drawing, by depth ----
double ParticleTopDepth();
double ParticleNextDepth(double depth);
void ParticleDrawAtDepth(double depth);
// Installs the end-of-step update and the room drawing hooks.
void ParticlesInstall();
