/*
 * Implements 3D mode on top of the shared graphics device: the mode and projection settings, world
 * matrices with a bounded stack of saved ones, lights, one global primitive builder and the shapes
 * made from it. The world matrix, lights and projection live in the device; this file keeps only
 * the saved matrices, the defined lights with their switch-on order, the builder and the recorder
 * pointer. A primitive is D3DPrimitiveBegin, then vertices, then D3DPrimitiveEnd, which either
 * draws it or, while a recorder is set, hands it to that recorder. Every shape is built from these
 * same calls, so shapes are recorded too.
 */
#include "graphics/Graphics_3D.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <glm/ext/matrix_transform.hpp>

#include "graphics/GraphicsRecorder.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Util.h"

namespace {
std::vector<glm::mat4> g_stack;  // saved world matrices, the top last

struct RLightDef {
  RLight light;
  bool on = false;
};
std::map<int, RLightDef> g_lights;
std::vector<int> g_lightOrder;  // the lights that are on, in the order they were switched on

// This is the one primitive being built: its kind, its texture and the number of vertices in v so
// far. v is sized once to D3D_PRIMITIVE_MAX and then reused; count, not v.size(), says how much of
// it is valid.
struct RBuilder {
  int kind = 0, texture = -1, count = 0;
  std::vector<R3DVertex> v;
};
RBuilder g_builder;
CGraphicsRecorder* g_recorder = nullptr;

double Radians(double degrees) { return degrees * M_PI / 180.0; }
float F(double v) { return static_cast<float>(v); }

void PushLights() {
  std::vector<RLight> on;
  // Lights are sent in switch-on order, so the first light switched on is the device's first
  // light.
  for (int ind : g_lightOrder) on.push_back(g_lights[ind].light);
  Device().SetLights(on.data(), static_cast<int>(on.size()));
}

// Script colours keep red in the low byte: 0x0000FF gives red 1, green 0 and blue 0. The top byte
// is ignored.
void LightColour(RLight& l, int colour) {
  uint32_t c = static_cast<uint32_t>(colour);
  l.colour[0] = (c & 0xFF) / 255.0f;
  l.colour[1] = (c >> 8 & 0xFF) / 255.0f;
  l.colour[2] = (c >> 16 & 0xFF) / 255.0f;
}

// Negative indices are ignored. A light that is already on is sent again at once; one that is off
// is stored until it is switched on.
void Define(int ind, const RLight& light) {
  if (ind < 0) return;
  RLightDef& d = g_lights[ind];
  d.light = light;
  if (d.on) PushLights();
}

void Append(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v) {
  // Vertices past D3D_PRIMITIVE_MAX are dropped without notice.
  if (g_builder.count >= D3D_PRIMITIVE_MAX) return;
  if (g_builder.v.size() < static_cast<size_t>(D3D_PRIMITIVE_MAX)) g_builder.v.resize(D3D_PRIMITIVE_MAX);
  g_builder.v[static_cast<size_t>(g_builder.count++)] = R3DVertex{x, y, z, nx, ny, nz, colour, u, v};
}

// Clearing D3D_OWN_COLOUR marks these vertices as drawing-colour ones, which a recorder's
// ChangeColour may recolour later.
uint32_t DrawingColour() { return DrawCurrentColour() & ~D3D_OWN_COLOUR; }

// A shape's vertex: the drawing colour, floats as the device takes them.
void SV(double x, double y, double z, double nx, double ny, double nz, double u, double v) {
  Append(F(x), F(y), F(z), F(nx), F(ny), F(nz), DrawingColour(), F(u), F(v));
}

// Shapes draw with the texture repeated and put the setting back after.
class CRepeatOn {
 public:
  CRepeatOn() : r_saved(Device().Settings().textureRepeat) { Device().SetTextureRepeat(true); }
  ~CRepeatOn() { Device().SetTextureRepeat(r_saved); }
  CRepeatOn(const CRepeatOn&) = delete;
  CRepeatOn& operator=(const CRepeatOn&) = delete;

 private:
  bool r_saved;
};

// Fewer than 3 steps cannot close a ring, and more than 128 are cut back: 2 gives 3, and 500 gives
// 128.
int Steps(int steps) { return std::clamp(steps, 3, 128); }

// The bottom of a cylinder or cone: a fan around the centre at z1, running
// the other way round so that it faces down.
void BottomFan(double cx, double cy, double rx, double ry, double z1, int steps, int texture) {
  D3DPrimitiveBegin(PRIM_TRIANGLEFAN, texture);
  SV(cx, cy, z1, 0, 0, -1, 0, 0);
  // The loop runs from steps down to 0, the reverse of the top cap; angles 2π and 0 coincide,
  // which closes the ring.
  for (int i = steps; i >= 0; --i) {
    double phi = 2 * M_PI * i / steps;
    SV(cx + rx * std::cos(phi), cy + ry * std::sin(phi), z1, 0, 0, -1, 0, 0);
  }
  D3DPrimitiveEnd();
}
}  // namespace

