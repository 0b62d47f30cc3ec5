// Whole scenes drawn through the script functions, against reference pictures.
#include "Draw_Fixture.h"
#include "Reference.h"

namespace {
std::vector<RValue> Args(std::initializer_list<double> v) { return std::vector<RValue>(v.begin(), v.end()); }

// Calls a built-in by name, asserting it exists and takes exactly this many arguments, and drops
// the result.
void Do(const char* name, std::initializer_list<double> v) {
  std::vector<RValue> args = Args(v);
  int index = FunctionFindBuiltin(U16(name));
  ASSERT_GE(index, 0) << name;
  ASSERT_EQ(FunctionTable()[index].f_argnumb, static_cast<int>(args.size())) << name;
  RValue slots[MAX_ARGUMENTS];
  for (size_t i = 0; i < args.size(); ++i) slots[i] = args[i];
  RValue result;
  FunctionTable()[index].f_routine(nullptr, nullptr, static_cast<int>(args.size()), slots, result);
}

TEST_F(DrawTest, ColourGradientsOfEveryShape) {
  // Script colours, with red in the low byte.
  const double R = 0x0000FF, G = 0x00FF00, B = 0xFF0000, Y = 0x00FFFF, Wh = 0xFFFFFF;
  CheckScene("gradients.png", [&] {
    for (int outline = 0; outline < 2; ++outline) {
      // The first pass draws the shapes with outline 0 at the top; the second, with outline 1,
      // repeats them 36 pixels lower.
      double o = outline, dy = outline * 36;
      Do("draw_rectangle_color", {2, 2 + dy, 22, 16 + dy, R, G, B, Wh, o});
      Do("draw_roundrect_color", {26, 2 + dy, 46, 16 + dy, Y, B, o});
      Do("draw_ellipse_color", {50, 2 + dy, 72, 16 + dy, G, R, o});
      Do("draw_circle_color", {84, 9 + dy, 8, Wh, B, o});
      Do("draw_triangle_color", {2, 34 + dy, 12, 20 + dy, 22, 34 + dy, R, G, B, o});
    }
    Do("draw_line_color", {26, 22, 70, 30, R, Y});
    Do("draw_line_width_color", {26, 28, 70, 34, 3, G, B});
    // Ten points 2 pixels apart whose colour value rises by 25, from 0 to 225.
    for (int i = 0; i < 10; ++i) Do("draw_point_color", {76.0 + 2 * i, 26, static_cast<double>(25 * i)});
    // Alpha is draw state: set to 0.5 for the one rectangle and back to 1 after it.
    Do("draw_set_alpha", {0.5});
    Do("draw_rectangle_color", {74, 30, 94, 68, Wh, Wh, R, R, 0});
    Do("draw_set_alpha", {1});
  });
}

// A surface with opaque, half-transparent and empty parts, drawn in every form.
TEST_F(DrawTest, SurfacesDrawnInEveryForm) {
  int s = SurfaceCreate(20, 14);
  ASSERT_GE(s, 0);
  // Held as a double for Do's number list.
  double id = s;
  Do("surface_set_target", {id});
  // Clears the whole surface at half alpha; the shapes drawn next are opaque.
  Do("draw_clear_alpha", {0x00FFFF, 0.5});
  Do("draw_set_color", {0x0000FF});
  Do("draw_rectangle", {2, 2, 9, 11, 0});
  Do("draw_circle_color", {14, 7, 4, 0xFFFFFF, 0x00FF00, 0});
  Do("draw_set_color", {0xFF0000});
  // (0, 0) to (19, 13) runs corner to corner of the 20 x 14 surface.
  Do("draw_line", {0, 0, 19, 13});
  // Reset before the scene, so CheckScene's clear and drawing go to the screen.
  Do("surface_reset_target", {});
  Do("draw_set_color", {0});
  CheckScene("surfaces.png", [&] {
    // Tiled over the whole room first, as a backdrop, dimmed.
    Do("draw_surface_tiled_ext", {id, 5, 3, 0.5, 0.5, 0x606060, 1});
    Do("draw_surface", {id, 2, 2});
    Do("draw_surface_ext", {id, 30, 2, 2, 1.5, 0, 0xFFFFFF, 1});
    Do("draw_surface_ext", {id, 80, 24, 1, 1, 30, 0x80FFFF, 0.8});
    Do("draw_surface_stretched", {id, 2, 26, 10, 20});
    Do("draw_surface_stretched_ext", {id, 14, 26, 30, 8, 0xFF8080, 1});
    Do("draw_surface_part", {id, 2, 2, 8, 10, 46, 26});
    Do("draw_surface_part_ext", {id, 10, 3, 10, 8, 56, 26, 2, 2, 0xFFFFFF, 0.7});
    Do("draw_surface_general", {id, 0, 0, 20, 14, 14, 48, 1, 1, 15, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 1});
  });
}
}  // namespace
