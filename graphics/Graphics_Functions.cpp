/*
 * Binds script function names to the display, window, draw-state, shape, primitive and texture
 * layers. Each entry is a lambda that reads its arguments as reals, rounded ints or flags, calls
 * one layer, and writes any result into r. The argument count is fixed at registration, and the
 * readers index a[] directly without checking it. The room drawing used by screen_redraw comes
 * from outside, through SetRoomDrawHandler.
 */
#include "graphics/Graphics_Functions.h"

#include <cmath>

#include "data/Data_Text.h"
#include "script/Code_Function.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Display.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Sync.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Util.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Window.h"
#include "world/Room_Main.h"

namespace {
// Empty until SetRoomDrawHandler is called; screen_redraw checks it before calling.
std::function<void()> g_drawRoom;

// Each lambda shares one signature so it can be passed as a TRoutine; UNUSED_ARGS silences
// warnings in entries that ignore their arguments.
#define FN [](CInstance*, CInstance*, int argc, RValue* a, RValue& r)
#define UNUSED_ARGS (void)argc, (void)a, (void)r

double Real(const RValue* a, int i) { return a[i].val; }
// Arguments are rounded through RoundInt, so 2.6 becomes an int near 3 instead of being truncated.
int Int(const RValue* a, int i) { return RoundInt(a[i].val); }
bool Flag(const RValue* a, int i) { return IsTrue(a[i].val); }

// The third argument is the number of script arguments the routine expects.
void Reg(const char* name, TRoutine f, int args) { FunctionRegister(U16(name), f, args); }

// Display-mode changes reset the device whatever their outcome.
void ModeResult(RValue& r, bool ok) {
  // Runs on success and failure alike, after SetDisplayMode has returned.
  Device().ResetDevice();
  r.SetReal(ok ? 1 : 0);
}

void RegisterDisplay() {
  Reg("display_get_width", FN { UNUSED_ARGS; r.SetReal(DisplayWidth()); }, 0);
  Reg("display_get_height", FN { UNUSED_ARGS; r.SetReal(DisplayHeight()); }, 0);
  Reg("display_get_colordepth", FN { UNUSED_ARGS; r.SetReal(DisplayColourDepth()); }, 0);
  Reg("display_get_frequency", FN { UNUSED_ARGS; r.SetReal(DisplayFrequency()); }, 0);
  // A 0 passed for the other parts leaves them unchanged, so each single setter changes only its
  // own part.
  Reg("display_set_size", FN { ModeResult(r, SetDisplayMode(Int(a, 0), Int(a, 1), 0, 0)); }, 2);
  Reg("display_set_colordepth", FN { ModeResult(r, SetDisplayMode(0, 0, 0, Int(a, 0))); }, 1);
  Reg("display_set_frequency", FN { ModeResult(r, SetDisplayMode(0, 0, Int(a, 0), 0)); }, 1);
  Reg("display_set_all", FN { ModeResult(r, SetDisplayMode(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3))); }, 4);
  Reg("display_test_all", FN { r.SetReal(TestDisplayMode(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3)) ? 1 : 0); }, 4);
  // Without an argument no anti-aliasing is asked for.
  Reg("display_reset", FN {
    double level = argc > 0 ? std::trunc(Real(a, 0)) : 0;
    Device().RequestDisplayReset(std::fabs(level) < 1e9 ? static_cast<int>(level) : 0);
  }, -1);
  Reg("display_mouse_get_x", FN { UNUSED_ARGS; r.SetReal(DisplayMouseX()); }, 0);
  Reg("display_mouse_get_y", FN { UNUSED_ARGS; r.SetReal(DisplayMouseY()); }, 0);
  Reg("display_mouse_set", FN { DisplayMouseSet(Int(a, 0), Int(a, 1)); }, 2);
}

