/*
 * Reads and writes a whole game data block: a header, the settings and the helper library, then a
 * content sub-stream whose sections follow one fixed order, each opening with its own version.
 * ReadBlock hands the content to ReadContent, and every reader stops at the first section whose
 * version or records are wrong, reporting an ELoadStatus; the writers emit the same fields in the
 * same order with no checks. The optional hooks let the caller show progress, react to the
 * settings and accept or refuse the helper library during the read. After loading, room
 * backgrounds are stretched and the room order is checked against the loaded tables.
 */
#include "runner/Run_GameData.h"

namespace {

// Each section kind checks its own version: the tables, constants and included files share one,
// while extensions, library init code and the room order each have theirs.
constexpr int32_t kSectionVersion = 800;
constexpr int32_t kExtensionsVersion = 700;
constexpr int32_t kLibInitVersion = 500;
constexpr int32_t kRoomOrderVersion = 700;
// An entry is at least its count and a minimal zlib stream.
constexpr size_t kMinEntry = 12;

void Progress(const RLoadHooks& hooks, int percent, std::u16string_view text) {
  if (hooks.progress) hooks.progress(percent, text);
}

// A table section: version, count, then per slot a compressed stream holding an exists
// flag and, when set, the name (if `named`) and the record.
template <class T>
bool ReadTable(CStream& str, CResourceTable<T>& table, bool named) {
  table.Clear();
  if (str.ReadInteger() != kSectionVersion) return false;
  // The argument is the smallest size in bytes of one entry, as the constant above describes.
  int count = str.ReadCount(kMinEntry);
  for (int i = 0; i < count; ++i) {
    // Each slot is its own compressed sub-stream, so how much a record reads does not change where
    // the next slot starts.
    CStream entry = str.ReadStreamC();
    if (!entry.ReadBoolean()) {
      // An empty slot is kept so that later records keep their indices, which rooms and the room
      // order use to refer to resources.
      table.AddEmpty();
      continue;
    }
    std::u16string name = named ? entry.ReadString() : std::u16string();
    // A record that fails stops the table at once, leaving the slots read so far in it.
    if (!table.Add(std::move(name)).LoadFromStream(entry)) return false;
  }
  return true;
}

template <class T>
void WriteTable(CStream& str, const CResourceTable<T>& table, bool named) {
  str.WriteInteger(kSectionVersion);
  str.WriteInteger(table.Count());
  for (int i = 0; i < table.Count(); ++i) {
    CStream entry;
    const T* item = table.Get(i);
    entry.WriteBoolean(item != nullptr);
    if (item) {
      // A slot with no stored name is written with an empty one, so reading back still finds a
      // name field.
      if (named) entry.WriteString(i < static_cast<int>(table.s_names.size()) ? table.s_names[i] : u"");
      item->SaveToStream(entry);
    }
    str.WriteStreamC(entry);
  }
}

bool ReadExtensions(CStream& str, std::vector<CExtensionPackage>& packages) {
  packages.clear();
  if (str.ReadInteger() != kExtensionsVersion) return false;
  // Packages are read straight from this stream rather than each from its own compressed entry,
  // unlike the tables and included files.
  packages.resize(str.ReadCount(kMinEntry));
  for (CExtensionPackage& p : packages)
    if (!p.LoadFromStream(str)) return false;
  return true;
}

void WriteExtensions(CStream& str, const std::vector<CExtensionPackage>& packages) {
  str.WriteInteger(kExtensionsVersion);
  str.WriteInteger(static_cast<int32_t>(packages.size()));
  for (const CExtensionPackage& p : packages) p.SaveToStream(str);
}

bool ReadConstants(CStream& str, std::vector<RConstant>& constants) {
  constants.clear();
  if (str.ReadInteger() != kSectionVersion) return false;
  constants.resize(str.ReadCount(8));
  for (RConstant& c : constants) {
    c.name = str.ReadString();
    c.value = str.ReadString();
  }
  return true;
}

void WriteConstants(CStream& str, const std::vector<RConstant>& constants) {
  str.WriteInteger(kSectionVersion);
  str.WriteInteger(static_cast<int32_t>(constants.size()));
  for (const RConstant& c : constants) {
    str.WriteString(c.name);
    str.WriteString(c.value);
  }
}

bool ReadDataFiles(CStream& str, std::vector<CDataFile>& files) {
  files.clear();
  if (str.ReadInteger() != kSectionVersion) return false;
  files.resize(str.ReadCount(kMinEntry));
  for (CDataFile& f : files) {
    CStream entry = str.ReadStreamC();
    if (!f.LoadFromStream(entry)) return false;
  }
  return true;
}

void WriteDataFiles(CStream& str, const std::vector<CDataFile>& files) {
  str.WriteInteger(kSectionVersion);
  str.WriteInteger(static_cast<int32_t>(files.size()));
  for (const CDataFile& f : files) {
    CStream entry;
    f.SaveToStream(entry);
    str.WriteStreamC(entry);
  }
}

bool ReadLibInit(CStream& str, std::vector<std::u16string>& code) {
  code.clear();
  if (str.ReadInteger() != kLibInitVersion) return false;
  code.resize(str.ReadCount(4));
  for (std::u16string& c : code) c = str.ReadString();
  return true;
}

void WriteLibInit(CStream& str, const std::vector<std::u16string>& code) {
  str.WriteInteger(kLibInitVersion);
  str.WriteInteger(static_cast<int32_t>(code.size()));
  for (const std::u16string& c : code) str.WriteString(c);
}

bool ReadRoomOrder(CStream& str, std::vector<int32_t>& order) {
  order.clear();
  if (str.ReadInteger() != kRoomOrderVersion) return false;
  int count = str.ReadCount(4);
  // Unlike the other sections, an empty room order is refused: a game must name at least one room.
  if (count <= 0) return false;
  order.resize(count);
  for (int32_t& r : order) r = str.ReadInteger();
  return true;
}

void WriteRoomOrder(CStream& str, const std::vector<int32_t>& order) {
  str.WriteInteger(kRoomOrderVersion);
  str.WriteInteger(static_cast<int32_t>(order.size()));
  for (int32_t r : order) str.WriteInteger(r);
}

}  // namespace

