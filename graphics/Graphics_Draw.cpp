/*
 * Keeps one shared drawing state (device colour, alpha, depth, circle precision) and turns every
 * shape into a short vertex array passed to Device().Draw through Shape. Script colours carry red
 * in the low byte and go through DeviceColour with the current alpha, while g_colour is already in
 * device form 0xAARRGGBB. Round shapes read a cosine and sine table that is rebuilt whenever the
 * precision changes. A separate builder collects up to PRIMITIVE_MAX vertices between
 * PrimitiveBegin and PrimitiveEnd and draws them in one call.
 */
#include "graphics/Graphics_Draw.h"

#include <algorithm>
#include <cmath>

#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Util.h"

namespace {
constexpr int C_WHITE = 16777215;
constexpr int C_GRAY = 8421504;

// Opaque black in device form; DrawSetAlpha rewrites only its top byte.
uint32_t g_colour = 0xFF000000;
double g_alpha = 1.0;
double g_depth = 0.0;
int g_precision = 24;
// Holds precision + 1 points. The last entry repeats the angle 2π, so closed shapes can end on
// index n without wrapping; 65 entries cover the largest precision, 64.
double g_cos[65], g_sin[65];
bool g_tableBuilt = false;

// Builder state: kind, texture index (-1 from draw_primitive_begin) and the number of vertices
// stored in g_prim so far.
int g_primKind = 0;
int g_primTexture = -1;
int g_primCount = 0;
RVertex g_prim[PRIMITIVE_MAX];

void BuildCircleTable() {
  // The loop is inclusive, so cos[n] equals cos[0], and the fans below can close on the first
  // point.
  for (int i = 0; i <= g_precision; ++i) {
    g_cos[i] = std::cos(2 * M_PI * i / g_precision);
    g_sin[i] = std::sin(2 * M_PI * i / g_precision);
  }
  g_tableBuilt = true;
}

RVertex V(double x, double y, uint32_t colour) {
  RVertex v;
  v.x = static_cast<float>(x);
  v.y = static_cast<float>(y);
  v.z = static_cast<float>(g_depth);
  v.colour = colour;
  return v;
}

uint32_t WithAlpha(int colour) { return DeviceColour(colour, g_alpha); }

void Shape(int kind, const RVertex* v, int count) { Device().Draw(kind, v, count, 0); }

// Sorted corners with the rule that whole right and bottom edges reach 0.01
// further, so that a rectangle covers its last column and row.
void RectEdges(double x1, double y1, double x2, double y2, double& l, double& t, double& r, double& b) {
  l = std::min(x1, x2);
  r = std::max(x1, x2);
  t = std::min(y1, y2);
  b = std::max(y1, y2);
  // Only whole-number edges are extended. For example, (10,10)-(20,20) becomes 10..20.01 on each
  // axis, while 20.5 stays as it is.
  if (r == std::floor(r)) r += 0.01;
  if (b == std::floor(b)) b += 0.01;
}

void Rect(double x1, double y1, double x2, double y2, const uint32_t c[4], bool outline) {
  double l, t, r, b;
  RectEdges(x1, y1, x2, y2, l, t, r, b);
  // The fifth vertex repeats the first so the outline strip closes; the fill fan uses only the
  // first four.
  RVertex v[5] = {V(l, t, c[0]), V(r, t, c[1]), V(r, b, c[2]), V(l, b, c[3]), V(l, t, c[0])};
  if (outline)
    Shape(PRIM_LINESTRIP, v, 5);
  else
    Shape(PRIM_TRIANGLEFAN, v, 4);
}

void RectOne(double x1, double y1, double x2, double y2, uint32_t c, bool outline) {
  const uint32_t cs[4] = {c, c, c, c};
  Rect(x1, y1, x2, y2, cs, outline);
}

void Line(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2) {
  RVertex v[2] = {V(x1 + 0.01, y1 + 0.01, c1), V(x2 + 0.01, y2 + 0.01, c2)};
  Shape(PRIM_LINELIST, v, 2);
}

void LineWidth(double x1, double y1, double x2, double y2, double w, uint32_t c1, uint32_t c2) {
  double L = std::hypot(x2 - x1, y2 - y1);
  if (L == 0) return;
  // A perpendicular offset of half the width. For example, (0,0)-(10,0) with w=4 gives ox=0 and
  // oy=2, so the quad runs from y=2 to y=-2 along the line.
  double ox = (y2 - y1) * (w / 2) / L, oy = (x2 - x1) * (w / 2) / L;
  RVertex v[4] = {V(x1 - ox, y1 + oy, c1), V(x2 - ox, y2 + oy, c2), V(x2 + ox, y2 - oy, c2),
                  V(x1 + ox, y1 - oy, c1)};
  Shape(PRIM_TRIANGLEFAN, v, 4);
}

void Triangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c1, uint32_t c2,
              uint32_t c3, bool outline) {
  // As with Rect, the fourth vertex closes the outline and is left out of the filled triangle.
  RVertex v[4] = {V(x1, y1, c1), V(x2, y2, c2), V(x3, y3, c3), V(x1, y1, c1)};
  if (outline)
    Shape(PRIM_LINESTRIP, v, 4);
  else
    Shape(PRIM_TRIANGLELIST, v, 3);
}