void RegisterWindowStyle() {
  Reg("window_set_visible", FN { GameWindow().SetVisible(Flag(a, 0)); }, 1);
  Reg("window_get_visible", FN { UNUSED_ARGS; r.SetReal(GameWindow().Visible()); }, 0);
  Reg("window_set_fullscreen", FN { GameWindow().SetFullscreen(Flag(a, 0)); }, 1);
  Reg("window_get_fullscreen", FN { UNUSED_ARGS; r.SetReal(GameWindow().Fullscreen()); }, 0);
  Reg("window_set_showborder", FN { GameWindow().SetShowBorder(Flag(a, 0)); }, 1);
  Reg("window_get_showborder", FN { UNUSED_ARGS; r.SetReal(GameWindow().ShowBorder()); }, 0);
  Reg("window_set_showicons", FN { GameWindow().SetShowIcons(Flag(a, 0)); }, 1);
  Reg("window_get_showicons", FN { UNUSED_ARGS; r.SetReal(GameWindow().ShowIcons()); }, 0);
  Reg("window_set_stayontop", FN { GameWindow().SetStayOnTop(Flag(a, 0)); }, 1);
  Reg("window_get_stayontop", FN { UNUSED_ARGS; r.SetReal(GameWindow().StayOnTop()); }, 0);
  Reg("window_set_sizeable", FN { GameWindow().SetSizeable(Flag(a, 0)); }, 1);
  Reg("window_get_sizeable", FN { UNUSED_ARGS; r.SetReal(GameWindow().Sizeable()); }, 0);
  Reg("window_set_caption", FN { GameWindow().SetCaption(a[0].Text()); }, 1);
  Reg("window_get_caption", FN { UNUSED_ARGS; r.SetString(GameWindow().Caption()); }, 0);
  Reg("window_set_cursor", FN { GameWindow().SetCursor(Int(a, 0)); }, 1);
  Reg("window_get_cursor", FN { UNUSED_ARGS; r.SetReal(GameWindow().Cursor()); }, 0);
  // Invalidate follows so the window repaints with the new colour.
  Reg("window_set_color", FN {
    GameWindow().SetColour(Int(a, 0));
    GameWindow().Invalidate();
  }, 1);
  Reg("window_get_color", FN { UNUSED_ARGS; r.SetReal(GameWindow().Colour()); }, 0);
}

void RegisterWindowGeometry() {
  Reg("window_set_position", FN { GameWindow().SetClientPosition(Int(a, 0), Int(a, 1)); }, 2);
  Reg("window_set_size", FN { GameWindow().SetClientSize(Int(a, 0), Int(a, 1)); }, 2);
  Reg("window_set_rectangle", FN { GameWindow().SetClientRect(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3)); }, 4);
  Reg("window_center", FN { UNUSED_ARGS; GameWindow().Centre(); }, 0);
  Reg("window_default", FN { UNUSED_ARGS; GameWindow().Default(); }, 0);
  // CurrentClient fills all four values even when one is wanted, so each getter declares all four.
  Reg("window_get_x", FN { UNUSED_ARGS; int x, y, w, h; GameWindow().CurrentClient(x, y, w, h); r.SetReal(x); }, 0);
  Reg("window_get_y", FN { UNUSED_ARGS; int x, y, w, h; GameWindow().CurrentClient(x, y, w, h); r.SetReal(y); }, 0);
  Reg("window_get_width", FN { UNUSED_ARGS; int x, y, w, h; GameWindow().CurrentClient(x, y, w, h); r.SetReal(w); }, 0);
  Reg("window_get_height", FN { UNUSED_ARGS; int x, y, w, h; GameWindow().CurrentClient(x, y, w, h); r.SetReal(h); }, 0);
  Reg("window_set_region_size", FN { GameWindow().SetRegionSize(Int(a, 0), Int(a, 1), Flag(a, 2)); }, 3);
  Reg("window_get_region_width", FN { UNUSED_ARGS; r.SetReal(GameWindow().RegionWidth()); }, 0);
  Reg("window_get_region_height", FN { UNUSED_ARGS; r.SetReal(GameWindow().RegionHeight()); }, 0);
  Reg("window_set_region_scale", FN { GameWindow().SetRegionScale(Real(a, 0), Flag(a, 1)); }, 2);
  Reg("window_get_region_scale", FN { UNUSED_ARGS; r.SetReal(GameWindow().RegionScale()); }, 0);
}

