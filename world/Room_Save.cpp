// The snapshot of one live room inside a saved game: its settings, layers,
// views, active and deactivated instances and tiles.
#include <memory>

#include "world/Room_Main.h"

namespace {

// Written first and checked first by LoadGameFromStream, which refuses any snapshot whose first
// integer differs; the field order below must stay in step with it.
constexpr int32_t kSnapshotVersion = 540;
// Least bytes of one background record, given to ReadCount with the stated count: the four
// booleans and two integers at 4 bytes each, the seven reals at 8.
constexpr size_t kBackBytes = 6 * 4 + 7 * 8;
// One view: a boolean and thirteen integers at 4 bytes each, and the angle as one 8-byte real.
constexpr size_t kViewBytes = 14 * 4 + 8;
// One tile: six reals (x, y, depth, scales, alpha) at 8 bytes, seven integers and the visible flag
// at 4.
constexpr size_t kTileBytes = 6 * 8 + 8 * 4;

// The field order here is the one ReadBack reads, so a field added to one must be added to the
// other at the same place.
void WriteBack(CStream& s, const CBack& b) {
  s.WriteBoolean(b.visible);
  s.WriteBoolean(b.foreground);
  s.WriteInteger(b.index);
  s.WriteReal(b.x);
  s.WriteReal(b.y);
  s.WriteBoolean(b.htiled);
  s.WriteBoolean(b.vtiled);
  for (double v : {b.xscale, b.yscale, b.hspeed, b.vspeed}) s.WriteReal(v);
  s.WriteInteger(b.blend);
  s.WriteReal(b.alpha);
}

void ReadBack(CStream& s, CBack& b) {
  b.visible = s.ReadBoolean();
  b.foreground = s.ReadBoolean();
  b.index = s.ReadInteger();
  b.x = s.ReadReal();
  b.y = s.ReadReal();
  b.htiled = s.ReadBoolean();
  b.vtiled = s.ReadBoolean();
  // The pointer list keeps the order of the values list in WriteBack: xscale, yscale, hspeed,
  // vspeed.
  for (double* v : {&b.xscale, &b.yscale, &b.hspeed, &b.vspeed}) *v = s.ReadReal();
  b.blend = s.ReadInteger();
  b.alpha = s.ReadReal();
}

void WriteView(CStream& s, const CView& v) {
  s.WriteBoolean(v.visible);
  for (int f : {v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport, v.hport}) s.WriteInteger(f);
  s.WriteReal(v.angle);
  for (int f : {v.hborder, v.vborder, v.hspeed, v.vspeed, v.index}) s.WriteInteger(f);
}

void ReadView(CStream& s, CView& v) {
  v.visible = s.ReadBoolean();
  for (int* f : {&v.xview, &v.yview, &v.wview, &v.hview, &v.xport, &v.yport, &v.wport, &v.hport})
    *f = s.ReadInteger();
  v.angle = s.ReadReal();
  for (int* f : {&v.hborder, &v.vborder, &v.hspeed, &v.vspeed, &v.index}) *f = s.ReadInteger();
}

void WriteTile(CStream& s, const RTile& t) {
  s.WriteReal(t.x);
  s.WriteReal(t.y);
  for (int f : {t.index, t.xo, t.yo, t.w, t.h}) s.WriteInteger(f);
  s.WriteReal(t.depth);
  // The tile id is stored, so FindTile still finds tiles by id after a load.
  s.WriteInteger(t.id);
  s.WriteReal(t.xscale);
  s.WriteReal(t.yscale);
  s.WriteInteger(t.blend);
  s.WriteReal(t.alpha);
  s.WriteBoolean(t.visible);
}

void ReadTile(CStream& s, RTile& t) {
  t.x = s.ReadReal();
  t.y = s.ReadReal();
  for (int* f : {&t.index, &t.xo, &t.yo, &t.w, &t.h}) *f = s.ReadInteger();
  t.depth = s.ReadReal();
  t.id = s.ReadInteger();
  t.xscale = s.ReadReal();
  t.yscale = s.ReadReal();
  t.blend = s.ReadInteger();
  t.alpha = s.ReadReal();
  t.visible = s.ReadBoolean();
}

void WriteInstances(CStream& s, const std::vector<CInstance*>& list) {
  // A count first, then each instance's own record, in list order.
  s.WriteInteger(static_cast<int32_t>(list.size()));
  for (const CInstance* inst : list) inst->SaveToStream(s);
}

// Each instance is owned by the list as soon as it exists, so a read error
// half-way leaves nothing behind when the room is destroyed.
void ReadInstances(CStream& s, std::vector<CInstance*>& list) {
  // ReadCount gets the least size of an instance record, to set against the count the stream
  // states.
  int32_t n = s.ReadCount(CInstance::kSnapshotMinBytes);
  list.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    list.push_back(new CInstance());
    list.back()->LoadFromStream(s);
  }
}

}  // namespace

