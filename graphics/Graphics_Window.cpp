/*
 * Maps between window client pixels, the fixed-size drawing region and room coordinates of view
 * ports, and keeps the single game window's geometry and style in step with the platform window. A
 * scale of 0 stretches the region over the client. A positive scale fixes the factor, and a
 * negative one takes the largest factor that fits; both centre the image. CGraphicsWindow stores
 * the wanted client rectangle, flags and ports. Each setter first saves the platform's current
 * geometry, changes one field, then reapplies the whole style. Mouse queries chain cursor, window,
 * region and room, and the setters run that chain backwards.
 */
#include "graphics/Graphics_Window.h"

#include <algorithm>
#include <cmath>

#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Display.h"
#include "graphics/Graphics_Util.h"
#include "platform/Platform_Window.h"
#include "world/World_Hooks.h"

// With client 1000 × 600 and region 320 × 240, the fit is min(3.125, 2.5) = 2.5; a region without
// size gives 0.
double RegionFactor(int cw, int ch, int W, int H, double scale) {
  if (scale > 0) return scale;
  if (W <= 0 || H <= 0) return 0;
  return std::min(static_cast<double>(cw) / W, static_cast<double>(ch) / H);
}

RDestRect DestRectFor(int cw, int ch, int W, int H, double scale) {
  // Scale 0 stretches the region over the whole client.
  if (scale == 0) return {0, 0, cw, ch};
  double a = RegionFactor(cw, ch, W, H, scale);
  RDestRect r;
  r.width = RoundInt(W * a);
  r.height = RoundInt(H * a);
  // Centred: client width 1000 with image width 800 gives left 100.
  r.left = (cw - r.width) / 2;
  r.top = (ch - r.height) / 2;
  return r;
}

void ClientToRegion(int x, int y, int cw, int ch, int W, int H, double scale, int& rx, int& ry) {
  if (scale == 0) {
    // Stretch mapping, with the divisor kept at least 1: x 500 in a 1000-wide client over a
    // 320-wide region gives 160.
    rx = RoundInt(static_cast<double>(x) * W / std::max(cw, 1));
    ry = RoundInt(static_cast<double>(y) * H / std::max(ch, 1));
    return;
  }
  double a = RegionFactor(cw, ch, W, H, scale);
  if (a == 0) { rx = ry = 0; return; }
  int offx = (cw - RoundInt(W * a)) / 2;
  int offy = (ch - RoundInt(H * a)) / 2;
  // Inverse of DestRectFor: x 500, offset 100 and factor 2.5 give 160.
  rx = RoundInt((x - offx) / a);
  ry = RoundInt((y - offy) / a);
}

void RegionToClient(int rx, int ry, int cw, int ch, int W, int H, double scale, int& x, int& y) {
  if (scale == 0) {
    x = RoundInt(static_cast<double>(rx) * cw / std::max(W, 1));
    y = RoundInt(static_cast<double>(ry) * ch / std::max(H, 1));
    return;
  }
  double a = RegionFactor(cw, ch, W, H, scale);
  // Each term is rounded separately: rx 160 with client 1000, W 320 and factor 2.5 gives 500 + 400
  // - 400 = 500.
  x = cw / 2 + RoundInt(rx * a) - RoundInt(W * a) / 2;
  y = ch / 2 + RoundInt(ry * a) - RoundInt(H * a) / 2;
}

bool PortRegionToRoom(const RViewPort& p, double rx, double ry, double& x, double& y) {
  if (!p.set || p.wport == 0 || p.hport == 0) return false;
  // Port offset scaled to view units; unset ports or ports of zero size leave x and y untouched.
  double dx = (rx - p.xport) * p.wview / p.wport;
  double dy = (ry - p.yport) * p.hview / p.hport;
  // Angles under 0.01 degrees skip the rotation.
  if (std::fabs(p.angle) < 0.01) {
    x = dx + p.xview;
    y = dy + p.yview;
    return true;
  }
  // Turns back about the view's centre by the view's angle in degrees; PortRoomToRegion turns by
  // the opposite sign.
  double t = -p.angle * M_PI / 180.0;
  double ddx = dx - p.wview / 2, ddy = dy - p.hview / 2;
  x = p.xview + p.wview / 2 + std::cos(t) * ddx + std::sin(t) * ddy;
  y = p.yview + p.hview / 2 - std::sin(t) * ddx + std::cos(t) * ddy;
  return true;
}

