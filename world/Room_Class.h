#pragma once
// A room resource: size, speed, colour, background layers, views, instances and tiles.
#include <array>
#include <string>
#include <vector>

#include "data/Data_Stream.h"

class CBack {
 public:
  bool visible = false;
  bool foreground = false;
  int index = -1;
  double x = 0, y = 0;
  bool htiled = true, vtiled = true;
  double hspeed = 0, vspeed = 0;
  double xscale = 1, yscale = 1;
  int blend = 16777215;
  double alpha = 1;
  bool stretch = false;  // stored; the scales follow from it once backgrounds are known
};

class CView {
 public:
  bool visible = false;
  int xview = 0, yview = 0, wview = 640, hview = 480;
  int xport = 0, yport = 0, wport = 640, hport = 480;
  double angle = 0;
  int hborder = 32, vborder = 32;
  int hspeed = -1, vspeed = -1;
  int index = -1;
};

struct RTile {
  double x = 0, y = 0;
  int index = -1;
  int xo = 0, yo = 0, w = 0, h = 0;
  double depth = 0;
  int id = 0;
  double xscale = 1, yscale = 1;
  int blend = 16777215;
  double alpha = 1;
  bool visible = true;
};

// An instance as the room resource stores it; live instances are made from these.
struct RRoomInstance {
  int i_x = 0, i_y = 0;
  int i_objectindex = 0;
  int i_id = 0;
  std::u16string i_initcode;
};

class CRoom {
 public:
  static constexpr int kLayers = 8;

  std::u16string r_caption;
  int r_width = 640, r_height = 480;
  int r_speed = 30;
  bool r_persistent = false;
  int r_color = 12632256;
  bool r_showcolor = true;
  std::u16string r_code;
  std::array<CBack, kLayers> r_background;
  int r_backcount = kLayers;  // background entries stored (the rest stay cleared)
  bool r_enableviews = false;
  std::array<CView, kLayers> r_view;
  int r_viewcount = kLayers;  // view entries stored
  std::vector<RRoomInstance> r_instances;
  std::vector<RTile> r_tile;

  void Clear() { *this = CRoom(); }
  // False for a wrong version or more than 8 backgrounds or views.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
  // Stretched layers get the scales that make background `w` x `h` cover the room;
  // called once the background resources are known.
  void ApplyStretch(int layer, int w, int h);
};