void CLiveRoom::SaveGameToStream(CStream& s) const {
  const CRoom& r = r_room;
  s.WriteInteger(kSnapshotVersion);
  s.WriteString(r.r_caption);
  s.WriteInteger(r.r_width);
  s.WriteInteger(r.r_height);
  s.WriteInteger(r.r_speed);
  s.WriteBoolean(r.r_persistent);
  s.WriteInteger(r.r_color);
  s.WriteBoolean(r.r_showcolor);
  s.WriteString(r.r_code);
  // The layer count is stored with the layers, so the loader can check it against its own arrays.
  s.WriteInteger(CRoom::kLayers);
  for (const CBack& b : r.r_background) WriteBack(s, b);
  s.WriteBoolean(r.r_enableviews);
  s.WriteInteger(CRoom::kLayers);
  for (const CView& v : r.r_view) WriteView(s, v);
  WriteInstances(s, r_instance);
  WriteInstances(s, r_instance_deact);
  s.WriteInteger(static_cast<int32_t>(r.r_tile.size()));
  for (const RTile& t : r.r_tile) WriteTile(s, t);
}

bool CLiveRoom::LoadGameFromStream(CStream& s) {
  // Clear runs before anything is read, so after a false return the old instances are already gone
  // and only the fields read so far are set.
  Clear();
  CRoom& r = r_room;
  if (s.ReadInteger() != kSnapshotVersion) return false;
  r.r_caption = s.ReadString();
  r.r_width = s.ReadInteger();
  r.r_height = s.ReadInteger();
  r.r_speed = s.ReadInteger();
  r.r_persistent = s.ReadBoolean();
  r.r_color = s.ReadInteger();
  r.r_showcolor = s.ReadBoolean();
  r.r_code = s.ReadString();
  int32_t backs = s.ReadCount(kBackBytes);
  // A count of kLayers or fewer is taken; with fewer, only that many layers are read and the rest
  // are not touched by the stream.
  if (backs > CRoom::kLayers) return false;
  for (int32_t i = 0; i < backs; ++i) ReadBack(s, r.r_background[i]);
  r.r_enableviews = s.ReadBoolean();
  int32_t views = s.ReadCount(kViewBytes);
  if (views > CRoom::kLayers) return false;
  for (int32_t i = 0; i < views; ++i) ReadView(s, r.r_view[i]);
  // Active list first, then deactivated, the order SaveGameToStream writes them.
  ReadInstances(s, r_instance);
  ReadInstances(s, r_instance_deact);
  int32_t tiles = s.ReadCount(kTileBytes);
  r.r_tile.resize(static_cast<size_t>(tiles));
  for (RTile& t : r.r_tile) ReadTile(s, t);
  // The stream holds only the two instance lists and the tiles; RebuildLists runs after them, so
  // the lists derived from the instances match what was read.
  RebuildLists();
  return true;
}