// ---- mode ----

// The mode and the perspective flag live in the device, which reads them
// for hidden-surface removal and the projection.
bool D3DMode() { return Device().Mode3D(); }
bool D3DPerspective() { return Device().Perspective(); }

void D3DSetMode(bool on) {
  if (on == D3DMode()) return;
  // The perspective flag follows the mode: switching on gives perspective, and switching off
  // clears it. An unchanged mode returns early, so any perspective set since is kept.
  Device().Set3DMode(on, on);
  Device().SetHiddenSurface(on);
}

// The mode is kept and only perspective changes.
void D3DSetPerspective(bool on) { Device().Set3DMode(D3DMode(), on); }

void D3DSetDepth(double depth) {
  SetCurrentDepth(D3DMode() ? std::clamp(depth, -16000.0, 16000.0) : 0.0);
}

// ---- projections ----

void D3DSetProjection(double xfrom, double yfrom, double zfrom, double xto, double yto, double zto, double xup,
                      double yup, double zup) {
  glm::vec3 from(F(xfrom), F(yfrom), F(zfrom)), to(F(xto), F(yto), F(zto)), up(F(xup), F(yup), F(zup));
  Device().SetView(glm::lookAtLH(from, to, up));
}

void D3DSetProjectionExt(double xfrom, double yfrom, double zfrom, double xto, double yto, double zto, double xup,
                         double yup, double zup, double angle, double aspect, double znear, double zfar) {
  D3DSetProjection(xfrom, yfrom, zfrom, xto, yto, zto, xup, yup, zup);
  float fov = F(Radians(angle)), a = F(aspect), zn = F(znear), zf = F(zfar);
  glm::mat4 p(0.0f);
  // With angle 90, yScale is 1/tan 45° = 1; angle 0 makes it infinite, which falls through to the
  // all-zero matrix.
  float yScale = 1.0f / std::tan(fov / 2);
  // Division by a zero range or aspect would fill the matrix with infinities;
  // an all-zero projection sees nothing instead, the same picture, defined.
  if (zf != zn && a != 0 && std::isfinite(yScale)) {
    // This is a left-handed perspective in glm's column-major order. With znear 1 and zfar 100,
    // p[2][2] = 100/99 and p[3][2] = -100/99, so after division by w = z, depth 1 maps to 0 and
    // depth 100 maps to 1.
    p[0][0] = yScale / a;
    p[1][1] = yScale;
    p[2][2] = zf / (zf - zn);
    p[2][3] = 1.0f;
    p[3][2] = -zn * zf / (zf - zn);
  }
  Device().SetProjectionMatrix(p);
}

void D3DSetProjectionOrtho(double x, double y, double w, double h, double angle) {
  Device().SetProjectionKind(x, y, w, h, angle, false);
}

void D3DSetProjectionPerspective(double x, double y, double w, double h, double angle) {
  Device().SetProjectionKind(x, y, w, h, angle, true);
}

// ---- world transformation ----

glm::mat4 D3DTranslation(double x, double y, double z) {
  return glm::translate(glm::mat4(1.0f), glm::vec3(F(x), F(y), F(z)));
}

glm::mat4 D3DScaling(double x, double y, double z) {
  return glm::scale(glm::mat4(1.0f), glm::vec3(F(x), F(y), F(z)));
}

glm::mat4 D3DRotationX(double angle) { return D3DRotationAxis(1, 0, 0, angle); }
glm::mat4 D3DRotationY(double angle) { return D3DRotationAxis(0, 1, 0, angle); }
glm::mat4 D3DRotationZ(double angle) { return D3DRotationAxis(0, 0, 1, angle); }

glm::mat4 D3DRotationAxis(double xa, double ya, double za, double angle) {
  // Written out rather than left to the library, so that a zero axis gives
  // the same defined matrix (the cosine on the diagonal) instead of NaNs.
  float t = F(Radians(-angle));
  float c = std::cos(t), s = std::sin(t), k = 1 - c;
  float len = std::sqrt(F(xa * xa + ya * ya + za * za));
  // The axis is normalised; a zero axis leaves x, y and z at 0.
  float x = len > 0 ? F(xa) / len : 0, y = len > 0 ? F(ya) / len : 0, z = len > 0 ? F(za) / len : 0;
  glm::mat4 m(1.0f);
  // m[column][row]
  m[0][0] = c + k * x * x;
  m[0][1] = k * x * y + s * z;
  m[0][2] = k * x * z - s * y;
  m[1][0] = k * x * y - s * z;
  m[1][1] = c + k * y * y;
  m[1][2] = k * y * z + s * x;
  m[2][0] = k * x * z + s * y;
  m[2][1] = k * y * z - s * x;
  m[2][2] = c + k * z * z;
  return m;
}