void RegisterWindowMouse() {
  // Turns the desktop cursor into client coordinates. For example, a cursor at 500 with the client
  // at x=100 gives 400.
  Reg("window_mouse_get_x", FN {
    UNUSED_ARGS;
    int cx, cy, x, y, w, h;
    CursorGetGlobal(cx, cy);
    GameWindow().CurrentClient(x, y, w, h);
    r.SetReal(cx - x);
  }, 0);
  Reg("window_mouse_get_y", FN {
    UNUSED_ARGS;
    int cx, cy, x, y, w, h;
    CursorGetGlobal(cx, cy);
    GameWindow().CurrentClient(x, y, w, h);
    r.SetReal(cy - y);
  }, 0);
  // The inverse of the getters: adds the client origin before moving the desktop cursor.
  Reg("window_mouse_set", FN {
    int x, y, w, h;
    GameWindow().CurrentClient(x, y, w, h);
    CursorSetGlobal(x + Int(a, 0), y + Int(a, 1));
  }, 2);
  // The argument picks the view; ViewMouse fills both coordinates, and each getter keeps one.
  Reg("window_view_mouse_get_x", FN { double x, y; GameWindow().ViewMouse(Int(a, 0), x, y); r.SetReal(x); }, 1);
  Reg("window_view_mouse_get_y", FN { double x, y; GameWindow().ViewMouse(Int(a, 0), x, y); r.SetReal(y); }, 1);
  Reg("window_view_mouse_set", FN { GameWindow().ViewMouseSet(Int(a, 0), Real(a, 1), Real(a, 2)); }, 3);
  Reg("window_views_mouse_get_x", FN { UNUSED_ARGS; double x, y; GameWindow().ViewsMouse(x, y); r.SetReal(x); }, 0);
  Reg("window_views_mouse_get_y", FN { UNUSED_ARGS; double x, y; GameWindow().ViewsMouse(x, y); r.SetReal(y); }, 0);
  Reg("window_views_mouse_set", FN { GameWindow().ViewsMouseSet(Real(a, 0), Real(a, 1)); }, 2);
}

void RegisterScreen() {
  Reg("set_synchronization", FN { Device().SetVsync(Flag(a, 0)); }, 1);
  // Both copies are written with the same flag, so the window and the run state never disagree.
  Reg("set_automatic_draw", FN {
    GameWindow().w_automaticDraw = Flag(a, 0);
    RunState().automatic_draw = Flag(a, 0);  // what the step and the main loop read
  }, 1);
  // Draws the room if a handler is set, then ends the frame and opens the next one, so drawing
  // after the call goes into a fresh frame.
  Reg("screen_redraw", FN {
    UNUSED_ARGS;
    if (g_drawRoom) g_drawRoom();
    Device().EndFrame();
    Device().BeginFrame();
  }, 0);
  Reg("screen_refresh", FN { UNUSED_ARGS; Device().RepeatPresent(); }, 0);
  Reg("screen_wait_vsync", FN { UNUSED_ARGS; WaitVerticalBlank(); }, 0);
}

void RegisterDrawState() {
  Reg("draw_set_color", FN { DrawSetColour(Int(a, 0)); }, 1);
  Reg("draw_set_alpha", FN { DrawSetAlpha(Real(a, 0)); }, 1);
  Reg("draw_get_color", FN { UNUSED_ARGS; r.SetReal(DrawGetColour()); }, 0);
  Reg("draw_get_alpha", FN { UNUSED_ARGS; r.SetReal(DrawGetAlpha()); }, 0);
  Reg("draw_set_blend_mode", FN { Device().SetBlendMode(Int(a, 0)); }, 1);
  Reg("draw_set_blend_mode_ext", FN { Device().SetBlendFactors(Int(a, 0), Int(a, 1)); }, 2);
  // draw_clear always clears fully opaque; draw_clear_alpha takes its alpha from the script.
  Reg("draw_clear", FN { ClearTarget(Int(a, 0), 1.0); }, 1);
  Reg("draw_clear_alpha", FN { ClearTarget(Int(a, 0), Real(a, 1)); }, 2);
  Reg("draw_set_circle_precision", FN { SetCirclePrecision(Int(a, 0)); }, 1);
}