void Ellipse(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t edge, bool outline) {
  if (!g_tableBuilt) BuildCircleTable();
  int n = g_precision;
  double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
  // Room for a centre, up to 64 rim points and the repeated first rim point.
  RVertex v[66];
  if (outline) {
    // The strip starts at the last rim point, so its first segment joins point n-1 to point 0 and
    // the loop closes after n+1 vertices.
    v[0] = V(cx + rx * g_cos[n - 1], cy + ry * g_sin[n - 1], edge);
    for (int i = 0; i < n; ++i) v[i + 1] = V(cx + rx * g_cos[i], cy + ry * g_sin[i], edge);
    Shape(PRIM_LINESTRIP, v, n + 1);
    return;
  }
  v[0] = V(cx, cy, centre);
  // Centre plus n+1 rim points, the last equal to the first, gives a fan of n triangles.
  for (int i = 0; i <= n; ++i) v[i + 1] = V(cx + rx * g_cos[i], cy + ry * g_sin[i], edge);
  Shape(PRIM_TRIANGLEFAN, v, n + 2);
}

void RoundRect(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t edge, bool outline) {
  if (!g_tableBuilt) BuildCircleTable();
  double l, t, r, b;
  RectEdges(x1, y1, x2, y2, l, t, r, b);
  double w = r - l, h = b - t, cx = (l + r) / 2, cy = (t + b) / 2;
  // Each corner is a quarter ellipse 10 units across, or narrower when the rectangle is smaller;
  // ax and ay place its centre inside the rectangle.
  double dx = std::min(10.0, w), dy = std::min(10.0, h);
  double ax = w / 2 - dx / 2, ay = h / 2 - dy / 2;
  // The precision is always a multiple of 4, so each corner spans exactly q table steps.
  // Neighbouring corners share an index but sit at different centres, which draws the straight
  // sides.
  int n = g_precision, q = n / 4;
  // Corner centres in the order bottom-right, bottom-left, top-left, top-right.
  const double sx[4] = {ax, -ax, -ax, ax}, sy[4] = {ay, ay, -ay, -ay};
  // At most 1 centre + 4*(16+1) corner points + 1 closing point = 70 vertices at precision 64.
  RVertex v[72];
  int k = 0;
  if (!outline) v[k++] = V(cx, cy, centre);
  int first = k;
  for (int corner = 0; corner < 4; ++corner)
    for (int i = corner * q; i <= (corner + 1) * q; ++i)
      v[k++] = V(cx + sx[corner] + g_cos[i] * dx / 2, cy + sy[corner] + g_sin[i] * dy / 2, edge);
  v[k++] = v[first];
  Shape(outline ? PRIM_LINESTRIP : PRIM_TRIANGLEFAN, v, k);
}
}  // namespace

int ColourMerge(int a, int b, double t) {
  int out = 0;
  // Handles the three low bytes one at a time; the top byte of a and b is dropped. For example,
  // with a red byte of 0, b red 200 and t=0.25, that byte becomes 50.
  for (int shift = 0; shift <= 16; shift += 8) {
    int ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
    int c = std::clamp(RoundInt((1 - t) * ca + t * cb), 0, 255);
    out |= c << shift;
  }
  return out;
}

void DrawSetColour(int colour) { g_colour = DeviceColour(colour, g_alpha); }

void DrawSetAlpha(double alpha) {
  g_alpha = std::clamp(alpha, 0.0, 1.0);
  // Keeps the RGB bits and replaces alpha; an alpha of 2 clamps to 1 and gives 255.
  g_colour = (g_colour & 0xFFFFFF) | static_cast<uint32_t>(RoundInt(g_alpha * 255)) << 24;
}