void D3DTransformSet(const glm::mat4& m) { Device().SetWorld(m); }

// With column vectors, m on the left applies after the current world.
void D3DTransformAdd(const glm::mat4& m) { Device().SetWorld(m * Device().World()); }

void D3DStackClear() { g_stack.clear(); }
bool D3DStackEmpty() { return g_stack.empty(); }

bool D3DStackPush() {
  // At most D3D_STACK_SIZE matrices are saved; a push beyond that fails and saves nothing.
  if (g_stack.size() >= static_cast<size_t>(D3D_STACK_SIZE)) return false;
  g_stack.push_back(Device().World());
  return true;
}

// Pop restores the saved matrix and drops it, Top restores it and keeps it, and Discard drops it
// without restoring it; each returns false on an empty stack.
bool D3DStackPop() {
  if (g_stack.empty()) return false;
  Device().SetWorld(g_stack.back());
  g_stack.pop_back();
  return true;
}

bool D3DStackTop() {
  if (g_stack.empty()) return false;
  Device().SetWorld(g_stack.back());
  return true;
}

bool D3DStackDiscard() {
  if (g_stack.empty()) return false;
  g_stack.pop_back();
  return true;
}

// ---- lights ----

void D3DLightAmbient(int colour) {
  uint32_t c = static_cast<uint32_t>(colour);
  // This uses the same byte order as LightColour, with red in the low byte.
  Device().SetAmbient((c & 0xFF) / 255.0f, (c >> 8 & 0xFF) / 255.0f, (c >> 16 & 0xFF) / 255.0f);
}

void D3DLightDirection(int ind, double dx, double dy, double dz, int colour) {
  RLight l;
  l.point = false;
  l.vec[0] = F(dx);
  l.vec[1] = F(dy);
  l.vec[2] = F(dz);
  LightColour(l, colour);
  Define(ind, l);
}

void D3DLightPoint(int ind, double x, double y, double z, double range, int colour) {
  RLight l;
  l.point = true;
  l.vec[0] = F(x);
  l.vec[1] = F(y);
  l.vec[2] = F(z);
  l.range = F(range);
  // The linear falloff comes from the range: range 100 gives 0.04, and a zero or negative range
  // gives no falloff term.
  l.att1 = range > 0 ? F(4 / range) : 0.0f;
  LightColour(l, colour);
  Define(ind, l);
}

void D3DLightEnable(int ind, bool on) {
  if (ind < 0) return;
  // Switching on a light never defined makes the device's default one: white,
  // shining along +z.
  RLightDef& d = g_lights[ind];
  // No change returns early, so a light is never listed twice in the switch-on order.
  if (d.on == on) return;
  if (on) {
    // The device lights at most this many at once; more are refused.
    if (g_lightOrder.size() >= static_cast<size_t>(MAX_ACTIVE_LIGHTS)) return;
    g_lightOrder.push_back(ind);
  } else {
    g_lightOrder.erase(std::remove(g_lightOrder.begin(), g_lightOrder.end(), ind), g_lightOrder.end());
  }
  d.on = on;
  // The whole list of lit lights is sent again after any change.
  PushLights();
}

// ---- builder ----

void D3DPrimitiveBegin(int kind, int texture) {
  g_builder.kind = kind;
  g_builder.texture = texture;
  // Only the count resets; the old vertices in v are overwritten as new ones arrive.
  g_builder.count = 0;
}

void D3DVertex(double x, double y, double z, double nx, double ny, double nz, double u, double v) {
  SV(x, y, z, nx, ny, nz, u, v);
}

void D3DVertexColour(double x, double y, double z, double nx, double ny, double nz, double u, double v, int colour,
                     double alpha) {
  // D3D_OWN_COLOUR is set so that a recorder's ChangeColour leaves this vertex alone.
  Append(F(x), F(y), F(z), F(nx), F(ny), F(nz), DeviceColour(colour, alpha) | D3D_OWN_COLOUR, F(u), F(v));
}

int D3DPrimitiveVertexCount() { return g_builder.count; }

