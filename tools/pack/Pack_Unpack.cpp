// Writing a game as a project folder: file stems for every resource, the resource
// files, then game.json with the order lists that fix every index.
#include <algorithm>

#include "data/Data_Text.h"
#include "tools/pack/Pack_Game.h"
#include "tools/pack/Pack_Kinds.h"

namespace {

constexpr char kGameFile[] = "game.json";
constexpr char kSettingsFile[] = "settings.json";

// Indexed by kind, in the same order as kKindCount. These prefixes give fallback stems such as
// "sprite_3".
const char* const kStemPrefix[kKindCount] = {"sound", "sprite", "background", "path", "script",
                                             "font", "timeline", "object", "room", "trigger"};

template <class T>
std::vector<std::u16string> TableNames(const CResourceTable<T>& table) {
  // Missing slots, and slots past the end of s_names, get empty text. The vector always has
  // Count() entries, so indices line up with the table.
  std::vector<std::u16string> names(table.Count());
  for (int i = 0; i < table.Count(); ++i)
    if (table.Exists(i)) names[i] = i < static_cast<int>(table.s_names.size()) ? table.s_names[i] : u"";
  return names;
}

template <class T>
std::vector<bool> Existing(const CResourceTable<T>& table) {
  std::vector<bool> exists(table.Count());
  for (int i = 0; i < table.Count(); ++i) exists[i] = table.Exists(i);
  return exists;
}

// Trigger names come from each trigger's own i_name rather than from s_names.
std::vector<std::u16string> TriggerNames(const CResourceTable<CTrigger>& table) {
  std::vector<std::u16string> names(table.Count());
  for (int i = 0; i < table.Count(); ++i)
    if (const CTrigger* t = table.Get(i)) names[i] = t->i_name;
  return names;
}

// A stem for a resource whose files are <folder>/<stem>.json (or .qls) and, for its
// own files, names beginning with <stem>.
std::string ChooseStem(CUnpack& u, const std::string& folder, std::u16string_view name, const std::string& fallback,
                       const char* ext) {
  std::string utf8 = StoredToUtf8(name);
  std::string base = IsSafeFileName(utf8) ? utf8 : SafeStem(name, fallback);
  std::string stem = base;
  auto taken = [&](const std::string& s) { return u.Taken(folder + "/" + s + ext) || u.Taken(folder + "/" + s); };
  for (int n = 2; taken(stem); ++n) stem = base + "_" + std::to_string(n);
  u.Reserve(folder + "/" + stem + ext);
  u.Reserve(folder + "/" + stem);
  return stem;
}

// All stems are chosen before anything is written, so every file and reference can use them.
// Missing slots keep an empty stem.
void ChooseStems(CUnpack& u) {
  const CGameData& g = u.u_game;
  u.u_names = {TableNames(g.g_sounds),  TableNames(g.g_sprites),   TableNames(g.g_backgrounds),
               TableNames(g.g_paths),   TableNames(g.g_scripts),   TableNames(g.g_fonts),
               TableNames(g.g_timelines), TableNames(g.g_objects), TableNames(g.g_rooms),
               TriggerNames(g.g_triggers)};
  const std::vector<bool> exists[kKindCount] = {
      Existing(g.g_sounds),    Existing(g.g_sprites), Existing(g.g_backgrounds), Existing(g.g_paths),
      Existing(g.g_scripts),   Existing(g.g_fonts),   Existing(g.g_timelines),   Existing(g.g_objects),
      Existing(g.g_rooms),     Existing(g.g_triggers)};
  for (int kind = 0; kind < kKindCount; ++kind) {
    u.u_stems[kind].assign(exists[kind].size(), "");
    const char* ext = kind == kScripts ? ".qls" : ".json";
    for (size_t i = 0; i < exists[kind].size(); ++i)
      if (exists[kind][i])
        u.u_stems[kind][i] = ChooseStem(u, KindFolder(kind), u.u_names[kind][i],
                                        std::string(kStemPrefix[kind]) + "_" + std::to_string(i), ext);
  }
}

// An empty slot becomes null, so later entries keep their indices. A stem equal to the name is
// stored as a plain string; otherwise, after SafeStem or a "_2" suffix, it is stored as {name,
// file}.
TJson OrderList(const CUnpack& u, int kind) {
  TJson list = TJson::array();
  for (size_t i = 0; i < u.u_stems[kind].size(); ++i) {
    const std::string& stem = u.u_stems[kind][i];
    std::string name = StoredToUtf8(u.u_names[kind][i]);
    if (stem.empty()) list.push_back(nullptr);
    else if (stem == name) list.push_back(stem);
    else list.push_back({{"name", name}, {"file", stem}});
  }
  return list;
}

template <class T, class F>
void UnpackTable(CUnpack& u, int kind, const CResourceTable<T>& table, F unpack) {
  for (int i = 0; i < table.Count(); ++i) {
    const T* item = table.Get(i);
    if (!item) continue;
    const std::string& stem = u.u_stems[kind][i];
    std::string rel = std::string(KindFolder(kind)) + "/" + stem + ".json";
    u.WriteJson(rel, unpack(u, rel, stem, *item));
  }
}

std::string GuidText(const std::array<uint8_t, 16>& guid) {
  // Each byte becomes two lowercase hex digits, high nibble first, so 0xA5 gives "a5" and the 16
  // bytes give 32 characters.
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : guid) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

TJson HeaderJson(CUnpack& u) {
  const CGameData& g = u.u_game;
  const CGameData def;
  TJson j = TJson::object();
  j["format"] = 1;
  j["game_id"] = g.g_gameid;
  j["guid"] = GuidText(g.g_guid);
  PutIf(j, "debug_mode", g.g_debugmode, def.g_debugmode);
  TJson helper = TJson::object();
  PutTextIf(helper, "name", g.g_helpername, def.g_helpername);
  if (g.g_helper.Size() > 0) {
    // The helper library is stored under "helper", and its path is written as NewFile returns it.
    std::string file = u.NewFile("helper", SafeStem(g.g_helpername, "helper"), "");
    u.WriteBytes(file, g.g_helper.s_data);
    helper["file"] = file;
  }
  if (!helper.empty()) j["helper_library"] = helper;
  TJson h = TJson::object();
  PutIf(h, "unused1", g.g_unused1, def.g_unused1);
  PutIf(h, "unused2", g.g_unused2, def.g_unused2);
  PutIf(h, "reserved1", g.g_reserved1, def.g_reserved1);
  PutIf(h, "reserved2", g.g_reserved2, def.g_reserved2);
  PutIf(h, "reserved3", g.g_reserved3, def.g_reserved3);
  PutIf(h, "unused", g.g_unused, def.g_unused);
  if (!h.empty()) j["header"] = h;
  return j;
}

// Each list is written only when non-empty. Every library_init entry becomes its own code file,
// referenced relative to game.json.
void ContentJson(CUnpack& u, TJson& j) {
  const CGameData& g = u.u_game;
  if (!g.g_constants.empty()) {
    TJson cs = TJson::array();
    for (const RConstant& c : g.g_constants) cs.push_back({{"name", StoredToUtf8(c.name)}, {"value", StoredToUtf8(c.value)}});
    j["constants"] = cs;
  }
  if (!g.g_libinit.empty()) {
    TJson code = TJson::array();
    for (const std::u16string& c : g.g_libinit) code.push_back(UnpackCodeRef(u, kGameFile, "library_init", c));
    j["library_init"] = code;
  }
  if (!g.g_extensions.empty()) {
    TJson list = TJson::array();
    for (size_t i = 0; i < g.g_extensions.size(); ++i) {
      // Extension stems are chosen in the "extensions" folder, so duplicate names get suffixes.
      // Reserving the bare stem keeps each extension's data folder apart from the others.
      std::string stem = ChooseStem(u, "extensions", g.g_extensions[i].s_name, "extension_" + std::to_string(i), ".json");
      std::string rel = "extensions/" + stem + ".json";
      u.WriteJson(rel, UnpackExtension(u, rel, stem, g.g_extensions[i]));
      list.push_back(stem);
    }
    j["extensions"] = list;
  }
  if (!g.g_datafiles.empty()) {
    TJson list = TJson::array();
    for (const CDataFile& df : g.g_datafiles) list.push_back(UnpackDataFile(u, kGameFile, df));
    j["included_files"] = list;
  }
  TJson info = UnpackGameInfo(u, kGameFile, g.g_gameinfo);
  if (!info.empty()) j["information"] = info;
}

void RoomsJson(CUnpack& u, TJson& j) {
  const CGameData& g = u.u_game;
  TJson order = TJson::array();
  for (int32_t r : g.g_roomorder) order.push_back(u.Reference(kRooms, r));
  j["room_order"] = order;
  // The defaults for the last ids are the larger of 100000 (or 10000000 for tiles) and the highest
  // id in use. For example, instance ids up to 100250 with a last id of 100250 leave the key out.
  int max_instance = 100000, max_tile = 10000000;
  for (const auto& room : g.g_rooms.s_items) {
    if (!room) continue;
    for (const RRoomInstance& in : room->r_instances) max_instance = std::max(max_instance, in.i_id);
    for (const RTile& t : room->r_tile) max_tile = std::max(max_tile, t.id);
  }
  PutIf(j, "last_instance_id", g.g_lastinstanceid, max_instance);
  PutIf(j, "last_tile_id", g.g_lasttileid, max_tile);
}

}  // namespace

