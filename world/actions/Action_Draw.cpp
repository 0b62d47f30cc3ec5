// Drawing actions: sprites, backgrounds, text, shapes, the drawing state, the
// screen and the simple effects. Positions are relative to self when the call is.
#include "graphics/Background_Main.h"
#include "world/Instance_Class.h"
#include "world/World_Game.h"
#include "world/actions/Action_Common.h"
#include "world/actions/Action_Handlers.h"

using namespace actions;

namespace {
// Arguments i and i + 1 as a point, relative to self when the call is.
void Point(CInstance* self, RValue* a, int i, double& x, double& y) {
  // Reads arguments i and i + 1 and applies RelPoint, so the pair follows the relative rule.
  x = Real(a[i]);
  y = Real(a[i + 1]);
  RelPoint(self, x, y);
}

// The rectangle of arguments 0 to 3 with both corners relative.
struct RCorners {
  double x1, y1, x2, y2;
};
// Both corners are shifted by self's position, so a relative rectangle keeps its size.
RCorners Corners(CInstance* self, RValue* a) {
  RCorners c{};
  Point(self, a, 0, c.x1, c.y1);
  Point(self, a, 2, c.x2, c.y2);
  return c;
}
}  // namespace

QL_ACTION(draw_sprite) {
  const int32_t sprite = Int(a[0]);
  if (!SpriteExists(sprite)) {
    Report("Trying to draw a non-existing sprite.");
    return;
  }
  double x, y;
  Point(self, a, 1, x, y);
  double image = Real(a[3]);
  // A negative image means self's current image, or image 0 when there is no self.
  if (image < 0) image = self ? self->i_imageindex : 0;
  CallNamed("draw_sprite", self, other, {double(sprite), image, x, y});
}

QL_ACTION(draw_background) {
  const int32_t back = Int(a[0]);
  if (!Backgrounds().Exists(back)) {
    Report("Trying to draw a non-existing background.");
    return;
  }
  double x, y;
  Point(self, a, 1, x, y);
  // The tiled flag in argument 3 selects which drawing function is called.
  CallNamed(Flag(a[3]) ? "draw_background_tiled" : "draw_background", self, other, {double(back), x, y});
}

QL_ACTION(draw_text) {
  double x, y;
  Point(self, a, 1, x, y);
  // Argument 0 goes through Text, so a real is drawn as NumberText writes it.
  CallNamed("draw_text", self, other, {x, y, Text(a[0])});
}

QL_ACTION(draw_text_transformed) {
  double x, y;
  Point(self, a, 1, x, y);
  CallNamed("draw_text_transformed", self, other, {x, y, Text(a[0]), Real(a[3]), Real(a[4]), Real(a[5])});
}

QL_ACTION(draw_rectangle) {
  RCorners c = Corners(self, a);
  CallNamed("draw_rectangle", self, other, {c.x1, c.y1, c.x2, c.y2, Flag(a[4]) ? 1.0 : 0.0});
}

QL_ACTION(draw_gradient_hor) {
  RCorners c = Corners(self, a);
  // Colours are rounded by Int; left is passed for the first and fourth colour arguments and right
  // for the second and third.
  const double left = Int(a[4]), right = Int(a[5]);
  CallNamed("draw_rectangle_color", self, other, {c.x1, c.y1, c.x2, c.y2, left, right, right, left, 0.0});
}

QL_ACTION(draw_gradient_vert) {
  RCorners c = Corners(self, a);
  // Top is passed for the first two colour arguments and bottom for the last two.
  const double top = Int(a[4]), bottom = Int(a[5]);
  CallNamed("draw_rectangle_color", self, other, {c.x1, c.y1, c.x2, c.y2, top, top, bottom, bottom, 0.0});
}

QL_ACTION(draw_ellipse) {
  RCorners c = Corners(self, a);
  CallNamed("draw_ellipse", self, other, {c.x1, c.y1, c.x2, c.y2, Flag(a[4]) ? 1.0 : 0.0});
}

QL_ACTION(draw_ellipse_gradient) {
  RCorners c = Corners(self, a);
  // Both colours are rounded to integers before they are passed as reals.
  CallNamed("draw_ellipse_color", self, other,
            {c.x1, c.y1, c.x2, c.y2, double(Int(a[4])), double(Int(a[5])), 0.0});
}

QL_ACTION(draw_line) {
  RCorners c = Corners(self, a);
  CallNamed("draw_line", self, other, {c.x1, c.y1, c.x2, c.y2});
}

QL_ACTION(draw_arrow) {
  RCorners c = Corners(self, a);
  CallNamed("draw_arrow", self, other, {c.x1, c.y1, c.x2, c.y2, Real(a[4])});
}

QL_ACTION(color) { CallNamed("draw_set_color", self, other, {double(Int(a[0]))}); }

QL_ACTION(font) {
  CallNamed("draw_set_font", self, other, {double(Int(a[0]))});
  // Argument 1 sets the horizontal alignment together with the font.
  CallNamed("draw_set_halign", self, other, {double(Int(a[1]))});
}

// 1 windowed, 2 full screen, anything else switches.
QL_ACTION(fullscreen) {
  const int32_t mode = Int(a[0]);
  // Mode 2 gives 1 and mode 1 gives 0; any other mode reads the current state and requests the
  // opposite.
  double full = mode == 2 ? 1 : 0;
  if (mode != 1 && mode != 2) {
    RValue now;
    CallNamed("window_get_fullscreen", self, other, {}, &now);
    full = Flag(now) ? 0 : 1;
  }
  CallNamed("window_set_fullscreen", self, other, {full});
}

QL_ACTION(snapshot) { CallNamed("screen_save", self, other, {Text(a[0])}); }

// kind, x, y, size, colour, where (0 below the instances, else above).
QL_ACTION(effect) {
  double x, y;
  Point(self, a, 1, x, y);
  // Size and colour are rounded; a[5] equal to 0 creates the effect below the instances, and any
  // other value above them.
  CallNamed(Int(a[5]) == 0 ? "effect_create_below" : "effect_create_above", self, other,
            {double(Int(a[0])), x, y, double(Int(a[3])), double(Int(a[4]))});
}
