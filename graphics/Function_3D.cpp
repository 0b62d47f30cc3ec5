/*
 * Binds the script's 3D names to the renderer: each Reg call stores a name, a capture-free routine
 * and an argument count in the script function table. The routines read their arguments through
 * the small converters below, rounding integers and colours and testing flags. They then call the
 * D3D mode, primitive, transform and light routines, or the model table. Model routines draw
 * nothing; they append entries to a model through AddFromArgs or the model's AddEntry.
 * Register3DFunctions runs every group, and the names exist for scripts only after that.
 */
#include "graphics/Function_3D.h"

#include <cmath>

#include "data/BM32_Color.h"
#include "data/Data_Text.h"
#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_3D_Model.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Util.h"
#include "platform/Platform_Path.h"
#include "script/Code_Function.h"

namespace {
// Being capture-free, this lambda converts to a plain function pointer for Reg. No routine here
// names the two instance pointers.
#define FN [](CInstance*, CInstance*, int argc, RValue* a, RValue& r)
// Silences unused-parameter warnings in routines that ignore argc, a or r.
#define UNUSED_ARGS (void)argc, (void)a, (void)r

// None of these compares i with argc; each routine reads only indexes below the count it registers
// with.
double Real(const RValue* a, int i) { return a[i].val; }
int Int(const RValue* a, int i) { return RoundInt(a[i].val); }
bool Flag(const RValue* a, int i) { return IsTrue(a[i].val); }
// Rounds with ColorRound, then keeps only the low 32 bits and reads them back as a signed int, so
// a colour with bit 31 set comes out negative.
int Colour(const RValue* a, int i) { return static_cast<int>(static_cast<uint32_t>(ColorRound(a[i].val))); }

void Reg(const char* name, TRoutine f, int args) { FunctionRegister(U16(name), f, args); }

// Only a string argument names a file.
std::string FileName(const RValue& v) { return v.IsString() ? PathFromGame(v.Text()) : std::string(); }

// Only d3d_start and d3d_end set a result (1); the other switches leave r as they got it.
void RegisterMode() {
  Reg("d3d_start", FN { UNUSED_ARGS; D3DSetMode(true); r.SetReal(1); }, 0);
  Reg("d3d_end", FN { UNUSED_ARGS; D3DSetMode(false); r.SetReal(1); }, 0);
  Reg("d3d_set_hidden", FN { Device().SetHiddenSurface(Flag(a, 0)); }, 1);
  Reg("d3d_set_lighting", FN { Device().SetLighting(Flag(a, 0)); }, 1);
  // The two trailing reals are narrowed to float for the device.
  Reg("d3d_set_fog", FN {
    Device().SetFog(Flag(a, 0), Colour(a, 1), static_cast<float>(Real(a, 2)), static_cast<float>(Real(a, 3)));
  }, 4);
  Reg("d3d_set_shading", FN { Device().SetSmoothShading(Flag(a, 0)); }, 1);
  Reg("d3d_set_culling", FN { Device().SetCulling(Flag(a, 0)); }, 1);
  Reg("d3d_set_perspective", FN { D3DSetPerspective(Flag(a, 0)); }, 1);
  Reg("d3d_set_depth", FN { D3DSetDepth(Real(a, 0)); }, 1);
}

// Untextured begins pass -1 as the texture; the kind is rounded.
void RegisterPrimitives() {
  Reg("d3d_primitive_begin", FN { D3DPrimitiveBegin(Int(a, 0), -1); }, 1);
  Reg("d3d_primitive_begin_texture", FN { D3DPrimitiveBegin(Int(a, 0), Int(a, 1)); }, 2);
  Reg("d3d_primitive_end", FN { UNUSED_ARGS; D3DPrimitiveEnd(); }, 0);
  // Each vertex call fills eight values: x, y, z, three reals that only the normal variants
  // supply, then two that only the texture variants supply, with zeros elsewhere.
  // d3d_vertex_texture(x, y, z, u, v) becomes D3DVertex(x, y, z, 0, 0, 0, u, v).
  Reg("d3d_vertex", FN { D3DVertex(Real(a, 0), Real(a, 1), Real(a, 2), 0, 0, 0, 0, 0); }, 3);
  // Colour variants add a rounded colour and a raw real after the eight values.
  Reg("d3d_vertex_color", FN {
    D3DVertexColour(Real(a, 0), Real(a, 1), Real(a, 2), 0, 0, 0, 0, 0, Colour(a, 3), Real(a, 4));
  }, 5);
  Reg("d3d_vertex_texture", FN { D3DVertex(Real(a, 0), Real(a, 1), Real(a, 2), 0, 0, 0, Real(a, 3), Real(a, 4)); }, 5);
  Reg("d3d_vertex_texture_color", FN {
    D3DVertexColour(Real(a, 0), Real(a, 1), Real(a, 2), 0, 0, 0, Real(a, 3), Real(a, 4), Colour(a, 5), Real(a, 6));
  }, 7);
  Reg("d3d_vertex_normal", FN {
    D3DVertex(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), 0, 0);
  }, 6);
  Reg("d3d_vertex_normal_color", FN {
    D3DVertexColour(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), 0, 0, Colour(a, 6),
                    Real(a, 7));
  }, 8);
  Reg("d3d_vertex_normal_texture", FN {
    D3DVertex(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Real(a, 6), Real(a, 7));
  }, 8);
  Reg("d3d_vertex_normal_texture_color", FN {
    D3DVertexColour(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Real(a, 6), Real(a, 7),
                    Colour(a, 8), Real(a, 9));
  }, 10);
}

