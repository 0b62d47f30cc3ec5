/*
 * Plays room transitions by keeping the old room's picture and the new room's first picture in two
 * surfaces, then drawing steps + 1 frames between them. TransitionPrepare stores the kind and
 * redraws the current room into the first surface through the runner hooks. It then leaves the
 * second surface as the drawing target, so the new room's first drawing lands there.
 * TransitionShow resets the target, presents each frame for f from 0 to 1, and frees both
 * surfaces. A kind set with transition_define runs its script or extension function, even within 1
 * to 21; otherwise kinds 1 to 21 are built in.
 */
#include "graphics/Graphics_Transition.h"

#include <cmath>
#include <vector>

#include "data/Data_Text.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Sync.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Util.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Script.h"
#include "script/Code_Variable.h"
#include "world/Instance_Class.h"

namespace {
constexpr int WHITE = 16777215;
// Kinds from this value up are accepted by transition_define but not stored.
constexpr int DEFINE_LIMIT = 1000000;

struct RDefined {
  int index = -1;  // function call index
  std::u16string name;
};

// Surface ids of the two pictures, -1 when absent.
int g_old = -1, g_new = -1;
// 0 when no transition is pending, -1 after a failed preparation.
int g_active = 0;
int g_steps = 80;
std::vector<RDefined> g_defined;

int Rnd(double v) { return RoundInt(v); }

// Pictures of a device reset in between are gone: they then draw nothing.
int Tex(int surface) {
  // A missing surface gives -1, which the texture drawing functions ignore.
  const RSurface* s = SurfaceGet(surface);
  return s ? s->tex : -1;
}

void Whole(int surface, double x, double y) { DrawTexture(Tex(surface), x, y); }

// A part of a picture drawn where it lies in the picture.
void Part(int surface, int left, int top, int width, int height) {
  // Drawn at its own position, at scale 1, unrotated, white and opaque.
  DrawTexturePart(Tex(surface), left, top, width, height, left, top, 1, 1, 0, WHITE, 1);
}

// Kinds 1 to 4: B uncovered from one edge.
void Uncover(int kind, int A, int B, int w, int h, double f) {
  Whole(A, 0, 0);
  // With w 640 and f 0.25, fw is 160: kind 1 shows B's leftmost 160 columns, and kind 2 shows its
  // rightmost.
  int fw = Rnd(w * f), fh = Rnd(h * f);
  switch (kind) {
    case 1: Part(B, 0, 0, fw, h); break;
    case 2: Part(B, w - fw, 0, fw, h); break;
    case 3: Part(B, 0, 0, w, fh); break;
    default: Part(B, 0, h - fh, w, fh); break;
  }
}

// Kinds 10 to 13: every other strip of B comes in one by one, then the rest
// of B is uncovered from the same side.
void Interlace(int kind, int A, int B, int w, int h, double f, int steps) {
  // c counts the finished steps, and g is half the steps. With 80 steps and f 0.75, c is 60 and g
  // is 40, so B is uncovered by (60 - 40) / 40 = 0.5 on top of the strips.
  int c = Rnd(f * steps), g = steps / 2;
  // The last frame shows B whole.
  if (c == steps) return Whole(B, 0, 0);
  if (g < c) Uncover(kind - 9, A, B, w, h, static_cast<double>(c - g) / g);
  else Whole(A, 0, 0);
  bool fromStart = kind == 10 || kind == 12;
  for (int i = 0; i <= g; ++i) {
    // Strip i is drawn from 2i·w/steps, one step wide, so every other strip shows; kinds 10 and 12
    // add strips from the start, the others from the end.
    if (fromStart ? i > c : i < g - c) continue;
    if (kind <= 11) Part(B, Rnd(2.0 * i * w / steps), 0, Rnd(static_cast<double>(w) / steps), h);
    else Part(B, 0, Rnd(2.0 * i * h / steps), w, Rnd(static_cast<double>(h) / steps));
  }
}

// Kinds 18 and 19: B grows and turns about the centre.
void Spin(int A, int B, int w, int h, double f, double direction) {
  Whole(A, 0, 0);
  // Turns one full circle by f = 1, with the angle growing as sqrt(f), which is fastest at first;
  // the scale grows from 0 to 1.
  double theta = direction * 2 * M_PI * std::sqrt(f);
  // Places the rotated, scaled picture so its centre is the screen centre (w/2, h/2).
  double x = w / 2.0 - f * std::sin(theta) * h / 2 - f * std::cos(theta) * w / 2;
  double y = h / 2.0 - f * std::cos(theta) * h / 2 + f * std::sin(theta) * w / 2;
  DrawTextureExt(Tex(B), 0, 0, Rnd(x), Rnd(y), f, f, theta, WHITE, 1);
}

void BuiltinFrame(int kind, int A, int B, int w, int h, double f) {
  int fw = Rnd(w * f), fh = Rnd(h * f);
  switch (kind) {
    case 1: case 2: case 3: case 4: return Uncover(kind, A, B, w, h, f);
    // Kind 5: B grows from the centre as a rectangle of fw × fh.
    case 5:
      Whole(A, 0, 0);
      return Part(B, Rnd((w - w * f) / 2), Rnd((h - h * f) / 2), fw, fh);
    // Kinds 6 to 9 slide B over a still A; kinds 14 to 17 push A out by the same amount.
    case 6: Whole(A, 0, 0); return Whole(B, fw - w, 0);
    case 7: Whole(A, 0, 0); return Whole(B, w - fw, 0);
    case 8: Whole(A, 0, 0); return Whole(B, 0, fh - h);
    case 9: Whole(A, 0, 0); return Whole(B, 0, h - fh);
    case 10: case 11: case 12: case 13: return Interlace(kind, A, B, w, h, f, g_steps);
    case 14: Whole(A, fw, 0); return Whole(B, fw - w, 0);
    case 15: Whole(A, -fw, 0); return Whole(B, w - fw, 0);
    case 16: Whole(A, 0, fh); return Whole(B, 0, fh - h);
    case 17: Whole(A, 0, -fh); return Whole(B, 0, h - fh);
    case 18: return Spin(A, B, w, h, f, 1);
    case 19: return Spin(A, B, w, h, f, -1);
    // A plain cross-fade: B drawn over A at alpha f.
    case 20:
      Whole(A, 0, 0);
      return DrawTextureExt(Tex(B), 0, 0, 0, 0, 1, 1, 0, WHITE, f);
    // The target is cleared, A fades out over the first half and B fades in over the second; at f
    // 0.5, A is drawn at alpha 0.
    case 21:
      ClearTarget(0, 1);
      if (f > 0.5) return DrawTextureExt(Tex(B), 0, 0, 0, 0, 1, 1, 0, WHITE, 2 * f - 1);
      return DrawTextureExt(Tex(A), 0, 0, 0, 0, 1, 1, 0, WHITE, 1 - 2 * f);
    default: return;
  }
}

bool Defined(int kind) {
  return kind >= 1 && static_cast<size_t>(kind) < g_defined.size() && g_defined[kind].index >= 0;
}

void ScriptFrame(int kind, int A, int B, int w, int h, double f) {
  if (!Defined(kind)) return ErrorShow(u"Transition Function does not exist.", false);
  const RDefined& d = g_defined[kind];
  // A throwaway instance serves as both self and other for the call.
  CInstance temporary;  // id 0, object 0, at (0, 0)
  temporary.i_id = 0;
  temporary.i_object_index = 0;
  RValue args[MAX_ARGUMENTS];
  args[0].SetReal(A);
  args[1].SetReal(B);
  args[2].SetReal(w);
  args[3].SetReal(h);
  args[4].SetReal(f);
  RValue result;
  bool ok = true;
  // Extension indexes lie above scripts; other indexes call nothing and count as success, as does
  // a missing x_call hook.
  if (d.index >= FUNC_EXTENSION_FIRST) {
    if (ExtensionHooks().x_call)
      ok = ExtensionHooks().x_call(d.index - FUNC_EXTENSION_FIRST, &temporary, &temporary, 5, args, result);
  } else if (d.index >= FUNC_SCRIPT_FIRST) {
    // The runner's own calls do not check the script's argument count.
    ok = ScriptCall(d.index - FUNC_SCRIPT_FIRST, &temporary, &temporary, result, false, args, 5);
  }
  if (!ok) {
    // Shows the function's name with the error text, then clears the flag so the error does not
    // carry on.
    ErrorShow(u"ERROR in transition function " + d.name + u"\r" + ErrorMessage(), false);
    ErrorClearFlag();
  }
}

void FreePictures() {
  SurfaceFree(g_old);
  SurfaceFree(g_new);
  g_old = g_new = -1;
}
}  // namespace