ELoadStatus CGameData::ReadBlock(CStream& block, const RLoadHooks& hooks) {
  // The two leading integers are kept as read, so the version is the third integer of the block.
  g_unused1 = block.ReadInteger();
  g_unused2 = block.ReadInteger();
  if (block.ReadInteger() != kHeaderVersion) return ELoadStatus::WrongVersion;
  g_reserved1 = block.ReadInteger();
  g_debugmode = block.ReadBoolean();
  g_reserved2 = block.ReadInteger();
  if (!g_settings.LoadFromStream(block)) return ELoadStatus::ResourceError;
  Progress(hooks, 1, u"Reading data");
  // Settings are handed over before the helper library and the content, so a loading display can
  // be set up from them before the long part starts.
  if (hooks.settings_read) hooks.settings_read(g_settings);
  g_helpername = block.ReadString();
  g_helper = block.ReadStreamC();
  // With no hook the helper library is accepted unchecked; a hook returning false stops the load
  // before any content is read.
  if (hooks.helper_library && !hooks.helper_library(g_helpername, g_helper))
    return ELoadStatus::HelperLibraryError;
  // The content is a plain sub-stream while the helper is compressed; WriteBlock writes them the
  // same way.
  CStream content = block.ReadStream();
  return ReadContent(content, hooks);
}

void CGameData::WriteBlock(CStream& block) const {
  block.WriteInteger(g_unused1);
  block.WriteInteger(g_unused2);
  block.WriteInteger(kHeaderVersion);
  block.WriteInteger(g_reserved1);
  block.WriteBoolean(g_debugmode);
  block.WriteInteger(g_reserved2);
  g_settings.SaveToStream(block);
  block.WriteString(g_helpername);
  block.WriteStreamC(g_helper);
  CStream content;
  WriteContent(content);
  block.WriteStream(content);
}