void RegisterShapes() {
  // Arguments go through in order; index 6 is rounded, cylinder and cone also test index 9 as a
  // flag and round index 10, and ellipsoid rounds index 9.
  Reg("d3d_draw_block", FN {
    D3DDrawBlock(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Int(a, 6), Real(a, 7),
                 Real(a, 8));
  }, 9);
  Reg("d3d_draw_cylinder", FN {
    D3DDrawCylinder(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Int(a, 6), Real(a, 7),
                    Real(a, 8), Flag(a, 9), Int(a, 10));
  }, 11);
  Reg("d3d_draw_cone", FN {
    D3DDrawCone(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Int(a, 6), Real(a, 7),
                Real(a, 8), Flag(a, 9), Int(a, 10));
  }, 11);
  Reg("d3d_draw_ellipsoid", FN {
    D3DDrawEllipsoid(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Int(a, 6), Real(a, 7),
                     Real(a, 8), Int(a, 9));
  }, 10);
  Reg("d3d_draw_wall", FN {
    D3DDrawWall(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Int(a, 6), Real(a, 7),
                Real(a, 8));
  }, 9);
  Reg("d3d_draw_floor", FN {
    D3DDrawFloor(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Int(a, 6), Real(a, 7),
                 Real(a, 8));
  }, 9);
}

void RegisterProjections() {
  Reg("d3d_set_projection", FN {
    D3DSetProjection(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Real(a, 6), Real(a, 7),
                     Real(a, 8));
  }, 9);
  Reg("d3d_set_projection_ext", FN {
    D3DSetProjectionExt(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Real(a, 6),
                        Real(a, 7), Real(a, 8), Real(a, 9), Real(a, 10), Real(a, 11), Real(a, 12));
  }, 13);
  Reg("d3d_set_projection_ortho", FN {
    D3DSetProjectionOrtho(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4));
  }, 5);
  Reg("d3d_set_projection_perspective", FN {
    D3DSetProjectionPerspective(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4));
  }, 5);
}