bool PortRoomToRegion(const RViewPort& p, double x, double y, double& rx, double& ry) {
  if (!p.set || p.wview == 0 || p.hview == 0) return false;
  double dx = (x - p.xview) * p.wport / p.wview;
  double dy = (y - p.yview) * p.hport / p.hview;
  if (std::fabs(p.angle) < 0.01) {
    rx = dx + p.xport;
    ry = dy + p.yport;
    return true;
  }
  double t = p.angle * M_PI / 180.0;
  double ddx = dx - p.wport / 2, ddy = dy - p.hport / 2;
  rx = p.xport + p.wport / 2 + std::cos(t) * ddx + std::sin(t) * ddy;
  ry = p.yport + p.hport / 2 - std::sin(t) * ddx + std::cos(t) * ddy;
  return true;
}

namespace {
void ViewsMouseOfGameWindow(double& x, double& y) { GameWindow().ViewsMouse(x, y); }

CGraphicsWindow* MakeGameWindow() {
  static CGraphicsWindow window;
  // The world's waits and mouse go through the window once there is one.
  WorldHooks().h_process_messages = ProcessWindowMessages;
  WorldHooks().h_views_mouse = ViewsMouseOfGameWindow;
  return &window;
}
}  // namespace

CGraphicsWindow& GameWindow() {
  static CGraphicsWindow& window = *MakeGameWindow();
  return window;
}

bool CGraphicsWindow::AttachWindow() {
  CPlatformWindow& pw = PlatformWindow();
  // Creates the platform window at the stored client rectangle when none exists; on failure
  // w_attached stays unchanged.
  if (!pw.Exists() && !pw.Create(u"", w_clientX, w_clientY, w_clientW, w_clientH)) return false;
  w_attached = true;
  // A resize stores the new geometry, then repaints.
  SetResizeHandler([this] {
    SaveWindowGeometry();
    Paint();
  });
  SetPaintHandler([this] { Paint(); });
  ApplyWindowStyle();
  return true;
}

void CGraphicsWindow::SaveWindowGeometry() {
  // Skipped in fullscreen, so the display-sized rectangle never overwrites the stored windowed
  // one, and skipped while a style is being applied.
  if (w_fullscreen || w_applying || !PlatformWindow().Exists()) return;
  PlatformWindow().GetClientRect(w_clientX, w_clientY, w_clientW, w_clientH);
  PlatformWindow().GetFrameSize(w_frameW, w_frameH);
}

// Region 320 wide at scale 2 gives a minimum client width of 640.
void CGraphicsWindow::UpdateMinimumSize() {
  // The window manager's minimum size plays the part of the resize check:
  // a fixed scale never shows less than the whole scaled image.
  if (w_scale > 0 && !w_fullscreen)
    PlatformWindow().SetMinimumClientSize(RoundInt(w_regionW * w_scale), RoundInt(w_regionH * w_scale));
  else
    PlatformWindow().SetMinimumClientSize(1, 1);
}

void CGraphicsWindow::ApplyWindowStyle() {
  CPlatformWindow& pw = PlatformWindow();
  if (!pw.Exists()) return;
  w_applying = true;
  // Fullscreen covers the whole display without a border; the stored windowed rectangle is kept
  // for leaving fullscreen.
  if (w_fullscreen) {
    pw.SetBordered(false);
    pw.SetResizable(false);
    pw.SetMinimumClientSize(1, 1);
    pw.SetClientRect(0, 0, DisplayWidth(), DisplayHeight());
  } else {
    // The window manager draws the frame's buttons; "show icons" is kept
    // for the script functions but cannot change them.
    pw.SetBordered(w_showBorder);
    // Only a bordered window can be resized.
    pw.SetResizable(w_showBorder && w_sizeable);
    UpdateMinimumSize();
    pw.SetClientRect(w_clientX, w_clientY, w_clientW, w_clientH);
  }
  w_applying = false;
  // Marks the window for repainting on the next ProcessWindowMessages.
  Invalidate();
}

void CGraphicsWindow::SetVisible(bool visible) {
  PlatformWindow().SetVisible(visible);
  SaveWindowGeometry();
}

bool CGraphicsWindow::Visible() const { return PlatformWindow().Visible(); }

void CGraphicsWindow::SetFullscreen(bool on) {
  if (on == w_fullscreen) return;
  // Saved before the flag flips, so entering fullscreen keeps the windowed rectangle it will
  // return to.
  SaveWindowGeometry();
  w_fullscreen = on;
  ApplyWindowStyle();
}

