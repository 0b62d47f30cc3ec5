// Reading a project folder: game.json with its order lists, then every resource file.
#include <algorithm>
#include <type_traits>

#include "tools/pack/Pack_Game.h"
#include "tools/pack/Pack_Kinds.h"

namespace {

// A missing "format" is taken as this version, and any other value fails.
constexpr int kFormatVersion = 1;
constexpr char kGameFile[] = "game.json";
constexpr char kSettingsFile[] = "settings.json";

// One order list: per slot null, a name that is also the file stem, or
// {"name": any name, "file": stem}.
std::vector<std::optional<RSlot>> ReadOrder(CJsonObject& game, const char* key) {
  std::vector<std::optional<RSlot>> order;
  std::set<std::string> stems;
  for (auto& [v, where] : game.Array(key)) {
    if (v->is_null()) {
      order.emplace_back();
      continue;
    }
    RSlot slot;
    if (v->is_string()) {
      slot.stem = v->get<std::string>();
      slot.name = game.AsText(*v, where);
      if (!IsSafeFileName(slot.stem))
        PackFail(game.File(), where + ": \"" + slot.stem +
                                  "\" is no safe file name; write {\"name\": \"...\", \"file\": \"safe_name\"}");
    } else {
      CJsonObject e = game.AsObject(*v, where);
      slot.name = e.Text("name", u"");
      std::optional<std::string> file = e.String("file");
      if (!file || !IsSafeFileName(*file))
        e.Fail("needs \"file\": a file name of [A-Za-z0-9_.-] not starting with a dot", "file");
      slot.stem = *file;
      e.Finish();
    }
    if (!stems.insert(slot.stem).second) PackFail(game.File(), where + ": \"" + slot.stem + "\" is listed twice");
    order.push_back(std::move(slot));
  }
  return order;
}

template <class T, class F>
void BuildTable(CBuild& b, int kind, CResourceTable<T>& table, F build) {
  table.Clear();
  for (const std::optional<RSlot>& slot : b.b_order[kind]) {
    if (!slot) {
      table.AddEmpty();
      continue;
    }
    std::filesystem::path rel = std::filesystem::path(KindFolder(kind)) / (slot->stem + ".json");
    TJson doc = ReadJsonFile(b.b_root / rel);
    CJsonObject j(doc, b.Display(rel), "");
    // Triggers keep their name in their record; their table has no names.
    if constexpr (std::is_same_v<T, CTrigger>) {
      CTrigger& trig = table.Add(u"");
      build(b, rel, j, trig);
      trig.i_name = slot->name;
    } else {
      build(b, rel, j, table.Add(slot->name));
    }
    j.Finish();
  }
}

// Scripts have no JSON file, only their .qls text, read through b.Code.
void BuildScripts(CBuild& b) {
  b.b_game.g_scripts.Clear();
  for (const std::optional<RSlot>& slot : b.b_order[kScripts]) {
    if (!slot) b.b_game.g_scripts.AddEmpty();
    else
      b.b_game.g_scripts.Add(slot->name).s_text =
          b.Code(std::filesystem::path(KindFolder(kScripts)) / (slot->stem + ".qls"));
  }
}

void ReadHeader(CBuild& b, CJsonObject& j) {
  CGameData& g = b.b_game;
  int format = j.Int("format", kFormatVersion);
  if (format != kFormatVersion) j.Fail("this builder reads project format " + std::to_string(kFormatVersion), "format");
  g.g_gameid = j.Int("game_id", g.g_gameid);
  if (std::optional<std::string> guid = j.String("guid")) {
    auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
    // The GUID is read in pairs of digits, high digit first: "0aff..." gives byte 0 = 0x0a and
    // byte 1 = 0xff. Both letter cases are accepted.
    bool ok = guid->size() == 32 && std::all_of(guid->begin(), guid->end(), [&](char c) { return hex(c) >= 0; });
    if (!ok) j.Fail("expected 32 hexadecimal digits", "guid");
    for (size_t i = 0; i < 16; ++i) g.g_guid[i] = static_cast<uint8_t>(hex((*guid)[2 * i]) << 4 | hex((*guid)[2 * i + 1]));
  }
  g.g_debugmode = j.Bool("debug_mode", g.g_debugmode);
  CJsonObject helper = j.Object("helper_library");
  g.g_helpername = helper.Text("name", g.g_helpername);
  // The helper library's file is resolved relative to game.json and kept as raw bytes.
  if (std::optional<std::string> file = helper.String("file"))
    g.g_helper = CStream(ReadFileBytes(b.b_root / b.FileIn(kGameFile, *file, helper, helper.Where("file"))));
  helper.Finish();
  // Values the block keeps without giving them a meaning.
  CJsonObject h = j.Object("header");
  g.g_unused1 = h.Int("unused1", g.g_unused1);
  g.g_unused2 = h.Int("unused2", g.g_unused2);
  g.g_reserved1 = h.Int("reserved1", g.g_reserved1);
  g.g_reserved2 = h.Int("reserved2", g.g_reserved2);
  g.g_reserved3 = h.Int("reserved3", g.g_reserved3);
  // The "unused" list replaces the current one only when the key is present.
  if (h.Has("unused")) {
    g.g_unused.clear();
    for (auto& [v, where] : h.Array("unused")) g.g_unused.push_back(h.AsInt(*v, where));
  }
  h.Finish();
}

// Each list is cleared and refilled in array order. Each extension is read from
// extensions/<name>.json, and the name must be a safe file name.
void ReadContentLists(CBuild& b, CJsonObject& j) {
  CGameData& g = b.b_game;
  g.g_constants.clear();
  for (auto& [v, where] : j.Array("constants")) {
    CJsonObject c = j.AsObject(*v, where);
    g.g_constants.push_back({c.Text("name", u""), c.Text("value", u"")});
    c.Finish();
  }
  g.g_libinit.clear();
  for (auto& [v, where] : j.Array("library_init")) {
    if (!v->is_string()) PackFail(j.File(), where + ": expected a code file name");
    g.g_libinit.push_back(b.Code(b.FileIn(kGameFile, v->get<std::string>(), j, where)));
  }
  g.g_extensions.clear();
  for (auto& [v, where] : j.Array("extensions")) {
    if (!v->is_string() || !IsSafeFileName(v->get<std::string>()))
      PackFail(j.File(), where + ": expected the file name of an extension package");
    std::filesystem::path rel = std::filesystem::path("extensions") / (v->get<std::string>() + ".json");
    TJson doc = ReadJsonFile(b.b_root / rel);
    CJsonObject e(doc, b.Display(rel), "");
    BuildExtension(b, rel, e, g.g_extensions.emplace_back());
    e.Finish();
  }
  g.g_datafiles.clear();
  for (auto& [v, where] : j.Array("included_files")) {
    CJsonObject f = j.AsObject(*v, where);
    BuildDataFile(b, kGameFile, f, g.g_datafiles.emplace_back());
  }
  if (j.Has("information")) {
    CJsonObject info = j.Object("information");
    BuildGameInfo(b, kGameFile, info, g.g_gameinfo);
  }
}

// Instances and tiles without ids get the next free ones, in room and list order.
void NumberAndCount(CBuild& b, CJsonObject& j) {
  CGameData& g = b.b_game;
  int max_instance = 100000, max_tile = 10000000;
  for (const auto& room : g.g_rooms.s_items) {
    if (!room) continue;
    for (const RRoomInstance& in : room->r_instances) max_instance = std::max(max_instance, in.i_id);
    for (const RTile& t : room->r_tile) max_tile = std::max(max_tile, t.id);
  }
  for (int* id : b.b_auto_instance_ids) *id = ++max_instance;
  for (int* id : b.b_auto_tile_ids) *id = ++max_tile;
  g.g_lastinstanceid = j.Int("last_instance_id", max_instance);
  g.g_lasttileid = j.Int("last_tile_id", max_tile);
}

// An explicit "room_order" is resolved by reference; without it, every existing room goes in by
// index. An empty result fails.
void ReadRoomOrder(CBuild& b, CJsonObject& j) {
  CGameData& g = b.b_game;
  g.g_roomorder.clear();
  if (j.Has("room_order")) {
    for (auto& [v, where] : j.Array("room_order")) g.g_roomorder.push_back(b.Reference(kRooms, *v, j, where, true));
  } else {
    for (int i = 0; i < g.g_rooms.Count(); ++i)
      if (g.g_rooms.Exists(i)) g.g_roomorder.push_back(i);
  }
  if (g.g_roomorder.empty()) j.Fail("a game needs at least one room in its room order", "room_order");
}

}  // namespace