void RegisterTransforms() {
  // Both families build their matrix with the same D3D helpers; set_ hands it to D3DTransformSet
  // and add_ to D3DTransformAdd.
  Reg("d3d_transform_set_identity", FN { UNUSED_ARGS; D3DTransformSet(glm::mat4(1.0f)); }, 0);
  Reg("d3d_transform_set_translation", FN { D3DTransformSet(D3DTranslation(Real(a, 0), Real(a, 1), Real(a, 2))); }, 3);
  Reg("d3d_transform_set_scaling", FN { D3DTransformSet(D3DScaling(Real(a, 0), Real(a, 1), Real(a, 2))); }, 3);
  Reg("d3d_transform_set_rotation_x", FN { D3DTransformSet(D3DRotationX(Real(a, 0))); }, 1);
  Reg("d3d_transform_set_rotation_y", FN { D3DTransformSet(D3DRotationY(Real(a, 0))); }, 1);
  Reg("d3d_transform_set_rotation_z", FN { D3DTransformSet(D3DRotationZ(Real(a, 0))); }, 1);
  Reg("d3d_transform_set_rotation_axis", FN {
    D3DTransformSet(D3DRotationAxis(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3)));
  }, 4);
  Reg("d3d_transform_add_translation", FN { D3DTransformAdd(D3DTranslation(Real(a, 0), Real(a, 1), Real(a, 2))); }, 3);
  Reg("d3d_transform_add_scaling", FN { D3DTransformAdd(D3DScaling(Real(a, 0), Real(a, 1), Real(a, 2))); }, 3);
  Reg("d3d_transform_add_rotation_x", FN { D3DTransformAdd(D3DRotationX(Real(a, 0))); }, 1);
  Reg("d3d_transform_add_rotation_y", FN { D3DTransformAdd(D3DRotationY(Real(a, 0))); }, 1);
  Reg("d3d_transform_add_rotation_z", FN { D3DTransformAdd(D3DRotationZ(Real(a, 0))); }, 1);
  Reg("d3d_transform_add_rotation_axis", FN {
    D3DTransformAdd(D3DRotationAxis(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3)));
  }, 4);
  // Stack results come back as 1 or 0; stack_clear sets none.
  Reg("d3d_transform_stack_clear", FN { UNUSED_ARGS; D3DStackClear(); }, 0);
  Reg("d3d_transform_stack_empty", FN { UNUSED_ARGS; r.SetReal(D3DStackEmpty() ? 1 : 0); }, 0);
  Reg("d3d_transform_stack_push", FN { UNUSED_ARGS; r.SetReal(D3DStackPush() ? 1 : 0); }, 0);
  Reg("d3d_transform_stack_pop", FN { UNUSED_ARGS; r.SetReal(D3DStackPop() ? 1 : 0); }, 0);
  Reg("d3d_transform_stack_top", FN { UNUSED_ARGS; r.SetReal(D3DStackTop() ? 1 : 0); }, 0);
  Reg("d3d_transform_stack_discard", FN { UNUSED_ARGS; r.SetReal(D3DStackDiscard() ? 1 : 0); }, 0);
}