void D3DPrimitiveEnd() {
  int kind = g_builder.kind, n = g_builder.count;
  // Kinds outside the six primitive kinds make End do nothing; this includes kind 0, which
  // D3DReset sets.
  if (kind < PRIM_POINTLIST || kind > PRIM_TRIANGLEFAN) return;
  if (g_recorder) {
    // AddPrims copies the vertices into the recorder's own arrays, so v is free for the next
    // primitive.
    g_recorder->AddPrims(kind, n, g_builder.v.data());
    return;
  }
  Device().Draw3D(kind, g_builder.v.data(), n, TextureName(g_builder.texture));
}

// ---- shapes ----

void D3DDrawBlock(double x1, double y1, double z1, double x2, double y2, double z2, int texture, double hrepeat,
                  double vrepeat) {
  CRepeatOn repeat;
  const double h = hrepeat, v = vrepeat;
  struct RCorner { double x, y, z, u, v; };
  auto face = [&](double nx, double ny, double nz, std::initializer_list<RCorner> corners) {
    D3DPrimitiveBegin(PRIM_TRIANGLEFAN, texture);
    for (const RCorner& c : corners) SV(c.x, c.y, c.z, nx, ny, nz, c.u, c.v);
    D3DPrimitiveEnd();
  };
  // There are six quads, each a four-vertex fan with its outward normal: bottom at z1, top at z2,
  // then the y2, x2, y1 and x1 sides. On every face u runs from 0 to hrepeat and v from 0 to
  // vrepeat.
  face(0, 0, -1, {{x1, y1, z1, 0, 0}, {x1, y2, z1, 0, v}, {x2, y2, z1, h, v}, {x2, y1, z1, h, 0}});
  face(0, 0, 1, {{x1, y1, z2, 0, 0}, {x2, y1, z2, h, 0}, {x2, y2, z2, h, v}, {x1, y2, z2, 0, v}});
  face(0, 1, 0, {{x1, y2, z1, 0, 0}, {x1, y2, z2, 0, v}, {x2, y2, z2, h, v}, {x2, y2, z1, h, 0}});
  face(1, 0, 0, {{x2, y2, z1, 0, 0}, {x2, y2, z2, 0, v}, {x2, y1, z2, h, v}, {x2, y1, z1, h, 0}});
  face(0, -1, 0, {{x2, y1, z1, 0, 0}, {x2, y1, z2, 0, v}, {x1, y1, z2, h, v}, {x1, y1, z1, h, 0}});
  face(-1, 0, 0, {{x1, y1, z1, 0, 0}, {x1, y1, z2, 0, v}, {x1, y2, z2, h, v}, {x1, y2, z1, h, 0}});
}

void D3DDrawCylinder(double x1, double y1, double z1, double x2, double y2, double z2, int texture, double hrepeat,
                     double vrepeat, bool closed, int steps) {
  CRepeatOn repeat;
  steps = Steps(steps);
  // The box x1..x2, y1..y2 gives the centre and the two radii; a reversed box gives negative
  // radii.
  double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
  if (closed) {
    // The top cap at z2 faces +z: the centre first, then steps + 1 rim points, the last of them at
    // 2π and repeating the first.
    D3DPrimitiveBegin(PRIM_TRIANGLEFAN, texture);
    SV(cx, cy, z2, 0, 0, 1, 0, vrepeat);
    for (int i = 0; i <= steps; ++i) {
      double phi = 2 * M_PI * i / steps;
      SV(cx + rx * std::cos(phi), cy + ry * std::sin(phi), z2, 0, 0, 1, 0, vrepeat);
    }
    D3DPrimitiveEnd();
  }
  D3DPrimitiveBegin(PRIM_TRIANGLESTRIP, texture);
  // The side has one top and one bottom vertex per angle, with normals pointing outward in the xy
  // plane. u runs from 0 to hrepeat around, so the closing vertices at i = steps get u = hrepeat
  // rather than 0.
  for (int i = 0; i <= steps; ++i) {
    double phi = 2 * M_PI * i / steps, c = std::cos(phi), s = std::sin(phi), u = i * hrepeat / steps;
    SV(cx + rx * c, cy + ry * s, z2, c, s, 0, u, vrepeat);
    SV(cx + rx * c, cy + ry * s, z1, c, s, 0, u, 0);
  }
  D3DPrimitiveEnd();
  if (closed) BottomFan(cx, cy, rx, ry, z1, steps, texture);
}

