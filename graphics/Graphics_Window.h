#pragma once
// The game window's style and placement, the region (the game image) with its
// scale, and every mapping between desktop, window, region and room points.
#include <string>

// Where the draw area lands in the client area.
struct RDestRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const RDestRect&) const = default;
};

// One view as the mouse mapping sees it: its rectangle in the room, its port
// in the region, and its angle in degrees.
struct RViewPort {
  bool set = false;
  double xview = 0, yview = 0, wview = 0, hview = 0;
  double xport = 0, yport = 0, wport = 0, hport = 0;
  double angle = 0;
};

constexpr int VIEW_PORT_COUNT = 32;

// The pure geometry, separate from the window so it can be checked by itself.
// cw, ch: client size; W, H: region size; scale: > 0 fixed, 0 stretch, < 0 fit.
double RegionFactor(int cw, int ch, int W, int H, double scale);
RDestRect DestRectFor(int cw, int ch, int W, int H, double scale);
// (x, y) relative to the client origin -> region point.
void ClientToRegion(int x, int y, int cw, int ch, int W, int H, double scale, int& rx, int& ry);
// Region point -> point relative to the client origin.
void RegionToClient(int rx, int ry, int cw, int ch, int W, int H, double scale, int& x, int& y);
// False (point unchanged) when the port cannot map.
bool PortRegionToRoom(const RViewPort& p, double rx, double ry, double& x, double& y);
bool PortRoomToRegion(const RViewPort& p, double x, double y, double& rx, double& ry);

class CGraphicsWindow {
 public:
  // Binds the platform window (creating it hidden when needed) and applies the style.
  bool AttachWindow();
  bool Attached() const { return w_attached; }

  void SaveWindowGeometry();
  void ApplyWindowStyle();

  void SetVisible(bool visible);
  bool Visible() const;
  void SetFullscreen(bool on);
  bool Fullscreen() const { return w_fullscreen; }
  void SetShowBorder(bool on);
  bool ShowBorder() const { return w_showBorder; }
  void SetShowIcons(bool on);
  bool ShowIcons() const { return w_showIcons; }
  void SetSizeable(bool on);
  bool Sizeable() const { return w_sizeable; }
  void SetStayOnTop(bool on);
  bool StayOnTop() const;
  void SetCaption(const std::u16string& caption);
  std::u16string Caption() const;
  void SetCursor(int cursor);
  int Cursor() const;
  void SetColour(int colour) { w_colour = colour; }
  int Colour() const { return w_colour; }

  void SetClientPosition(int x, int y);
  void SetClientSize(int w, int h);
  void SetClientRect(int x, int y, int w, int h);
  void Centre();
  void Default();
  // Current client area (the saved one while there is no window).
  void CurrentClient(int& x, int& y, int& w, int& h) const;

  void SetRegionSize(int w, int h, bool adapt);
  void SetRegionScale(double scale, bool adapt);
  int RegionWidth() const { return w_regionW; }
  int RegionHeight() const { return w_regionH; }
  double RegionScale() const { return w_scale; }
  RDestRect GetDestRect() const;

  // Desktop point -> region point.
  void WindowToRegion(int sx, int sy, int& rx, int& ry) const;
  // Moves the cursor onto a region point.
  void RegionToCursor(int rx, int ry) const;
  void RegionToRoom(int index, double rx, double ry, double& x, double& y) const;
  void RoomToRegion(int index, double x, double y, double& rx, double& ry) const;
  // The room position of the mouse through the view-port table.
  void ViewsMouse(double& x, double& y) const;
  void ViewMouse(int index, double& x, double& y) const;
  void ViewMouseSet(int index, double x, double y) const;
  void ViewsMouseSet(double x, double y) const;

  void RegisterViewPort(int index, const RViewPort& port);
  void ClearViewPort(int index);
  void ClearViewPorts();
  const RViewPort& ViewPort(int index) const { return w_ports[index]; }
  int ViewPortCount() const { return w_portCount; }

  // Paints the window: its colour around the game image, and the last frame.
  void Paint();
  void Invalidate() { w_invalid = true; }
  bool Invalid() const { return w_invalid; }

  // Flags read by the step and the main loop.
  bool w_automaticDraw = true;
  bool w_displayCursor = true;

  // Saved geometry, public for start-up and the tests.
  int w_clientX = 100, w_clientY = 100, w_clientW = 640, w_clientH = 480;
  int w_frameW = 0, w_frameH = 0;

 private:
  void UpdateMinimumSize();
  void StoreClientSize(int w, int h);

  bool w_attached = false;
  bool w_fullscreen = false;
  bool w_showBorder = true;
  bool w_showIcons = true;
  bool w_sizeable = true;
  int w_regionW = 640, w_regionH = 480;
  double w_scale = 1.0;
  bool w_applying = false;
  bool w_invalid = false;
  int w_colour = 0;
  RViewPort w_ports[VIEW_PORT_COUNT];
  int w_portCount = 0;
};

CGraphicsWindow& GameWindow();

// Pumps window events and repaints when the window asked for it. Every wait
// of the runner goes through here.
void ProcessWindowMessages();