void RegisterLights() {
  // The value wraps modulo 2^32 instead of going through ColorRound. fmod keeps the sign, so -1
  // stays -1, becomes 0xFFFFFFFF via uint32_t and reads back as -1; 4294967297.9 truncates to
  // 4294967297 and wraps to 1. Infinity or NaN gives 0. No result is set.
  Reg("d3d_light_define_ambient", FN {
    UNUSED_ARGS;
    // The colour is cut to an integer here, not rounded; a string is ignored.
    if (a[0].IsString()) return;
    double t = std::trunc(Real(a, 0));
    D3DLightAmbient(std::isfinite(t) ? static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(
                                           std::fmod(t, 4294967296.0))))
                                     : 0);
  }, 1);
  // The light index and colour are rounded; the reals between them stay raw.
  Reg("d3d_light_define_direction", FN {
    D3DLightDirection(Int(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Colour(a, 4));
  }, 5);
  Reg("d3d_light_define_point", FN {
    D3DLightPoint(Int(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Colour(a, 5));
  }, 6);
  Reg("d3d_light_enable", FN { D3DLightEnable(Int(a, 0), Flag(a, 1)); }, 2);
}

// The model named by the first argument, or null.
C3D_Model* Model(const RValue* a) { return ModelGet(Int(a, 0)); }

// Adds an entry of `kind` whose values are the arguments from index 1 on;
// the colour argument (at `colourAt`, or none) is stored rounded.
void AddFromArgs(const RValue* a, int kind, int count, int colourAt = -1) {
  // An unknown model number adds nothing and reports nothing.
  C3D_Model* m = Model(a);
  if (!m) return;
  REntry e;
  e.kind = kind;
  // Values come from a[1] .. a[count], and colourAt is an argument index. For
  // d3d_model_vertex_color (count 5, colourAt 4) a[1..3] and a[5] are stored raw, a[4] as its
  // ColorRound value turned back into a double.
  for (int i = 0; i < count; ++i) e.val[static_cast<size_t>(i)] =
        i + 1 == colourAt ? static_cast<double>(ColorRound(Real(a, i + 1))) : Real(a, i + 1);
  m->i_val.push_back(e);
  // i_numb is set from the size rather than incremented, so it matches i_val after each push.
  m->i_numb = static_cast<int>(m->i_val.size());
}

void RegisterModels() {
  Reg("d3d_model_create", FN { UNUSED_ARGS; r.SetReal(ModelCreate()); }, 0);
  Reg("d3d_model_destroy", FN { ModelDestroy(Int(a, 0)); }, 1);
  Reg("d3d_model_clear", FN { if (C3D_Model* m = Model(a)) m->Clear(); }, 1);
  // 1 or 0 is set only when the model exists; a non-string file argument becomes an empty path
  // that is still passed on.
  Reg("d3d_model_load", FN {
    if (C3D_Model* m = Model(a)) r.SetReal(m->LoadFromFile(FileName(a[1])) ? 1 : 0);
  }, 2);
  Reg("d3d_model_save", FN {
    if (C3D_Model* m = Model(a)) r.SetReal(m->SaveToFile(FileName(a[1])) ? 1 : 0);
  }, 2);
  Reg("d3d_model_draw", FN {
    if (C3D_Model* m = Model(a)) m->Draw(Real(a, 1), Real(a, 2), Real(a, 3), Int(a, 4));
  }, 5);
  // The kind argument is stored unrounded as the only value of a MODEL_BEGIN entry.
  Reg("d3d_model_primitive_begin", FN {
    UNUSED_ARGS;
    if (C3D_Model* m = Model(a)) m->AddEntry(MODEL_BEGIN, {Real(a, 1)});
  }, 2);
  Reg("d3d_model_primitive_end", FN { if (C3D_Model* m = Model(a)) m->AddEntry(MODEL_END, {}); }, 1);
  // Each routine registers one argument more than it stores, because a[0] is the model number.
  Reg("d3d_model_vertex", FN { UNUSED_ARGS; AddFromArgs(a, MODEL_VERTEX, 3); }, 4);
  Reg("d3d_model_vertex_color", FN { UNUSED_ARGS; AddFromArgs(a, MODEL_VERTEX_COLOUR, 5, 4); }, 6);
  Reg("d3d_model_vertex_texture", FN { UNUSED_ARGS; AddFromArgs(a, MODEL_VERTEX_TEXTURE, 5); }, 6);
  Reg("d3d_model_vertex_texture_color", FN { UNUSED_ARGS; AddFromArgs(a, MODEL_VERTEX_TEXTURE_COLOUR, 7, 6); }, 8);
  Reg("d3d_model_vertex_normal", FN { UNUSED_ARGS; AddFromArgs(a, MODEL_VERTEX_NORMAL, 6); }, 7);
  Reg("d3d_model_vertex_normal_color", FN { UNUSED_ARGS; AddFromArgs(a, MODEL_VERTEX_NORMAL_COLOUR, 8, 7); }, 9);
  Reg("d3d_model_vertex_normal_texture", FN { UNUSED_ARGS; AddFromArgs(a, MODEL_VERTEX_NORMAL_TEXTURE, 8); }, 9);
  Reg("d3d_model_vertex_normal_texture_color", FN {
    UNUSED_ARGS;
    AddFromArgs(a, MODEL_VERTEX_NORMAL_TEXTURE_COLOUR, 10, 9);
  }, 11);
  Reg("d3d_model_block", FN { UNUSED_ARGS; AddFromArgs(a, MODEL_BLOCK, 8); }, 9);
  Reg("d3d_model_cylinder", FN { UNUSED_ARGS; AddFromArgs(a, MODEL_CYLINDER, 10); }, 11);
  Reg("d3d_model_cone", FN { UNUSED_ARGS; AddFromArgs(a, MODEL_CONE, 10); }, 11);
  Reg("d3d_model_ellipsoid", FN { UNUSED_ARGS; AddFromArgs(a, MODEL_ELLIPSOID, 9); }, 10);
  Reg("d3d_model_wall", FN { UNUSED_ARGS; AddFromArgs(a, MODEL_WALL, 8); }, 9);
  Reg("d3d_model_floor", FN { UNUSED_ARGS; AddFromArgs(a, MODEL_FLOOR, 8); }, 9);
}

#undef FN
#undef UNUSED_ARGS
}  // namespace

// Each group only calls Reg, so none needs another to have run first.
void Register3DFunctions() {
  RegisterMode();
  RegisterPrimitives();
  RegisterShapes();
  RegisterProjections();
  RegisterTransforms();
  RegisterLights();
  RegisterModels();
}