RTransitionHooks& TransitionHooks() {
  static RTransitionHooks hooks;
  return hooks;
}

bool TransitionExists(int kind) { return (kind >= 1 && kind <= TRANSITION_BUILTIN_LAST) || Defined(kind); }

// False when no function has that name; true but not stored when the kind is out of range.
bool TransitionDefine(int kind, const std::u16string& name) {
  int32_t index = -1;
  if (!FunctionFind(name, index)) return false;
  if (kind >= 1 && kind < DEFINE_LIMIT) {
    // Grows with 1000 spare entries, which default to index -1 and stay undefined.
    if (static_cast<size_t>(kind) >= g_defined.size()) g_defined.resize(static_cast<size_t>(kind) + 1000);
    g_defined[kind] = RDefined{index, name};
  }
  return true;
}

int TransitionSteps() { return g_steps; }
void TransitionSetSteps(int steps) { g_steps = steps < 1 ? 1 : steps; }
int TransitionActiveKind() { return g_active; }

void TransitionReset() {
  FreePictures();
  g_active = 0;
  g_steps = 80;
  g_defined.clear();
}

void TransitionDrawFrame(int kind, int oldPicture, int newPicture, int w, int h, double f) {
  if (Defined(kind)) ScriptFrame(kind, oldPicture, newPicture, w, h, f);
  else BuiltinFrame(kind, oldPicture, newPicture, w, h, f);
}