void CGraphicsWindow::SetShowBorder(bool on) {
  SaveWindowGeometry();
  w_showBorder = on;
  ApplyWindowStyle();
}

void CGraphicsWindow::SetShowIcons(bool on) {
  SaveWindowGeometry();
  w_showIcons = on;
  ApplyWindowStyle();
}

void CGraphicsWindow::SetSizeable(bool on) {
  SaveWindowGeometry();
  w_sizeable = on;
  ApplyWindowStyle();
}

void CGraphicsWindow::SetStayOnTop(bool on) { PlatformWindow().SetStayOnTop(on); }
bool CGraphicsWindow::StayOnTop() const { return PlatformWindow().StayOnTop(); }
void CGraphicsWindow::SetCaption(const std::u16string& caption) { PlatformWindow().SetCaption(caption); }
std::u16string CGraphicsWindow::Caption() const { return PlatformWindow().Caption(); }

void CGraphicsWindow::SetCursor(int cursor) {
  PlatformWindow().SetCursor(cursor);
  // Cursor -1 counts as not displayed.
  w_displayCursor = cursor != -1;
}

int CGraphicsWindow::Cursor() const { return PlatformWindow().Cursor(); }

void CGraphicsWindow::SetClientPosition(int x, int y) {
  SaveWindowGeometry();
  w_clientX = x;
  w_clientY = y;
  ApplyWindowStyle();
}

void CGraphicsWindow::StoreClientSize(int w, int h) {
  w_clientW = w;
  w_clientH = h;
  if (w_scale > 0) {
    // With a fixed scale the client never gets smaller than the scaled region: 500 asked with
    // region 320 at scale 2 gives 640.
    w_clientW = std::max(w_clientW, RoundInt(w_regionW * w_scale));
    w_clientH = std::max(w_clientH, RoundInt(w_regionH * w_scale));
  }
  // A window has at least one pixel each way.
  w_clientW = std::max(w_clientW, 1);
  w_clientH = std::max(w_clientH, 1);
}

void CGraphicsWindow::SetClientSize(int w, int h) {
  SaveWindowGeometry();
  StoreClientSize(w, h);
  ApplyWindowStyle();
}

void CGraphicsWindow::SetClientRect(int x, int y, int w, int h) {
  SaveWindowGeometry();
  w_clientX = x;
  w_clientY = y;
  StoreClientSize(w, h);
  ApplyWindowStyle();
}

void CGraphicsWindow::Centre() {
  // Centres using the stored client size, not the live one.
  SetClientPosition((DisplayWidth() - w_clientW) / 2, (DisplayHeight() - w_clientH) / 2);
}

void CGraphicsWindow::Default() {
  // Region size, or the scaled region size when the scale is fixed.
  int w = w_regionW, h = w_regionH;
  if (w_scale > 0) {
    w = RoundInt(w_regionW * w_scale);
    h = RoundInt(w_regionH * w_scale);
  }
  SetClientRect((DisplayWidth() - w) / 2, (DisplayHeight() - h) / 2, w, h);
}

void CGraphicsWindow::CurrentClient(int& x, int& y, int& w, int& h) const {
  // The live platform rectangle wins over the stored one.
  if (PlatformWindow().Exists()) {
    PlatformWindow().GetClientRect(x, y, w, h);
    return;
  }
  x = w_clientX; y = w_clientY; w = w_clientW; h = w_clientH;
}

void CGraphicsWindow::SetRegionSize(int w, int h, bool adapt) {
  // Non-positive sizes keep the old value.
  if (w > 0) w_regionW = w;
  if (h > 0) w_regionH = h;
  SetRegionScale(w_scale, adapt);
}

void CGraphicsWindow::SetRegionScale(double scale, bool adapt) {
  w_scale = scale;
  if (w_scale > 0) {
    int sw = RoundInt(w_regionW * w_scale), sh = RoundInt(w_regionH * w_scale);
    // adapt sets the exact scaled size; otherwise the client only grows when it is too small.
    if (adapt)
      SetClientSize(sw, sh);
    else if (w_clientW < sw || w_clientH < sh)
      SetClientSize(std::max(w_clientW, sw), std::max(w_clientH, sh));
  }
  UpdateMinimumSize();
  Invalidate();
}

RDestRect CGraphicsWindow::GetDestRect() const {
  int x, y, w, h;
  CurrentClient(x, y, w, h);
  return DestRectFor(w, h, w_regionW, w_regionH, w_scale);
}

