/*
 * Draws a path's strips, each as one line-strip primitive in the current drawing colour, placed by
 * x, y and absolute.
 */
#include "graphics/Graphics_Path.h"

#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "world/Path_Class.h"

void PathDraw(const CPath& path, double x, double y, bool absolute) {
  const uint32_t colour = DrawCurrentColour();
  for (const TPathStrip& strip : path.DrawStrips(x, y, absolute)) {
    PrimitiveBegin(PRIM_LINESTRIP, -1);
    for (auto [px, py] : strip) PrimitiveVertex(px, py, colour, 0, 0);
    PrimitiveEnd();
  }
}
