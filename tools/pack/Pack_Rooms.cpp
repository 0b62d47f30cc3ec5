// Rooms: settings, background layers, views, instances and tiles.
#include <algorithm>
#include <cmath>

#include "tools/pack/Pack_Kinds.h"

namespace {

// Stored positions and depths are Integers; rounding matches the record writer.
int StoredInt(double v) {
  // v != v is true only for NaN, which becomes 0. The value is clamped to the int range before the
  // cast, because casting an out-of-range double to int is undefined. nearbyint follows the
  // current rounding mode, so 2.5 gives 2 under the default mode, and 1e12 gives 2147483647.
  if (v != v) return 0;
  return static_cast<int>(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0));
}

// x, y, hspeed and vspeed fall back to 0 rather than to back's current value. The other fields
// keep their current values.
void BuildLayer(CBuild& b, CJsonObject j, CBack& back) {
  back.visible = j.Bool("visible", back.visible);
  back.foreground = j.Bool("foreground", back.foreground);
  back.index = b.Reference(kBackgrounds, j, "background", back.index);
  back.x = j.Int("x", 0);
  back.y = j.Int("y", 0);
  back.htiled = j.Bool("htiled", back.htiled);
  back.vtiled = j.Bool("vtiled", back.vtiled);
  back.hspeed = j.Int("hspeed", 0);
  back.vspeed = j.Int("vspeed", 0);
  back.stretch = j.Bool("stretch", back.stretch);
  j.Finish();
}

// The coordinates and speeds go through StoredInt and are compared with 0, mirroring BuildLayer's
// fallback. The background is referenced only when it differs from the default index.
TJson UnpackLayer(const CUnpack& u, const CBack& back) {
  const CBack def;
  TJson j = TJson::object();
  PutIf(j, "visible", back.visible, def.visible);
  PutIf(j, "foreground", back.foreground, def.foreground);
  if (back.index != def.index) j["background"] = u.Reference(kBackgrounds, back.index);
  PutIf(j, "x", StoredInt(back.x), 0);
  PutIf(j, "y", StoredInt(back.y), 0);
  PutIf(j, "htiled", back.htiled, def.htiled);
  PutIf(j, "vtiled", back.vtiled, def.vtiled);
  PutIf(j, "hspeed", StoredInt(back.hspeed), 0);
  PutIf(j, "vspeed", StoredInt(back.vspeed), 0);
  PutIf(j, "stretch", back.stretch, def.stretch);
  return j;
}

// The view fields in stored order, with their keys.
struct RViewField {
  const char* key;
  int CView::*field;
};
constexpr RViewField kViewFields[] = {
    {"xview", &CView::xview},     {"yview", &CView::yview},     {"wview", &CView::wview},
    {"hview", &CView::hview},     {"xport", &CView::xport},     {"yport", &CView::yport},
    {"wport", &CView::wport},     {"hport", &CView::hport},     {"hborder", &CView::hborder},
    {"vborder", &CView::vborder}, {"hspeed", &CView::hspeed},   {"vspeed", &CView::vspeed}};

void BuildView(CBuild& b, CJsonObject j, CView& view) {
  view.visible = j.Bool("visible", view.visible);
  // For example, {"xview", &CView::xview} reads j.Int("xview", view.xview) back into view.xview.
  for (const RViewField& f : kViewFields) view.*f.field = j.Int(f.key, view.*f.field);
  view.index = b.Reference(kObjects, j, "follow", view.index);
  j.Finish();
}

TJson UnpackView(const CUnpack& u, const CView& view) {
  const CView def;
  TJson j = TJson::object();
  PutIf(j, "visible", view.visible, def.visible);
  for (const RViewField& f : kViewFields) PutIf(j, f.key, view.*f.field, def.*f.field);
  if (view.index != def.index) j["follow"] = u.Reference(kObjects, view.index);
  return j;
}

}  // namespace