ELoadStatus CGameData::ReadContent(CStream& str, const RLoadHooks& hooks) {
  constexpr ELoadStatus kFail = ELoadStatus::ResourceError;
  g_unused.resize(str.ReadCount(4));
  for (int32_t& v : g_unused) v = str.ReadInteger();
  g_reserved3 = str.ReadInteger();
  g_gameid = str.ReadInteger();
  // The GUID is a fixed count of raw bytes, the size of the array, with no length before it.
  str.ReadBytes(g_guid.data(), g_guid.size());

  Progress(hooks, 0, u"Loading extension packages");
  // A package that cannot be read, for whatever reason, is the packages' own failure.
  try {
    if (!ReadExtensions(str, g_extensions)) return ELoadStatus::ExtensionError;
  } catch (const EStreamRead&) {
    return ELoadStatus::ExtensionError;
  } catch (const EStreamDecompress&) {
    return ELoadStatus::ExtensionError;
  }
  // The percentages grow section by section from 0 here to 49 at the room order; InitialiseGame
  // continues from 50.
  Progress(hooks, 5, u"Loading triggers");
  if (!ReadTable(str, g_triggers, false)) return kFail;
  Progress(hooks, 6, u"Loading constants");
  if (!ReadConstants(str, g_constants)) return kFail;
  Progress(hooks, 7, u"Loading sounds");
  if (!ReadTable(str, g_sounds, true)) return kFail;
  Progress(hooks, 10, u"Loading sprites");
  if (!ReadTable(str, g_sprites, true)) return kFail;
  Progress(hooks, 23, u"Loading backgrounds");
  if (!ReadTable(str, g_backgrounds, true)) return kFail;
  Progress(hooks, 30, u"Loading paths");
  if (!ReadTable(str, g_paths, true)) return kFail;
  Progress(hooks, 32, u"Loading scripts");
  if (!ReadTable(str, g_scripts, true)) return kFail;
  Progress(hooks, 34, u"Loading fonts");
  if (!ReadTable(str, g_fonts, true)) return kFail;
  Progress(hooks, 36, u"Loading time lines");
  if (!ReadTable(str, g_timelines, true)) return kFail;
  Progress(hooks, 38, u"Loading objects");
  if (!ReadTable(str, g_objects, true)) return kFail;
  Progress(hooks, 40, u"Loading rooms");
  if (!ReadTable(str, g_rooms, true)) return kFail;
  // The last instance and tile ids follow the rooms; InitialiseGame hands them to the world.
  g_lastinstanceid = str.ReadInteger();
  g_lasttileid = str.ReadInteger();
  // Stretching needs each background's size, known here because the backgrounds section precedes
  // the rooms; a layer whose index names no background is left as it is.
  for (auto& room : g_rooms.s_items) {
    if (!room) continue;
    for (int layer = 0; layer < CRoom::kLayers; ++layer)
      if (const CBackground* back = g_backgrounds.Get(room->r_background[layer].index))
        room->ApplyStretch(layer, back->GetWidth(), back->GetHeight());
  }
  Progress(hooks, 43, u"Loading included files");
  if (!ReadDataFiles(str, g_datafiles)) return kFail;
  Progress(hooks, 45, u"Loading help");
  if (!g_gameinfo.LoadFromStream(str)) return kFail;
  Progress(hooks, 47, u"Loading library init code");
  if (!ReadLibInit(str, g_libinit)) return kFail;
  Progress(hooks, 49, u"Loading room order");
  if (!ReadRoomOrder(str, g_roomorder)) return kFail;
  // Every entry must name a room: the runner sizes its table of live rooms by it.
  for (int32_t r : g_roomorder)
    if (!g_rooms.Get(r)) return kFail;
  // Ok only once every room order entry names a loaded room; for example an order of 0 and 3 with
  // slot 3 empty gives ResourceError.
  return ELoadStatus::Ok;
}

// Emits the same sections in ReadContent's order with no progress reports, so a written block
// reads back into the same tables.
void CGameData::WriteContent(CStream& str) const {
  str.WriteInteger(static_cast<int32_t>(g_unused.size()));
  for (int32_t v : g_unused) str.WriteInteger(v);
  str.WriteInteger(g_reserved3);
  str.WriteInteger(g_gameid);
  str.WriteBytes(g_guid.data(), g_guid.size());
  WriteExtensions(str, g_extensions);
  WriteTable(str, g_triggers, false);
  WriteConstants(str, g_constants);
  WriteTable(str, g_sounds, true);
  WriteTable(str, g_sprites, true);
  WriteTable(str, g_backgrounds, true);
  WriteTable(str, g_paths, true);
  WriteTable(str, g_scripts, true);
  WriteTable(str, g_fonts, true);
  WriteTable(str, g_timelines, true);
  WriteTable(str, g_objects, true);
  WriteTable(str, g_rooms, true);
  str.WriteInteger(g_lastinstanceid);
  str.WriteInteger(g_lasttileid);
  WriteDataFiles(str, g_datafiles);
  g_gameinfo.SaveToStream(str);
  WriteLibInit(str, g_libinit);
  WriteRoomOrder(str, g_roomorder);
}

// Visits every function of every file of every package, so it acts only on what g_extensions holds
// at the time of the call.
void CGameData::NormaliseForRun() {
  for (CExtensionPackage& p : g_extensions)
    for (CExtensionFile& f : p.s_includes)
      for (CExtensionFunction& fn : f.s_functions) fn.Normalise();
}