void CGraphicsWindow::WindowToRegion(int sx, int sy, int& rx, int& ry) const {
  int x, y, w, h;
  CurrentClient(x, y, w, h);
  // Screen position becomes client position by subtracting the client's origin.
  ClientToRegion(sx - x, sy - y, w, h, w_regionW, w_regionH, w_scale, rx, ry);
}

void CGraphicsWindow::RegionToCursor(int rx, int ry) const {
  int x, y, w, h;
  CurrentClient(x, y, w, h);
  int cx, cy;
  RegionToClient(rx, ry, w, h, w_regionW, w_regionH, w_scale, cx, cy);
  CursorSetGlobal(x + cx, y + cy);
}

void CGraphicsWindow::RegionToRoom(int index, double rx, double ry, double& x, double& y) const {
  // An out-of-range index or unset port passes region coordinates through, still rounded.
  x = rx;
  y = ry;
  if (index >= 0 && index < VIEW_PORT_COUNT) PortRegionToRoom(w_ports[index], rx, ry, x, y);
  x = RoundInt(x);
  y = RoundInt(y);
}

void CGraphicsWindow::RoomToRegion(int index, double x, double y, double& rx, double& ry) const {
  rx = x;
  ry = y;
  if (index >= 0 && index < VIEW_PORT_COUNT) PortRoomToRegion(w_ports[index], x, y, rx, ry);
  rx = RoundInt(rx);
  ry = RoundInt(ry);
}

void CGraphicsWindow::ViewMouse(int index, double& x, double& y) const {
  int sx, sy, rx, ry;
  CursorGetGlobal(sx, sy);
  WindowToRegion(sx, sy, rx, ry);
  RegionToRoom(index, rx, ry, x, y);
}

void CGraphicsWindow::ViewsMouse(double& x, double& y) const {
  int sx, sy, rx, ry;
  CursorGetGlobal(sx, sy);
  WindowToRegion(sx, sy, rx, ry);
  x = rx;
  y = ry;
  if (w_portCount == 0) return;
  // Ports are tried from the highest index down, and the first whose view holds the point wins; if
  // none holds it, the lowest set port's result, tried last, stays.
  for (int i = VIEW_PORT_COUNT - 1; i >= 0; --i) {
    const RViewPort& p = w_ports[i];
    if (!p.set) continue;
    RegionToRoom(i, rx, ry, x, y);
    if (x >= p.xview && x < p.xview + p.wview && y >= p.yview && y < p.yview + p.hview) return;
  }
}

void CGraphicsWindow::ViewMouseSet(int index, double x, double y) const {
  if (index < 0 || index >= VIEW_PORT_COUNT) return;
  const RViewPort& p = w_ports[index];
  // Unset ports or empty views leave the cursor alone.
  if (!p.set || p.wview == 0 || p.hview == 0) return;
  double rx, ry;
  RoomToRegion(index, x, y, rx, ry);
  RegionToCursor(RoundInt(rx), RoundInt(ry));
}

void CGraphicsWindow::ViewsMouseSet(double x, double y) const {
  // The lowest set port is used; without any, the position is taken as region coordinates.
  for (int i = 0; i < VIEW_PORT_COUNT; ++i) {
    if (w_ports[i].set) { ViewMouseSet(i, x, y); return; }
  }
  RegionToCursor(RoundInt(x), RoundInt(y));
}

void CGraphicsWindow::RegisterViewPort(int index, const RViewPort& port) {
  if (index < 0 || index >= VIEW_PORT_COUNT) return;
  // Counted only when first set, so registering a port again does not count it twice.
  if (!w_ports[index].set) ++w_portCount;
  w_ports[index] = port;
  w_ports[index].set = true;
}

void CGraphicsWindow::ClearViewPort(int index) {
  if (index < 0 || index >= VIEW_PORT_COUNT) return;
  if (w_ports[index].set) --w_portCount;
  w_ports[index].set = false;
}

void CGraphicsWindow::ClearViewPorts() {
  for (RViewPort& p : w_ports) p.set = false;
  w_portCount = 0;
}

void CGraphicsWindow::Paint() {
  // Clears the flag and shows the last presented frame again.
  w_invalid = false;
  Device().RepeatPresent();
}

void ProcessWindowMessages() {
  // Messages are pumped first, so an invalidation caused by them is painted in the same call.
  PumpMessages();
  if (GameWindow().Invalid()) GameWindow().Paint();
}