// The game is reset first. Order lists are read before any table, because each table build walks
// b_order. Backgrounds are built before rooms so the stretch below can use their sizes, and ids
// are numbered only after the rooms exist. settings.json is optional.
void BuildProject(const std::filesystem::path& dir, CGameData& game, std::vector<RCodeFile>* code) {
  game = CGameData();
  CBuild b(dir, game);
  b.b_code = code;
  TJson doc = ReadJsonFile(dir / kGameFile);
  CJsonObject j(doc, b.Display(kGameFile), "");
  for (int kind = 0; kind < kKindCount; ++kind) b.b_order[kind] = ReadOrder(j, KindFolder(kind));
  ReadHeader(b, j);
  if (std::filesystem::exists(dir / kSettingsFile)) {
    TJson sdoc = ReadJsonFile(dir / kSettingsFile);
    CJsonObject s(sdoc, b.Display(kSettingsFile), "");
    BuildSettings(b, kSettingsFile, s, game.g_settings);
    s.Finish();
  }
  BuildTable(b, kTriggers, game.g_triggers, BuildTrigger);
  BuildTable(b, kSounds, game.g_sounds, BuildSound);
  BuildTable(b, kSprites, game.g_sprites, BuildSprite);
  BuildTable(b, kBackgrounds, game.g_backgrounds, BuildBackground);
  BuildTable(b, kPaths, game.g_paths, BuildPath);
  BuildScripts(b);
  BuildTable(b, kFonts, game.g_fonts, BuildFont);
  BuildTable(b, kTimeLines, game.g_timelines, BuildTimeLine);
  BuildTable(b, kObjects, game.g_objects, BuildObject);
  BuildTable(b, kRooms, game.g_rooms, BuildRoom);
  // What reading a block does too: stretched layers fit the room.
  for (auto& room : game.g_rooms.s_items) {
    if (!room) continue;
    for (int layer = 0; layer < CRoom::kLayers; ++layer)
      if (const CBackground* back = game.g_backgrounds.Get(room->r_background[layer].index))
        room->ApplyStretch(layer, back->GetWidth(), back->GetHeight());
  }
  ReadContentLists(b, j);
  NumberAndCount(b, j);
  ReadRoomOrder(b, j);
  j.Finish();
}