void TransitionPrepare(int kind) {
  // Set even for a kind that does not exist, so TransitionShow then only presents.
  g_active = kind;
  if (!TransitionExists(kind)) return;
  FreePictures();  // left over only if a switch never showed its transition
  int w, h;
  Device().GetDrawSize(w, h);
  g_old = SurfaceCreate(w, h);
  // Without the first surface the preparation fails, and -1 marks it.
  if (g_old < 0) {
    g_active = -1;
    return;
  }
  SurfaceSetTarget(g_old);
  const RTransitionHooks& hooks = TransitionHooks();
  // The pending room request is cleared while the room draws so draw events run, then restored.
  if (hooks.h_draw_room) {
    int request = hooks.h_get_room_request ? hooks.h_get_room_request() : -1;
    if (hooks.h_set_room_request) hooks.h_set_room_request(-1);
    hooks.h_draw_room();
    if (hooks.h_set_room_request) hooks.h_set_room_request(request);
  }
  g_new = SurfaceCreate(w, h);
  // On failure the target is reset and the first picture freed, so drawing reaches the screen
  // again.
  if (g_new < 0) {
    g_active = -1;
    SurfaceResetTarget();
    SurfaceFree(g_old);
    g_old = -1;
    return;
  }
  // Stays the target until TransitionShow, so everything drawn meanwhile forms the new picture.
  SurfaceSetTarget(g_new);
}

void TransitionShow() {
  if (!TransitionExists(g_active)) {
    Device().EndFrame();
    return;
  }
  SurfaceResetTarget();
  int w, h;
  Device().GetDrawSize(w, h);
  // Read once, so a transition function that sets transition_steps does not change the running
  // loop.
  int steps = g_steps;
  // Inclusive bounds: 80 steps give 81 frames, with f exactly 0 first and 1 last.
  for (int count = 0; count <= steps; ++count) {
    double f = static_cast<double>(count) / steps;
    Device().BeginFrame();
    TransitionDrawFrame(g_active, g_old, g_new, w, h, f);
    WaitVerticalBlank();
    Device().EndFrame();
  }
  FreePictures();
  g_active = 0;
}

void TransitionDrop() {
  FreePictures();
  g_active = 0;
}

namespace {
bool StepsGet(CInstance*, int32_t, RValue& v) {
  v.SetReal(g_steps);
  return true;
}
// Values below 1 are stored as 1 by TransitionSetSteps.
bool StepsSet(CInstance*, int32_t, const RValue& v) {
  TransitionSetSteps(RoundInt(v.val));
  return true;
}
}  // namespace

void RegisterTransitionFunctions() {
  FunctionRegister(u"transition_define", [](CInstance*, CInstance*, int, RValue* a, RValue& r) {
    std::u16string name = a[1].IsString() ? a[1].Text() : std::u16string();
    r.SetReal(TransitionDefine(RoundInt(a[0].val), name) ? 1 : 0);
  }, 2);
  FunctionRegister(u"transition_exists", [](CInstance*, CInstance*, int, RValue* a, RValue& r) {
    r.SetReal(TransitionExists(RoundInt(a[0].val)) ? 1 : 0);
  }, 1);
  // Binding needs the variable to exist first.
  BuiltinVarsRegisterAll();  // binding needs the variable to exist
  BuiltinVarBind(u"transition_steps", StepsGet, StepsSet);
}