void D3DDrawCone(double x1, double y1, double z1, double x2, double y2, double z2, int texture, double hrepeat,
                 double vrepeat, bool closed, int steps) {
  CRepeatOn repeat;
  steps = Steps(steps);
  double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
  D3DPrimitiveBegin(PRIM_TRIANGLESTRIP, texture);
  for (int i = 0; i <= steps; ++i) {
    double phi = 2 * M_PI * i / steps, c = std::cos(phi), s = std::sin(phi), u = i * hrepeat / steps;
    // The apex at the centre of z2 is repeated at each step so that every triangle of the strip
    // has its own u; its normal is +z.
    SV(cx, cy, z2, 0, 0, 1, u, vrepeat);
    SV(cx + rx * c, cy + ry * s, z1, c, s, 0, u, 0);
  }
  D3DPrimitiveEnd();
  if (closed) BottomFan(cx, cy, rx, ry, z1, steps, texture);
}

void D3DDrawEllipsoid(double x1, double y1, double z1, double x2, double y2, double z2, int texture, double hrepeat,
                      double vrepeat, int steps) {
  CRepeatOn repeat;
  steps = Steps(steps);
  double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, cz = (z1 + z2) / 2;
  double rx = (x2 - x1) / 2, ry = (y2 - y1) / 2, rz = (z2 - z1) / 2;
  // There are half as many rings as steps, rounded up. Steps 12 gives 6 rings, each spanning 30°
  // of theta from the +z pole (theta 0) to the -z pole (theta π).
  int rings = (steps + 1) / 2;
  // The normal is the unit-sphere direction, not rescaled by the radii.
  auto point = [&](int ring, int i) {
    double theta = ring * M_PI / rings, phi = 2 * M_PI * i / steps;
    double st = std::sin(theta), ct = std::cos(theta), c = std::cos(phi), s = std::sin(phi);
    SV(cx + rx * st * c, cy + ry * st * s, cz + rz * ct, st * c, st * s, ct, i * hrepeat / steps,
       ring * vrepeat / rings);
  };
  for (int r = 0; r < rings; ++r) {
    D3DPrimitiveBegin(PRIM_TRIANGLESTRIP, texture);
    for (int i = 0; i <= steps; ++i) {
      point(r, i);
      point(r + 1, i);
    }
    D3DPrimitiveEnd();
  }
}

void D3DDrawWall(double x1, double y1, double z1, double x2, double y2, double z2, int texture, double hrepeat,
                 double vrepeat) {
  // A wall of zero length in x and y has no direction and no normal, so it draws nothing; this
  // also keeps L from being 0.
  if (x1 == x2 && y1 == y2) return;
  CRepeatOn repeat;
  double L = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  // The normal is the direction turned by -90°: from (0,0) to (1,0) it is (0,-1,0).
  double nx = (y2 - y1) / L, ny = -(x2 - x1) / L;
  D3DPrimitiveBegin(PRIM_TRIANGLEFAN, texture);
  SV(x1, y1, z1, nx, ny, 0, 0, 0);
  SV(x2, y2, z1, nx, ny, 0, hrepeat, 0);
  SV(x2, y2, z2, nx, ny, 0, hrepeat, vrepeat);
  SV(x1, y1, z2, nx, ny, 0, 0, vrepeat);
  D3DPrimitiveEnd();
}

void D3DDrawFloor(double x1, double y1, double z1, double x2, double y2, double z2, int texture, double hrepeat,
                  double vrepeat) {
  CRepeatOn repeat;
  D3DPrimitiveBegin(PRIM_TRIANGLEFAN, texture);
  // The x1 edge sits at height z1 and the x2 edge at z2, so the floor slopes along x; its normal
  // stays +z whatever the slope.
  SV(x1, y1, z1, 0, 0, 1, 0, 0);
  SV(x1, y2, z1, 0, 0, 1, 0, vrepeat);
  SV(x2, y2, z2, 0, 0, 1, hrepeat, vrepeat);
  SV(x2, y1, z2, 0, 0, 1, hrepeat, 0);
  D3DPrimitiveEnd();
}

// ---- recording ----

void D3DSetRecorder(CGraphicsRecorder* recorder) { g_recorder = recorder; }
CGraphicsRecorder* D3DRecorder() { return g_recorder; }

void D3DReset() {
  // Turning 3D off goes through D3DSetMode, which also switches hidden-surface removal off.
  D3DSetMode(false);
  g_stack.clear();
  g_lights.clear();
  g_lightOrder.clear();
  Device().SetLights(nullptr, 0);
  Device().SetAmbient(0, 0, 0);
  Device().SetWorld(glm::mat4(1.0f));
  g_builder.kind = 0;
  g_builder.count = 0;
  // The recorder is only forgotten here, not destroyed.
  g_recorder = nullptr;
}