void RegisterShapes() {
  Reg("draw_point", FN { DrawPoint(Real(a, 0), Real(a, 1)); }, 2);
  Reg("draw_point_color", FN { DrawPointColour(Real(a, 0), Real(a, 1), Int(a, 2)); }, 3);
  Reg("draw_line", FN { DrawLine(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3)); }, 4);
  Reg("draw_line_color", FN {
    DrawLineColour(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Int(a, 4), Int(a, 5));
  }, 6);
  Reg("draw_line_width", FN { DrawLineWidth(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4)); }, 5);
  Reg("draw_line_width_color", FN {
    DrawLineWidthColour(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Int(a, 5), Int(a, 6));
  }, 7);
  // The last argument selects the outline instead of the fill.
  Reg("draw_rectangle", FN { DrawRectangle(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Flag(a, 4)); }, 5);
  Reg("draw_rectangle_color", FN {
    DrawRectangleColour(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Int(a, 4), Int(a, 5), Int(a, 6),
                        Int(a, 7), Flag(a, 8));
  }, 9);
  Reg("draw_roundrect", FN { DrawRoundRect(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Flag(a, 4)); }, 5);
  Reg("draw_roundrect_color", FN {
    DrawRoundRectColour(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Int(a, 4), Int(a, 5), Flag(a, 6));
  }, 7);
  Reg("draw_triangle", FN {
    DrawTriangle(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Flag(a, 6));
  }, 7);
  Reg("draw_triangle_color", FN {
    DrawTriangleColour(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Real(a, 5), Int(a, 6),
                       Int(a, 7), Int(a, 8), Flag(a, 9));
  }, 10);
  Reg("draw_circle", FN { DrawCircle(Real(a, 0), Real(a, 1), Real(a, 2), Flag(a, 3)); }, 4);
  Reg("draw_circle_color", FN {
    DrawCircleColour(Real(a, 0), Real(a, 1), Real(a, 2), Int(a, 3), Int(a, 4), Flag(a, 5));
  }, 6);
  Reg("draw_ellipse", FN { DrawEllipse(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Flag(a, 4)); }, 5);
  Reg("draw_ellipse_color", FN {
    DrawEllipseColour(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Int(a, 4), Int(a, 5), Flag(a, 6));
  }, 7);
  Reg("draw_arrow", FN { DrawArrow(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4)); }, 5);
  Reg("draw_button", FN { DrawButton(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Flag(a, 4)); }, 5);
  Reg("draw_healthbar", FN {
    DrawHealthbar(Real(a, 0), Real(a, 1), Real(a, 2), Real(a, 3), Real(a, 4), Int(a, 5), Int(a, 6), Int(a, 7),
                  Int(a, 8), Flag(a, 9), Flag(a, 10));
  }, 11);
}

void RegisterPrimitives() {
  // -1 is the texture index for an untextured primitive.
  Reg("draw_primitive_begin", FN { PrimitiveBegin(Int(a, 0), -1); }, 1);
  Reg("draw_primitive_begin_texture", FN { PrimitiveBegin(Int(a, 0), Int(a, 1)); }, 2);
  // DrawCurrentColour already carries the draw alpha, so plain vertices follow draw_set_alpha.
  Reg("draw_vertex", FN { PrimitiveVertex(Real(a, 0), Real(a, 1), DrawCurrentColour(), 0, 0); }, 2);
  // Uses the alpha given in the call instead of the draw alpha.
  Reg("draw_vertex_color", FN {
    PrimitiveVertex(Real(a, 0), Real(a, 1), DeviceColour(Int(a, 2), Real(a, 3)), 0, 0);
  }, 4);
  Reg("draw_vertex_texture", FN {
    PrimitiveVertex(Real(a, 0), Real(a, 1), DrawCurrentColour(), Real(a, 2), Real(a, 3));
  }, 4);
  // Arguments run x, y, u, v, colour, alpha, so the colour comes after the texture coordinates.
  Reg("draw_vertex_texture_color", FN {
    PrimitiveVertex(Real(a, 0), Real(a, 1), DeviceColour(Int(a, 4), Real(a, 5)), Real(a, 2), Real(a, 3));
  }, 6);
  Reg("draw_primitive_end", FN { UNUSED_ARGS; PrimitiveEnd(); }, 0);
}

void RegisterTextures() {
  Reg("texture_exists", FN { r.SetReal(TextureExists(Int(a, 0)) ? 1 : 0); }, 1);
  // Passes on TextureWidthFraction as it is, without changing it.
  Reg("texture_get_width", FN { r.SetReal(TextureWidthFraction(Int(a, 0))); }, 1);
  Reg("texture_get_height", FN { r.SetReal(TextureHeightFraction(Int(a, 0))); }, 1);
  Reg("texture_set_interpolation", FN { Device().SetInterpolation(Flag(a, 0)); }, 1);
  Reg("texture_set_blending", FN { Device().SetTextureBlending(Flag(a, 0)); }, 1);
  Reg("texture_set_repeat", FN { Device().SetTextureRepeat(Flag(a, 0)); }, 1);
  Reg("texture_preload", FN { TexturePreload(Int(a, 0)); }, 1);
  Reg("texture_set_priority", FN { TextureSetPriority(Int(a, 0), Int(a, 1)); }, 2);
}

#undef FN
#undef UNUSED_ARGS
}  // namespace

// Replaces any earlier handler; an empty function turns screen_redraw into a plain frame flip.
void SetRoomDrawHandler(std::function<void()> handler) { g_drawRoom = std::move(handler); }

// Runs every group once: display, window style, geometry, mouse, screen, draw state, shapes,
// primitives and textures.
void RegisterDisplayFunctions() {
  RegisterDisplay();
  RegisterWindowStyle();
  RegisterWindowGeometry();
  RegisterWindowMouse();
  RegisterScreen();
  RegisterDrawState();
  RegisterShapes();
  RegisterPrimitives();
  RegisterTextures();
}