int DrawGetColour() {
  uint32_t c = g_colour;
  // Swaps red and blue back to script order. For example, device 0xFF112233 returns 0x332211.
  return static_cast<int>((c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16);
}

double DrawGetAlpha() { return g_alpha; }
uint32_t DrawCurrentColour() { return g_colour; }
void SetCurrentDepth(double depth) { g_depth = depth; }
double CurrentDepth() { return g_depth; }

void ClearTarget(int colour, double alpha) { Device().Clear(DeviceColour(colour, alpha), true); }

void SetCirclePrecision(int precision) {
  // Clamps, then rounds down to a multiple of 4. For example, 30 gives 28, 70 gives 64 and 2 gives
  // 4.
  g_precision = std::clamp(precision, 4, 64) / 4 * 4;
  BuildCircleTable();
}

int CirclePrecision() { return g_precision; }

void ResetDrawState() {
  g_colour = 0xFF000000;
  g_alpha = 1.0;
  g_depth = 0.0;
  // Also rebuilds the circle table.
  SetCirclePrecision(24);
  g_primKind = 0;
  g_primCount = 0;
}

void DrawPoint(double x, double y) {
  RVertex v = V(x, y, g_colour);
  Shape(PRIM_POINTLIST, &v, 1);
}

void DrawPointColour(double x, double y, int colour) {
  RVertex v = V(x + 0.01, y + 0.01, WithAlpha(colour));
  Shape(PRIM_POINTLIST, &v, 1);
}

void DrawLine(double x1, double y1, double x2, double y2) { Line(x1, y1, x2, y2, g_colour, g_colour); }

void DrawLineColour(double x1, double y1, double x2, double y2, int c1, int c2) {
  Line(x1, y1, x2, y2, WithAlpha(c1), WithAlpha(c2));
}

void DrawLineWidth(double x1, double y1, double x2, double y2, double w) {
  LineWidth(x1, y1, x2, y2, w, g_colour, g_colour);
}

void DrawLineWidthColour(double x1, double y1, double x2, double y2, double w, int c1, int c2) {
  LineWidth(x1, y1, x2, y2, w, WithAlpha(c1), WithAlpha(c2));
}

void DrawRectangle(double x1, double y1, double x2, double y2, bool outline) {
  RectOne(x1, y1, x2, y2, g_colour, outline);
}

void DrawRectangleColour(double x1, double y1, double x2, double y2, int c1, int c2, int c3, int c4,
                         bool outline) {
  const uint32_t cs[4] = {WithAlpha(c1), WithAlpha(c2), WithAlpha(c3), WithAlpha(c4)};
  Rect(x1, y1, x2, y2, cs, outline);
}

void DrawTriangle(double x1, double y1, double x2, double y2, double x3, double y3, bool outline) {
  Triangle(x1, y1, x2, y2, x3, y3, g_colour, g_colour, g_colour, outline);
}

void DrawTriangleColour(double x1, double y1, double x2, double y2, double x3, double y3, int c1, int c2, int c3,
                        bool outline) {
  Triangle(x1, y1, x2, y2, x3, y3, WithAlpha(c1), WithAlpha(c2), WithAlpha(c3), outline);
}

void DrawEllipse(double x1, double y1, double x2, double y2, bool outline) {
  Ellipse(x1, y1, x2, y2, g_colour, g_colour, outline);
}

void DrawEllipseColour(double x1, double y1, double x2, double y2, int c1, int c2, bool outline) {
  Ellipse(x1, y1, x2, y2, WithAlpha(c1), WithAlpha(c2), outline);
}

void DrawCircle(double x, double y, double r, bool outline) { DrawEllipse(x - r, y - r, x + r, y + r, outline); }

void DrawCircleColour(double x, double y, double r, int c1, int c2, bool outline) {
  DrawEllipseColour(x - r, y - r, x + r, y + r, c1, c2, outline);
}

void DrawRoundRect(double x1, double y1, double x2, double y2, bool outline) {
  RoundRect(x1, y1, x2, y2, g_colour, g_colour, outline);
}

void DrawRoundRectColour(double x1, double y1, double x2, double y2, int c1, int c2, bool outline) {
  RoundRect(x1, y1, x2, y2, WithAlpha(c1), WithAlpha(c2), outline);
}

void DrawArrow(double x1, double y1, double x2, double y2, double size) {
  double L = std::hypot(x2 - x1, y2 - y1);
  if (L == 0) return;
  DrawLine(x1, y1, x2, y2);
  double s = std::min(L, size);
  // (ux,uy) has length s along the line. For example, (0,0)-(100,0) with size 30 gives a head at
  // (70,10), (100,0) and (70,-10).
  double ux = (x2 - x1) * s / L, uy = (y2 - y1) * s / L;
  Triangle(x2 - ux - uy / 3, y2 - uy + ux / 3, x2, y2, x2 - ux + uy / 3, y2 - uy - ux / 3, g_colour, g_colour,
           g_colour, false);
}

void DrawButton(double x1, double y1, double x2, double y2, bool up) {
  uint32_t light = WithAlpha(up ? C_WHITE : C_GRAY), dark = WithAlpha(up ? C_GRAY : C_WHITE);
  // The two triangles split the box along the diagonal from top-right to bottom-left: the top-left
  // half is light when up, and the inner rectangle is inset 2 units in the draw colour.
  Triangle(x1, y1, x2, y1, x1, y2, light, light, light, false);
  Triangle(x1, y2, x2, y1, x2, y2, dark, dark, dark, false);
  RectOne(x1 + 2, y1 + 2, x2 - 2, y2 - 2, g_colour, false);
}

void DrawHealthbar(double x1, double y1, double x2, double y2, double amount, int backcol, int mincol, int maxcol,
                   int direction, bool showback, bool showborder) {
  uint32_t black = WithAlpha(0);
  if (showback) {
    RectOne(x1, y1, x2, y2, WithAlpha(backcol), false);
    if (showborder) RectOne(x1, y1, x2, y2, black, true);
  }
  // f is the filled share. The default direction fills from the left, 1 from the right, 2 from the
  // top and 3 from the bottom.
  amount = std::clamp(amount, 0.0, 100.0);
  double f = amount / 100;
  switch (direction) {
    case 1: x1 = x2 - (x2 - x1) * f; break;
    case 2: y2 = y1 + (y2 - y1) * f; break;
    case 3: y1 = y2 - (y2 - y1) * f; break;
    default: x2 = x1 + (x2 - x1) * f; break;
  }
  int mid = ColourMerge(mincol, maxcol, 0.5);
  // The colour blends min to mid over 0..50 and mid to max over 50..100. For example, amount 75
  // gives halfway between mid and maxcol.
  int colour = amount > 50 ? ColourMerge(mid, maxcol, (amount - 50) / 50) : ColourMerge(mincol, mid, amount / 50);
  RectOne(x1, y1, x2, y2, WithAlpha(colour), false);
  if (showborder) RectOne(x1, y1, x2, y2, black, true);
}

void PrimitiveBegin(int kind, int texture) {
  g_primCount = 0;
  g_primKind = kind;
  g_primTexture = texture;
}

void PrimitiveVertex(double x, double y, uint32_t colour, double u, double v) {
  // Vertices past PRIMITIVE_MAX are dropped, and the count stays at the limit.
  if (g_primCount >= PRIMITIVE_MAX) return;
  RVertex& p = g_prim[g_primCount++];
  p = V(x, y, colour);
  p.u = static_cast<float>(u);
  p.v = static_cast<float>(v);
}

int PrimitiveVertexCount() { return g_primCount; }

void PrimitiveEnd() {
  // prims counts whole primitives only, to skip a draw with too few vertices. For example, a
  // triangle list with 2 vertices gives 0, while 5 vertices gives 1 and all 5 are still passed on.
  int n = g_primCount, prims = 0;
  switch (g_primKind) {
    case PRIM_POINTLIST: prims = n; break;
    case PRIM_LINELIST: prims = n / 2; break;
    case PRIM_LINESTRIP: prims = n - 1; break;
    case PRIM_TRIANGLELIST: prims = n / 3; break;
    case PRIM_TRIANGLESTRIP: case PRIM_TRIANGLEFAN: prims = n - 2; break;
    // An unknown kind draws nothing. The count is not reset here, so PrimitiveVertexCount still
    // reports it until the next PrimitiveBegin.
    default: return;
  }
  if (prims < 1) return;
  Device().Draw(g_primKind, g_prim, n, TextureName(g_primTexture));
}
