/*
 * Registers the script functions for particle types, particle systems, the five kinds of region
 * record a system keeps, and the simple effects. Most handlers round their index arguments with
 * RoundToInt and look the object up. When the object exists, they write the script values straight
 * into its fields; a failed lookup leaves everything as it was. Region records are addressed by a
 * system index followed by a record index. Colours passed to particles and effects are cut to 24
 * bits first.
 */
#include "effects/Function_Particles.h"

#include "effects/Particle_Effect.h"
#include "effects/Particle_Main.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"

namespace {
// Reads val without checking the argument's type, then rounds it with RoundToInt.
int Int(const RValue& v) { return RoundToInt(v.val); }
bool Flag(const RValue& v) { return v.val >= 0.5; }
void Reg(const char* name, TRoutine routine, int argnumb) { FunctionRegisterAscii(name, routine, argnumb); }

// Null when the rounded index names no type; System behaves the same way for systems.
RParticleType* Type(const RValue& v) { return ParticleTypeGet(Int(v)); }
RParticleSystem* System(const RValue& v) { return ParticleSystemGet(Int(v)); }

// Sets the colour mode and the first n parameters from a[1] on.
void Colours(RValue* a, int mode, int n) {
  // Example: part_type_color_rgb passes mode 3 and n 6, so a[1] to a[6] go to colpar[0] to
  // colpar[5]. Parameters beyond n keep their old values.
  RParticleType* t = Type(a[0]);
  if (!t) return;
  t->colmode = mode;
  for (int i = 0; i < n; ++i) t->colpar[i] = Int(a[1 + i]);
}

void RegisterTypeFunctions() {
  Reg("part_type_create", QL_HANDLER { r.SetReal(ParticleTypeCreate()); }, 0);
  Reg("part_type_destroy", QL_HANDLER { ParticleTypeDestroy(Int(a[0])); }, 1);
  Reg("part_type_exists", QL_HANDLER { r.SetReal(ParticleTypeExists(Int(a[0])) ? 1 : 0); }, 1);
  Reg("part_type_clear", QL_HANDLER { ParticleTypeClear(Int(a[0])); }, 1);
  Reg("part_type_shape", QL_HANDLER {
    if (RParticleType* t = Type(a[0])) {
      t->shape = Int(a[1]);
      // Setting a shape writes -1 into sprite, while part_type_sprite below leaves shape as it
      // was.
      t->sprite = -1;
    }
  }, 2);
  Reg("part_type_sprite", QL_HANDLER {
    if (RParticleType* t = Type(a[0])) {
      t->sprite = Int(a[1]);
      t->spriteanim = Flag(a[2]);
      t->spritestretch = Flag(a[3]);
      t->spriterandom = Flag(a[4]);
    }
  }, 5);
  Reg("part_type_size", QL_HANDLER {
    if (RParticleType* t = Type(a[0])) {
      // Sizes, like the speeds, directions and angles below, are stored as raw reals. Life, step
      // and death counts are rounded.
      t->sizemin = a[1].val;
      t->sizemax = a[2].val;
      t->sizeincr = a[3].val;
      t->sizerand = a[4].val;
    }
  }, 5);
  Reg("part_type_scale", QL_HANDLER {
    if (RParticleType* t = Type(a[0])) {
      t->xscale = a[1].val;
      t->yscale = a[2].val;
    }
  }, 3);
  Reg("part_type_life", QL_HANDLER {
    if (RParticleType* t = Type(a[0])) {
      t->lifemin = Int(a[1]);
      t->lifemax = Int(a[2]);
    }
  }, 3);
  Reg("part_type_step", QL_HANDLER {
    if (RParticleType* t = Type(a[0])) {
      t->stepnumber = Int(a[1]);
      t->steptype = Int(a[2]);
    }
  }, 3);
  Reg("part_type_death", QL_HANDLER {
    if (RParticleType* t = Type(a[0])) {
      t->deathnumber = Int(a[1]);
      t->deathtype = Int(a[2]);
    }
  }, 3);
  Reg("part_type_speed", QL_HANDLER {
    if (RParticleType* t = Type(a[0])) {
      t->spmin = a[1].val;
      t->spmax = a[2].val;
      t->spincr = a[3].val;
      t->sprand = a[4].val;
    }
  }, 5);
  Reg("part_type_direction", QL_HANDLER {
    if (RParticleType* t = Type(a[0])) {
      t->dirmin = a[1].val;
      t->dirmax = a[2].val;
      t->dirincr = a[3].val;
      t->dirrand = a[4].val;
    }
  }, 5);
  Reg("part_type_orientation", QL_HANDLER {
    if (RParticleType* t = Type(a[0])) {
      t->angmin = a[1].val;
      t->angmax = a[2].val;
      t->angincr = a[3].val;
      t->angrand = a[4].val;
      t->angdir = Flag(a[5]);
    }
  }, 6);
  Reg("part_type_gravity", QL_HANDLER {
    if (RParticleType* t = Type(a[0])) {
      t->grav = a[1].val;
      t->gravdir = a[2].val;
    }
  }, 3);
  // The colour mode follows the function: 0 for one colour, 1 for two, 2 for three, 3 for rgb, 4
  // for hsv and 5 for mix. part_type_color behaves the same as part_type_color3.
  Reg("part_type_color1", QL_HANDLER { Colours(a, 0, 1); }, 2);
  Reg("part_type_color2", QL_HANDLER { Colours(a, 1, 2); }, 3);
  Reg("part_type_color3", QL_HANDLER { Colours(a, 2, 3); }, 4);
  Reg("part_type_color", QL_HANDLER { Colours(a, 2, 3); }, 4);
  Reg("part_type_color_rgb", QL_HANDLER { Colours(a, 3, 6); }, 7);
  Reg("part_type_color_hsv", QL_HANDLER { Colours(a, 4, 6); }, 7);
  Reg("part_type_color_mix", QL_HANDLER { Colours(a, 5, 2); }, 3);
  // A single value sets all three alpha stages.
  Reg("part_type_alpha1", QL_HANDLER {
    if (RParticleType* t = Type(a[0])) t->alphastart = t->alphamiddle = t->alphaend = a[1].val;
  }, 2);
  Reg("part_type_alpha2", QL_HANDLER {
    if (RParticleType* t = Type(a[0])) {
      t->alphastart = a[1].val;
      t->alphaend = a[2].val;
      // The middle stage is the average of the two given values: 1 and 0 give 0.5.
      t->alphamiddle = (a[1].val + a[2].val) / 2;
    }
  }, 3);
  // One handler serves both part_type_alpha3 and part_type_alpha.
  auto alpha3 = QL_HANDLER {
    if (RParticleType* t = Type(a[0])) {
      t->alphastart = a[1].val;
      t->alphamiddle = a[2].val;
      t->alphaend = a[3].val;
    }
  };
  Reg("part_type_alpha3", alpha3, 4);
  Reg("part_type_alpha", alpha3, 4);
  Reg("part_type_blend", QL_HANDLER { if (RParticleType* t = Type(a[0])) t->additiveblend = Flag(a[1]); }, 2);
}

void RegisterSystemFunctions() {
  // The create call returns what ParticleSystemCreate gives as a real. The destroy, clear, update
  // and draw calls below pass the rounded index on without a lookup here.
  Reg("part_system_create", QL_HANDLER { r.SetReal(ParticleSystemCreate()); }, 0);
  Reg("part_system_destroy", QL_HANDLER { ParticleSystemDestroy(Int(a[0])); }, 1);
  Reg("part_system_exists", QL_HANDLER { r.SetReal(ParticleSystemExists(Int(a[0])) ? 1 : 0); }, 1);
  Reg("part_system_clear", QL_HANDLER { ParticleSystemClear(Int(a[0])); }, 1);
  Reg("part_system_draw_order", QL_HANDLER { if (RParticleSystem* s = System(a[0])) s->oldtonew = Flag(a[1]); }, 2);
  Reg("part_system_depth", QL_HANDLER { if (RParticleSystem* s = System(a[0])) s->depth = a[1].val; }, 2);
  Reg("part_system_position", QL_HANDLER {
    if (RParticleSystem* s = System(a[0])) {
      s->xdraw = a[1].val;
      s->ydraw = a[2].val;
    }
  }, 3);
  Reg("part_system_automatic_update", QL_HANDLER {
    if (RParticleSystem* s = System(a[0])) s->automaticupdate = Flag(a[1]);
  }, 2);
  Reg("part_system_automatic_draw", QL_HANDLER {
    if (RParticleSystem* s = System(a[0])) s->automaticdraw = Flag(a[1]);
  }, 2);
  Reg("part_system_update", QL_HANDLER { ParticleSystemUpdate(Int(a[0])); }, 1);
  Reg("part_system_drawit", QL_HANDLER { ParticleSystemDraw(Int(a[0])); }, 1);
  Reg("part_particles_create", QL_HANDLER {
    ParticlesCreate(Int(a[0]), a[1].val, a[2].val, Int(a[3]), Int(a[4]));
  }, 5);
  // Here a[5] goes where part_particles_create passes a[4], and a[4] goes last after masking, so
  // 0x1FF00FF becomes 0xFF00FF.
  Reg("part_particles_create_color", QL_HANDLER {
    // Colours are 24 bits: higher bits would read as "no colour given".
    ParticlesCreate(Int(a[0]), a[1].val, a[2].val, Int(a[3]), Int(a[5]), Int(a[4]) & 0xFFFFFF);
  }, 6);
  Reg("part_particles_clear", QL_HANDLER { ParticlesClear(Int(a[0])); }, 1);
  Reg("part_particles_count", QL_HANDLER { r.SetReal(ParticlesCount(Int(a[0]))); }, 1);
}

// create, destroy, destroy_all, exists and clear of one kind of region record.
#define QL_REGION_FUNCTIONS(prefix, Create, Get, member)                                          \
  Reg(prefix "_create", QL_HANDLER { r.SetReal(Create(Int(a[0]))); }, 1);                         \
  Reg(prefix "_destroy", QL_HANDLER {                                                             \
    if (auto* rec = Get(Int(a[0]), Int(a[1]))) *rec = {};                                         \
  }, 2);                                                                                          \
  Reg(prefix "_destroy_all", QL_HANDLER { if (RParticleSystem* s = System(a[0])) s->member.clear(); }, 1); \
  Reg(prefix "_exists", QL_HANDLER { r.SetReal(Get(Int(a[0]), Int(a[1])) ? 1 : 0); }, 2);        \
  Reg(prefix "_clear", QL_HANDLER {                                                               \
    if (auto* rec = Get(Int(a[0]), Int(a[1]))) {                                                  \
      *rec = {};                                                                                  \
      rec->created = true;                                                                        \
    }                                                                                             \
  }, 2);

void RegisterRegionFunctions() {
  // Each line expands to five functions for one record kind. destroy assigns a default record in
  // place. clear does the same and then sets created back to true. destroy_all empties the
  // system's whole list. exists gives 1 when the lookup finds a record.
  QL_REGION_FUNCTIONS("part_emitter", EmitterCreate, EmitterGet, emitters)
  QL_REGION_FUNCTIONS("part_attractor", AttractorCreate, AttractorGet, attractors)
  QL_REGION_FUNCTIONS("part_destroyer", DestroyerCreate, DestroyerGet, destroyers)
  QL_REGION_FUNCTIONS("part_deflector", DeflectorCreate, DeflectorGet, deflectors)
  QL_REGION_FUNCTIONS("part_changer", ChangerCreate, ChangerGet, changers)

  Reg("part_emitter_region", QL_HANDLER {
    if (REmitter* e = EmitterGet(Int(a[0]), Int(a[1]))) {
      // The corners come as xmin, xmax, ymin, ymax rather than as two points; shape and posdistr
      // are rounded.
      e->xmin = a[2].val;
      e->xmax = a[3].val;
      e->ymin = a[4].val;
      e->ymax = a[5].val;
      e->shape = Int(a[6]);
      e->posdistr = Int(a[7]);
    }
  }, 8);
  // Burst passes four rounded values straight to EmitterBurst and does no lookup here.
  Reg("part_emitter_burst", QL_HANDLER { EmitterBurst(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3])); }, 4);
  Reg("part_emitter_stream", QL_HANDLER {
    if (REmitter* e = EmitterGet(Int(a[0]), Int(a[1]))) {
      // This only stores parttype and number on the record; the call creates nothing.
      e->parttype = Int(a[2]);
      e->number = Int(a[3]);
    }
  }, 4);
  Reg("part_attractor_position", QL_HANDLER {
    if (RAttractor* at = AttractorGet(Int(a[0]), Int(a[1]))) {
      at->x = a[2].val;
      at->y = a[3].val;
    }
  }, 4);
  // kind is rounded and additive is a flag; force and dist stay unrounded.
  Reg("part_attractor_force", QL_HANDLER {
    if (RAttractor* at = AttractorGet(Int(a[0]), Int(a[1]))) {
      at->force = a[2].val;
      at->dist = a[3].val;
      at->kind = Int(a[4]);
      at->additive = Flag(a[5]);
    }
  }, 6);
  Reg("part_destroyer_region", QL_HANDLER {
    if (RDestroyer* d = DestroyerGet(Int(a[0]), Int(a[1]))) {
      d->xmin = a[2].val;
      d->xmax = a[3].val;
      d->ymin = a[4].val;
      d->ymax = a[5].val;
      d->shape = Int(a[6]);
    }
  }, 7);
  // Unlike destroyers and changers, deflectors take no shape.
  Reg("part_deflector_region", QL_HANDLER {
    if (RDeflector* d = DeflectorGet(Int(a[0]), Int(a[1]))) {
      d->xmin = a[2].val;
      d->xmax = a[3].val;
      d->ymin = a[4].val;
      d->ymax = a[5].val;
    }
  }, 6);
  Reg("part_deflector_kind", QL_HANDLER { if (RDeflector* d = DeflectorGet(Int(a[0]), Int(a[1]))) d->kind = Int(a[2]); }, 3);
  Reg("part_deflector_friction", QL_HANDLER {
    if (RDeflector* d = DeflectorGet(Int(a[0]), Int(a[1]))) d->friction = a[2].val;
  }, 3);
  Reg("part_changer_region", QL_HANDLER {
    if (RChanger* c = ChangerGet(Int(a[0]), Int(a[1]))) {
      c->xmin = a[2].val;
      c->xmax = a[3].val;
      c->ymin = a[4].val;
      c->ymax = a[5].val;
      c->shape = Int(a[6]);
    }
  }, 7);
  // part1 and part2 are stored rounded, without checking that they name existing types.
  Reg("part_changer_types", QL_HANDLER {
    if (RChanger* c = ChangerGet(Int(a[0]), Int(a[1]))) {
      c->part1 = Int(a[2]);
      c->part2 = Int(a[3]);
    }
  }, 4);
  Reg("part_changer_kind", QL_HANDLER { if (RChanger* c = ChangerGet(Int(a[0]), Int(a[1]))) c->kind = Int(a[2]); }, 3);
}

void RegisterEffectFunctions() {
  // The first argument of EffectCreate chooses below (false) or above (true). The colour is masked
  // to 24 bits, as for particles.
  Reg("effect_create_below", QL_HANDLER {
    EffectCreate(false, Int(a[0]), a[1].val, a[2].val, Int(a[3]), Int(a[4]) & 0xFFFFFF);
  }, 5);
  Reg("effect_create_above", QL_HANDLER {
    EffectCreate(true, Int(a[0]), a[1].val, a[2].val, Int(a[3]), Int(a[4]) & 0xFFFFFF);
  }, 5);
  Reg("effect_clear", QL_HANDLER { EffectClear(); }, 0);
}
}  // namespace

// Registers types first, then systems, region records and effects. Each group only registers
// functions and touches no particle data.
void RegisterParticleFunctions() {
  RegisterTypeFunctions();
  RegisterSystemFunctions();
  RegisterRegionFunctions();
  RegisterEffectFunctions();
}
