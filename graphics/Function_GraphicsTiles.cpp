// Script functions over the tiles of the current room.
#include "data/Data_Text.h"
#include "data/BM32_Color.h"
#include "graphics/Background_Main.h"
#include "graphics/Function_Graphics.h"
#include "graphics/Graphics_Util.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "world/Room_Main.h"

namespace {
// Tile routines ignore both instances and the argument count. They read only the arguments and the
// result.
#define FN [](CInstance*, CInstance*, int, RValue* a, RValue& r)

// The blend given to every tile that tile_add makes.
constexpr int WHITE = 16777215;

double Real(const RValue* a, int i) { return a[i].val; }
int Int(const RValue* a, int i) { return RoundInt(a[i].val); }
// Truth is decided by IsTrue, not by a threshold written here.
bool Flag(const RValue* a, int i) { return IsTrue(a[i].val); }
int Colour(const RValue* a, int i) { return static_cast<int>(static_cast<uint32_t>(ColorRound(a[i].val))); }

void Reg(const char* name, TRoutine f, int args) { FunctionRegister(U16(name), f, args); }

// This only checks existence. The caller rounds argument i again in order to store it.
bool BackgroundArg(const RValue* a, int i) {
  if (Backgrounds().Exists(Int(a, i))) return true;
  ErrorReport(u"Background does not exist.", false);
  return false;
}

// Where the tile named by the first argument lies in the current room's
// list, or -1 after reporting it. Outside a room no tile exists.
int32_t TileIndexArg(const RValue* a) {
  CLiveRoom* room = CurrentRoom();
  // Tiles are found by their id. With no current room the lookup is skipped and -1 stands.
  int32_t index = room ? room->FindTile(Int(a, 0)) : -1;
  // The error is reported outside a room as well.
  if (index < 0) ErrorReport(u"Tile does not exist.", false);
  return index;
}
RTile* TileArg(const RValue* a) {
  int32_t index = TileIndexArg(a);
  // The pointer goes into the room's tile list. Each caller uses it at once, before any tile is
  // added or deleted.
  return index < 0 ? nullptr : &CurrentRoom()->r_room.r_tile[index];
}

// The id of the tile at a list position found by a lookup, else -1.
double IdAt(CLiveRoom* room, int32_t index) { return index < 0 ? -1 : room->r_room.r_tile[index].id; }

// Runs an operation on the current room; nothing outside a room.
template <class F>
void InRoom(F operation) {
  // Nothing runs without a room, so routines that must return -1 set it before calling this.
  if (CLiveRoom* room = CurrentRoom()) operation(*room);
}

// On a missing tile the result is left unset after the report.
#define GETTER(name, expression)              \
  Reg(name, FN {                              \
    if (const RTile* t = TileArg(a)) r.SetReal(expression); \
  }, 1)

void RegisterGetters() {
  GETTER("tile_get_x", t->x);
  GETTER("tile_get_y", t->y);
  GETTER("tile_get_left", t->xo);
  GETTER("tile_get_top", t->yo);
  GETTER("tile_get_width", t->w);
  GETTER("tile_get_height", t->h);
  GETTER("tile_get_depth", t->depth);
  // The flag is returned as 1 or 0.
  GETTER("tile_get_visible", t->visible ? 1 : 0);
  GETTER("tile_get_xscale", t->xscale);
  GETTER("tile_get_yscale", t->yscale);
  GETTER("tile_get_blend", t->blend);
  GETTER("tile_get_alpha", t->alpha);
  // Unlike the GETTER routines, this one returns -1 for a missing tile.
  Reg("tile_get_background", FN {
    const RTile* t = TileArg(a);
    r.SetReal(t ? t->index : -1);
  }, 1);
}
#undef GETTER

void RegisterSetters() {
  Reg("tile_set_visible", FN {
    (void)r;
    if (RTile* t = TileArg(a)) t->visible = Flag(a, 1);
  }, 2);
  // The background is checked only once the tile is found, so a missing tile gets a single report.
  // Both must exist before the index changes.
  Reg("tile_set_background", FN {
    (void)r;
    RTile* t = TileArg(a);
    if (t && BackgroundArg(a, 1)) t->index = Int(a, 1);
  }, 2);
  // Region values are rounded to ints, whereas position, depth, scales and alpha are stored
  // unrounded.
  Reg("tile_set_region", FN {
    (void)r;
    if (RTile* t = TileArg(a)) {
      t->xo = Int(a, 1);
      t->yo = Int(a, 2);
      t->w = Int(a, 3);
      t->h = Int(a, 4);
    }
  }, 5);
  Reg("tile_set_position", FN {
    (void)r;
    if (RTile* t = TileArg(a)) {
      t->x = Real(a, 1);
      t->y = Real(a, 2);
    }
  }, 3);
  // Drawing puts the tile in its new place in the order when it sorts the tiles.
  Reg("tile_set_depth", FN {
    (void)r;
    if (RTile* t = TileArg(a)) t->depth = Real(a, 1);
  }, 2);
  Reg("tile_set_scale", FN {
    (void)r;
    if (RTile* t = TileArg(a)) {
      t->xscale = Real(a, 1);
      t->yscale = Real(a, 2);
    }
  }, 3);
  Reg("tile_set_blend", FN {
    (void)r;
    if (RTile* t = TileArg(a)) t->blend = Colour(a, 1);
  }, 2);
  Reg("tile_set_alpha", FN {
    (void)r;
    if (RTile* t = TileArg(a)) t->alpha = Real(a, 1);
  }, 2);
}

void RegisterSingleTiles() {
  // The result is set to -1 first, so a missing background or no room returns -1. Argument 0 is
  // the background, 1 to 4 the region, 5 and 6 the position and 7 the depth.
  Reg("tile_add", FN {
    r.SetReal(-1);
    if (!BackgroundArg(a, 0)) return;
    InRoom([&](CLiveRoom& room) {
      RTile t;
      t.index = Int(a, 0);
      t.xo = Int(a, 1);
      t.yo = Int(a, 2);
      t.w = Int(a, 3);
      t.h = Int(a, 4);
      t.x = Real(a, 5);
      t.y = Real(a, 6);
      t.depth = Real(a, 7);
      // Every new tile starts at scale 1, white, opaque and visible.
      t.xscale = t.yscale = 1;
      t.blend = WHITE;
      t.alpha = 1;
      t.visible = true;
      // AddTile gives a list position, which is turned into the tile's id. A negative position
      // returns -1.
      r.SetReal(IdAt(&room, room.AddTile(t)));
    });
  }, 8);
  // Outside a room the result is left unset rather than 0.
  Reg("tile_exists", FN {
    InRoom([&](CLiveRoom& room) { r.SetReal(room.FindTile(Int(a, 0)) >= 0 ? 1 : 0); });
  }, 1);
  Reg("tile_delete", FN {
    (void)r;
    int32_t index = TileIndexArg(a);
    if (index >= 0) CurrentRoom()->DeleteTile(index);
  }, 1);
  // Positions are rounded here, unlike the layer lookups below.
  Reg("tile_find", FN {
    r.SetReal(-1);
    InRoom([&](CLiveRoom& room) { r.SetReal(IdAt(&room, room.FindTileAt(Int(a, 0), Int(a, 1), Flag(a, 2)))); });
  }, 3);
  // Coordinates are rounded, as in tile_find.
  Reg("tile_delete_at", FN {
    (void)r;
    InRoom([&](CLiveRoom& room) { room.DeleteTilesAt(Int(a, 0), Int(a, 1), Flag(a, 2)); });
  }, 3);
}

// The layer routines pass depths and positions unrounded.
void RegisterLayers() {
  Reg("tile_layer_hide", FN {
    (void)r;
    InRoom([&](CLiveRoom& room) { room.HideTilesDepth(Real(a, 0)); });
  }, 1);
  Reg("tile_layer_show", FN {
    (void)r;
    InRoom([&](CLiveRoom& room) { room.ShowTilesDepth(Real(a, 0)); });
  }, 1);
  Reg("tile_layer_delete", FN {
    (void)r;
    InRoom([&](CLiveRoom& room) { room.DeleteTilesDepth(Real(a, 0)); });
  }, 1);
  Reg("tile_layer_shift", FN {
    (void)r;
    InRoom([&](CLiveRoom& room) { room.ShiftTilesDepth(Real(a, 0), Real(a, 1), Real(a, 2)); });
  }, 3);
  // -1 stands when there is no room. IdAt also gives -1 when the depth lookup returns a negative
  // position.
  Reg("tile_layer_find", FN {
    r.SetReal(-1);
    InRoom([&](CLiveRoom& room) { r.SetReal(IdAt(&room, room.FindTileAtDepth(Real(a, 0), Real(a, 1), Real(a, 2)))); });
  }, 3);
  Reg("tile_layer_delete_at", FN {
    (void)r;
    InRoom([&](CLiveRoom& room) { room.DeleteTilesAtDepth(Real(a, 0), Real(a, 1), Real(a, 2)); });
  }, 3);
  Reg("tile_layer_depth", FN {
    (void)r;
    InRoom([&](CLiveRoom& room) { room.ChangeTilesDepth(Real(a, 0), Real(a, 1)); });
  }, 2);
}
}  // namespace

void RegisterTileFunctions() {
  RegisterGetters();
  RegisterSetters();
  RegisterSingleTiles();
  RegisterLayers();
}
