/*
 * Reads and writes a room resource as a fixed sequence of fields after a version Integer, and sets
 * the scales of stretched background layers. Backgrounds and views go through private helpers, and
 * reals such as positions and depths are written as Integers through StoredInt. Loading resets the
 * room first, so anything the stream does not carry, such as scales, tile blend and visibility, or
 * the view angle, keeps its default. Saving clamps the layer counts to 0..kLayers, which keeps its
 * output within what loading accepts.
 */
#include "world/Room_Class.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kRoomVersion = 541;
constexpr size_t kMinInstance = 20;
constexpr size_t kMinTile = 36;

// Stored positions are Integers: reals go back rounded half to even, saturated.
int32_t StoredInt(double v) {
  // NaN is the only value that is unequal to itself, and it is stored as 0.
  if (!(v == v)) return 0;
  double r = std::nearbyint(v);
  // Clamping before the cast keeps out-of-range values defined: 3e9 and infinity are both stored
  // as 2147483647.
  return static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

void ReadBack(CStream& str, CBack& b) {
  b.visible = str.ReadBoolean();
  b.foreground = str.ReadBoolean();
  b.index = str.ReadInteger();
  b.x = str.ReadInteger();
  b.y = str.ReadInteger();
  b.htiled = str.ReadBoolean();
  b.vtiled = str.ReadBoolean();
  b.hspeed = str.ReadInteger();
  b.vspeed = str.ReadInteger();
  b.stretch = str.ReadBoolean();
  // Blend and alpha are not part of the stored entry, so they get the values that a new CBack has.
  b.blend = 16777215;
  b.alpha = 1;
}

void WriteBack(CStream& str, const CBack& b) {
  str.WriteBoolean(b.visible);
  str.WriteBoolean(b.foreground);
  str.WriteInteger(b.index);
  // Real positions and speeds are rounded on the way out, so a layer scrolled to x = 10.5 is
  // stored as 10.
  str.WriteInteger(StoredInt(b.x));
  str.WriteInteger(StoredInt(b.y));
  str.WriteBoolean(b.htiled);
  str.WriteBoolean(b.vtiled);
  str.WriteInteger(StoredInt(b.hspeed));
  str.WriteInteger(StoredInt(b.vspeed));
  str.WriteBoolean(b.stretch);
}

void ReadView(CStream& str, CView& v) {
  v.visible = str.ReadBoolean();
  // The order of this list is the stored order and matches the list in WriteView.
  for (int* f : {&v.xview, &v.yview, &v.wview, &v.hview, &v.xport, &v.yport, &v.wport, &v.hport,
                 &v.hborder, &v.vborder, &v.hspeed, &v.vspeed, &v.index})
    *f = str.ReadInteger();
  v.angle = 0;
}

void WriteView(CStream& str, const CView& v) {
  str.WriteBoolean(v.visible);
  for (int f : {v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport, v.hport, v.hborder,
                v.vborder, v.hspeed, v.vspeed, v.index})
    str.WriteInteger(f);
}

}  // namespace

bool CRoom::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != kRoomVersion) return false;
  r_caption = str.ReadString();
  r_width = str.ReadInteger();
  r_height = str.ReadInteger();
  r_speed = str.ReadInteger();
  r_persistent = str.ReadBoolean();
  r_color = str.ReadInteger();
  r_showcolor = str.ReadBoolean();
  r_code = str.ReadString();
  // The count is checked before any entry is read into the fixed arrays: a count of 9 fails the
  // load, and layers past the count keep the defaults that Clear gave them.
  r_backcount = str.ReadCount(0);
  if (r_backcount > kLayers) return false;
  for (int i = 0; i < r_backcount; ++i) ReadBack(str, r_background[i]);
  r_enableviews = str.ReadBoolean();
  r_viewcount = str.ReadCount(0);
  if (r_viewcount > kLayers) return false;
  for (int i = 0; i < r_viewcount; ++i) ReadView(str, r_view[i]);
  r_instances.resize(str.ReadCount(kMinInstance));
  for (RRoomInstance& in : r_instances) {
    in.i_x = str.ReadInteger();
    in.i_y = str.ReadInteger();
    in.i_objectindex = str.ReadInteger();
    in.i_id = str.ReadInteger();
    in.i_initcode = str.ReadString();
  }
  r_tile.resize(str.ReadCount(kMinTile));
  for (RTile& t : r_tile) {
    t.x = str.ReadInteger();
    t.y = str.ReadInteger();
    t.index = str.ReadInteger();
    t.xo = str.ReadInteger();
    t.yo = str.ReadInteger();
    t.w = str.ReadInteger();
    t.h = str.ReadInteger();
    t.depth = str.ReadInteger();
    t.id = str.ReadInteger();
  }
  return true;
}

void CRoom::SaveToStream(CStream& str) const {
  str.WriteInteger(kRoomVersion);
  str.WriteString(r_caption);
  str.WriteInteger(r_width);
  str.WriteInteger(r_height);
  str.WriteInteger(r_speed);
  str.WriteBoolean(r_persistent);
  str.WriteInteger(r_color);
  str.WriteBoolean(r_showcolor);
  str.WriteString(r_code);
  // A negative count writes 0 entries, and a count above kLayers writes kLayers entries.
  int backs = std::clamp(r_backcount, 0, kLayers);
  str.WriteInteger(backs);
  for (int i = 0; i < backs; ++i) WriteBack(str, r_background[i]);
  str.WriteBoolean(r_enableviews);
  int views = std::clamp(r_viewcount, 0, kLayers);
  str.WriteInteger(views);
  for (int i = 0; i < views; ++i) WriteView(str, r_view[i]);
  str.WriteInteger(static_cast<int32_t>(r_instances.size()));
  for (const RRoomInstance& in : r_instances) {
    str.WriteInteger(in.i_x);
    str.WriteInteger(in.i_y);
    str.WriteInteger(in.i_objectindex);
    str.WriteInteger(in.i_id);
    str.WriteString(in.i_initcode);
  }
  str.WriteInteger(static_cast<int32_t>(r_tile.size()));
  for (const RTile& t : r_tile) {
    str.WriteInteger(StoredInt(t.x));
    str.WriteInteger(StoredInt(t.y));
    str.WriteInteger(t.index);
    str.WriteInteger(t.xo);
    str.WriteInteger(t.yo);
    str.WriteInteger(t.w);
    str.WriteInteger(t.h);
    str.WriteInteger(StoredInt(t.depth));
    str.WriteInteger(t.id);
  }
}

// at() throws for a layer outside 0..7. For a 640 x 480 room and a 320 x 240 background, both
// scales become 2; a size of 0 or less leaves that scale unchanged.
void CRoom::ApplyStretch(int layer, int w, int h) {
  CBack& b = r_background.at(layer);
  if (!b.stretch) return;
  if (w > 0) b.xscale = static_cast<double>(r_width) / w;
  if (h > 0) b.yscale = static_cast<double>(r_height) / h;
}