void UnpackProject(const CGameData& game, const std::filesystem::path& dir) {
  std::error_code ec;
  // Writing only into a missing or empty folder means no earlier file can clash with the names
  // reserved here.
  if (std::filesystem::exists(dir, ec) && !std::filesystem::is_empty(dir, ec))
    PackFail(dir.string(), "the folder exists and is not empty; unpack writes into a new folder");
  // Errors are caught in ec, and the is_directory check that follows decides success.
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir)) PackFail(dir.string(), "cannot create the folder");
  CUnpack u(dir, game);
  // These two names are reserved before any stem is chosen, so no resource file can take them.
  u.Reserve(kGameFile);
  u.Reserve(kSettingsFile);
  ChooseStems(u);

  TJson j = HeaderJson(u);
  // Order lists are keyed by the kind's folder name, and only kinds with slots get one.
  for (int kind = 0; kind < kKindCount; ++kind)
    if (!u.u_stems[kind].empty()) j[KindFolder(kind)] = OrderList(u, kind);
  UnpackTable(u, kTriggers, game.g_triggers, UnpackTrigger);
  UnpackTable(u, kSounds, game.g_sounds, UnpackSound);
  UnpackTable(u, kSprites, game.g_sprites, UnpackSprite);
  UnpackTable(u, kBackgrounds, game.g_backgrounds, UnpackBackground);
  UnpackTable(u, kPaths, game.g_paths, UnpackPath);
  // Scripts are written as plain code text under their stems, not as JSON.
  for (int i = 0; i < game.g_scripts.Count(); ++i)
    if (const CScript* s = game.g_scripts.Get(i))
      u.WriteCode(std::string(KindFolder(kScripts)) + "/" + u.u_stems[kScripts][i] + ".qls", s->s_text);
  UnpackTable(u, kFonts, game.g_fonts, UnpackFont);
  UnpackTable(u, kTimeLines, game.g_timelines, UnpackTimeLine);
  UnpackTable(u, kObjects, game.g_objects, UnpackObject);
  UnpackTable(u, kRooms, game.g_rooms, UnpackRoom);
  ContentJson(u, j);
  RoomsJson(u, j);
  u.WriteJson(kSettingsFile, UnpackSettings(u, kSettingsFile, game.g_settings));
  // game.json is written last, after every file it references has been written.
  u.WriteJson(kGameFile, j);
}
