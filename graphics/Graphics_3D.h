#pragma once
// 3D mode: the switch, the camera and projections, the world transformation
// with its stack of saved matrices, lights, the 3D primitive builder and the
// ready-made shapes. Everything is drawn through the one device; while a
// model is being recorded, finished primitives go to its recorder instead.
#include <cstdint>

#include <glm/mat4x4.hpp>

class CGraphicsRecorder;

// ---- mode and render settings ----
bool D3DMode();
bool D3DPerspective();
// Switches 3D mode; when it changes, perspective and hidden-surface removal
// follow it.
void D3DSetMode(bool on);
void D3DSetPerspective(bool on);
// The depth of 2D drawing: clamped to -16000..16000 in 3D mode, else 0.
void D3DSetDepth(double depth);

// ---- projections ----
void D3DSetProjection(double xfrom, double yfrom, double zfrom, double xto, double yto, double zto, double xup,
                      double yup, double zup);
// Angle in degrees. A zero depth range (znear = zfar) or a zero aspect sees
// nothing: the projection then draws nothing until set again.
void D3DSetProjectionExt(double xfrom, double yfrom, double zfrom, double xto, double yto, double zto, double xup,
                         double yup, double zup, double angle, double aspect, double znear, double zfar);
void D3DSetProjectionOrtho(double x, double y, double w, double h, double angle);
void D3DSetProjectionPerspective(double x, double y, double w, double h, double angle);

// ---- world transformation ----
// Matrices for column vectors; the game's order "world x M" (M applied after
// the world) is M * world here. Angles in degrees, turning as the game's do
// (the matrices of -angle).
glm::mat4 D3DTranslation(double x, double y, double z);
glm::mat4 D3DScaling(double x, double y, double z);
glm::mat4 D3DRotationX(double angle);
glm::mat4 D3DRotationY(double angle);
glm::mat4 D3DRotationZ(double angle);
glm::mat4 D3DRotationAxis(double xa, double ya, double za, double angle);
void D3DTransformSet(const glm::mat4& m);
// The new transformation applies after the existing one.
void D3DTransformAdd(const glm::mat4& m);

constexpr int D3D_STACK_SIZE = 1001;
void D3DStackClear();
bool D3DStackEmpty();
bool D3DStackPush();
bool D3DStackPop();
bool D3DStackTop();
bool D3DStackDiscard();

// ---- lights ----
// colour: script colour (red in the low byte).
void D3DLightAmbient(int colour);
void D3DLightDirection(int ind, double dx, double dy, double dz, int colour);
void D3DLightPoint(int ind, double x, double y, double z, double range, int colour);
void D3DLightEnable(int ind, bool on);

// ---- 3D primitive builder ----
constexpr int D3D_PRIMITIVE_MAX = 32001;
// The lowest colour bit marks vertices with a colour of their own; the others
// carry the drawing colour, which a model may change later.
constexpr uint32_t D3D_OWN_COLOUR = 1;
void D3DPrimitiveBegin(int kind, int texture);
// A vertex in the drawing colour.
void D3DVertex(double x, double y, double z, double nx, double ny, double nz, double u, double v);
// A vertex with its own colour (script colour and alpha).
void D3DVertexColour(double x, double y, double z, double nx, double ny, double nz, double u, double v, int colour,
                     double alpha);
void D3DPrimitiveEnd();
int D3DPrimitiveVertexCount();

// ---- shapes (drawing colour, texture repeated hrepeat x vrepeat times) ----
void D3DDrawBlock(double x1, double y1, double z1, double x2, double y2, double z2, int texture, double hrepeat,
                  double vrepeat);
void D3DDrawCylinder(double x1, double y1, double z1, double x2, double y2, double z2, int texture, double hrepeat,
                     double vrepeat, bool closed, int steps);
void D3DDrawCone(double x1, double y1, double z1, double x2, double y2, double z2, int texture, double hrepeat,
                 double vrepeat, bool closed, int steps);
void D3DDrawEllipsoid(double x1, double y1, double z1, double x2, double y2, double z2, int texture, double hrepeat,
                      double vrepeat, int steps);
void D3DDrawWall(double x1, double y1, double z1, double x2, double y2, double z2, int texture, double hrepeat,
                 double vrepeat);
void D3DDrawFloor(double x1, double y1, double z1, double x2, double y2, double z2, int texture, double hrepeat,
                  double vrepeat);

// ---- recording ----
// While set, finished primitives go to the recorder and nothing is drawn.
void D3DSetRecorder(CGraphicsRecorder* recorder);
CGraphicsRecorder* D3DRecorder();

// Back to the state of a fresh run: 3D off, identity world, empty stack, no
// lights, empty builder (the device's own settings are left alone).
void D3DReset();
