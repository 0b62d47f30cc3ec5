#pragma once
// The drawing state shared by every picture (draw colour, alpha, depth),
// clearing, the untextured shapes and the primitive builder.
#include <cstdint>

// Script colour (red in the low byte) merged channel by channel: t = 0 gives a.
int ColourMerge(int a, int b, double t);

void DrawSetColour(int colour);
void DrawSetAlpha(double alpha);
int DrawGetColour();
double DrawGetAlpha();
// The draw colour in device form 0xAARRGGBB.
uint32_t DrawCurrentColour();
void SetCurrentDepth(double depth);
double CurrentDepth();
void ClearTarget(int colour, double alpha);
void SetCirclePrecision(int precision);
int CirclePrecision();
// Back to the initial state (black, opaque, depth 0, precision 24).
void ResetDrawState();

// Shapes. Colour arguments are script colours, taken with the draw alpha.
void DrawPoint(double x, double y);
void DrawPointColour(double x, double y, int colour);
void DrawLine(double x1, double y1, double x2, double y2);
void DrawLineColour(double x1, double y1, double x2, double y2, int c1, int c2);
void DrawLineWidth(double x1, double y1, double x2, double y2, double w);
void DrawLineWidthColour(double x1, double y1, double x2, double y2, double w, int c1, int c2);
void DrawRectangle(double x1, double y1, double x2, double y2, bool outline);
void DrawRectangleColour(double x1, double y1, double x2, double y2, int c1, int c2, int c3, int c4, bool outline);
void DrawTriangle(double x1, double y1, double x2, double y2, double x3, double y3, bool outline);
void DrawTriangleColour(double x1, double y1, double x2, double y2, double x3, double y3, int c1, int c2, int c3,
                        bool outline);
void DrawEllipse(double x1, double y1, double x2, double y2, bool outline);
void DrawEllipseColour(double x1, double y1, double x2, double y2, int c1, int c2, bool outline);
void DrawCircle(double x, double y, double r, bool outline);
void DrawCircleColour(double x, double y, double r, int c1, int c2, bool outline);
void DrawRoundRect(double x1, double y1, double x2, double y2, bool outline);
void DrawRoundRectColour(double x1, double y1, double x2, double y2, int c1, int c2, bool outline);
void DrawArrow(double x1, double y1, double x2, double y2, double size);
void DrawButton(double x1, double y1, double x2, double y2, bool up);
void DrawHealthbar(double x1, double y1, double x2, double y2, double amount, int backcol, int mincol, int maxcol,
                   int direction, bool showback, bool showborder);

// The primitive builder: at most PRIMITIVE_MAX vertices, later ones ignored.
constexpr int PRIMITIVE_MAX = 1001;
void PrimitiveBegin(int kind, int texture);
// colour in device form.
void PrimitiveVertex(double x, double y, uint32_t colour, double u, double v);
void PrimitiveEnd();
int PrimitiveVertexCount();