// The backgrounds and views lists replace their counts only when present. At most CRoom::kLayers
// entries are accepted.
void BuildRoom(CBuild& b, const fs::path& rel, CJsonObject& j, CRoom& room) {
  room.r_caption = j.Text("caption", room.r_caption);
  room.r_width = j.Int("width", room.r_width);
  room.r_height = j.Int("height", room.r_height);
  room.r_speed = j.Int("speed", room.r_speed);
  room.r_persistent = j.Bool("persistent", room.r_persistent);
  room.r_color = j.Int("color", room.r_color);
  room.r_showcolor = j.Bool("show_color", room.r_showcolor);
  room.r_code = BuildCodeRef(b, rel, j, "creation_code");
  if (j.Has("backgrounds")) {
    auto layers = j.Array("backgrounds");
    if (layers.size() > CRoom::kLayers) j.Fail("at most 8 background layers", "backgrounds");
    room.r_backcount = static_cast<int>(layers.size());
    // Entry i fills r_background[i]. Slots beyond the new count keep whatever they held.
    for (size_t i = 0; i < layers.size(); ++i) BuildLayer(b, j.AsObject(*layers[i].first, layers[i].second), room.r_background[i]);
  }
  room.r_enableviews = j.Bool("enable_views", room.r_enableviews);
  if (j.Has("views")) {
    auto views = j.Array("views");
    if (views.size() > CRoom::kLayers) j.Fail("at most 8 views", "views");
    room.r_viewcount = static_cast<int>(views.size());
    for (size_t i = 0; i < views.size(); ++i) BuildView(b, j.AsObject(*views[i].first, views[i].second), room.r_view[i]);
  }
  // These hold indices, not pointers, because push_back can reallocate the vectors while they are
  // still growing. Instances and tiles without an "id" get theirs later through the pointers
  // collected below.
  std::vector<size_t> auto_instances, auto_tiles;
  for (auto& [v, where] : j.Array("instances")) {
    CJsonObject in = j.AsObject(*v, where);
    RRoomInstance inst;
    inst.i_x = in.Int("x", 0);
    inst.i_y = in.Int("y", 0);
    if (!in.Has("object")) in.Fail("every instance needs an \"object\"");
    inst.i_objectindex = b.Reference(kObjects, in, "object", 0, true);
    if (in.Has("id")) inst.i_id = in.Int("id", 0);
    else auto_instances.push_back(room.r_instances.size());
    inst.i_initcode = BuildCodeRef(b, rel, in, "code");
    in.Finish();
    room.r_instances.push_back(std::move(inst));
  }
  for (auto& [v, where] : j.Array("tiles")) {
    CJsonObject t = j.AsObject(*v, where);
    RTile tile;
    tile.x = t.Int("x", 0);
    tile.y = t.Int("y", 0);
    tile.index = b.Reference(kBackgrounds, t, "background", tile.index);
    tile.xo = t.Int("xo", 0);
    tile.yo = t.Int("yo", 0);
    tile.w = t.Int("w", 0);
    tile.h = t.Int("h", 0);
    tile.depth = t.Int("depth", 0);
    if (t.Has("id")) tile.id = t.Int("id", 0);
    else auto_tiles.push_back(room.r_tile.size());
    t.Finish();
    room.r_tile.push_back(tile);
  }
  // The vectors are complete: their elements stay where they are from now on.
  for (size_t i : auto_instances) b.b_auto_instance_ids.push_back(&room.r_instances[i].i_id);
  for (size_t i : auto_tiles) b.b_auto_tile_ids.push_back(&room.r_tile[i].id);
}

// Width, height and speed are always written; the other room fields only when they differ from a
// default room.
TJson UnpackRoom(CUnpack& u, const std::string& rel, const std::string& stem, const CRoom& room) {
  const CRoom def;
  TJson j = TJson::object();
  PutTextIf(j, "caption", room.r_caption, def.r_caption);
  j["width"] = room.r_width;
  j["height"] = room.r_height;
  j["speed"] = room.r_speed;
  PutIf(j, "persistent", room.r_persistent, def.r_persistent);
  PutIf(j, "color", room.r_color, def.r_color);
  PutIf(j, "show_color", room.r_showcolor, def.r_showcolor);
  if (!room.r_code.empty()) j["creation_code"] = UnpackCodeRef(u, rel, stem + ".creation", room.r_code);
  int layers = std::clamp(room.r_backcount, 0, CRoom::kLayers);
  TJson backs = TJson::array();
  // The list is left out only when there are exactly kLayers layers and each unpacks to an empty
  // object. With any other count it is written, even as [], so the count survives a rebuild.
  bool all_default = layers == CRoom::kLayers;
  for (int i = 0; i < layers; ++i) {
    backs.push_back(UnpackLayer(u, room.r_background[i]));
    all_default = all_default && backs.back().empty();
  }
  if (!all_default) j["backgrounds"] = backs;
  PutIf(j, "enable_views", room.r_enableviews, def.r_enableviews);
  int nviews = std::clamp(room.r_viewcount, 0, CRoom::kLayers);
  TJson views = TJson::array();
  all_default = nviews == CRoom::kLayers;
  for (int i = 0; i < nviews; ++i) {
    views.push_back(UnpackView(u, room.r_view[i]));
    all_default = all_default && views.back().empty();
  }
  if (!all_default) j["views"] = views;
  TJson instances = TJson::array();
  for (const RRoomInstance& in : room.r_instances) {
    TJson e = TJson::object();
    e["x"] = in.i_x;
    e["y"] = in.i_y;
    e["object"] = u.Reference(kObjects, in.i_objectindex);
    e["id"] = in.i_id;
    if (!in.i_initcode.empty())
      e["code"] = UnpackCodeRef(u, rel, stem + ".instance_" + std::to_string(in.i_id), in.i_initcode);
    instances.push_back(e);
  }
  j["instances"] = instances;
  TJson tiles = TJson::array();
  for (const RTile& t : room.r_tile) {
    TJson e = TJson::object();
    e["x"] = StoredInt(t.x);
    e["y"] = StoredInt(t.y);
    e["background"] = u.Reference(kBackgrounds, t.index);
    PutIf(e, "xo", t.xo, 0);
    PutIf(e, "yo", t.yo, 0);
    e["w"] = t.w;
    e["h"] = t.h;
    PutIf(e, "depth", StoredInt(t.depth), 0);
    e["id"] = t.id;
    tiles.push_back(e);
  }
  // With no tiles the key is left out, and BuildRoom then adds no tiles.
  if (!tiles.empty()) j["tiles"] = tiles;
  return j;
}
