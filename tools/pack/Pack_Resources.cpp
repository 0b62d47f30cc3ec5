// Sounds, paths, triggers, extension packages, included files, the game settings and
// the game information, and code files.
#include <algorithm>

#include "data/Data_Text.h"
#include "tools/pack/Pack_Kinds.h"

namespace {

// The position in this array is the stored moment number: "normal" is 0, "begin" is 1 and "end" is
// 2. BuildTrigger turns a name into its position, and UnpackTrigger turns 0 to 2 back into names.
const char* const kMoments[] = {"normal", "begin", "end"};

// Extensions kept as the sound file's own; anything else is stored under ".bin".
bool IsPlainExtension(std::string_view ext) {
  // The extension must keep its leading dot and be 2 to 12 characters long, and the part after the
  // dot must pass IsSafeFileName. For example ".wav" passes, while "", "." and "wav" fail, and a
  // sound with one of those is unpacked under ".bin".
  return ext.size() >= 2 && ext.size() <= 12 && ext[0] == '.' && IsSafeFileName(ext.substr(1));
}

// Extension and name of a project file (UTF-8) as stored text.
std::u16string FileExtension(const std::string& file) {
  // path::extension keeps the dot, so "sounds/hit.wav" gives ".wav". A file with no extension
  // gives empty text.
  return Utf8ToUtf16(std::filesystem::path(file).extension().string());
}

// The last path component, so "sounds/hit.wav" gives "hit.wav". BuildSound records this as the
// default original name.
std::u16string FileName(const std::string& file) {
  return Utf8ToUtf16(std::filesystem::path(file).filename().string());
}

// The last part of a stored file name, whichever separator it uses.
std::u16string BaseName(std::u16string_view name) {
  // find_last_of looks for either separator, so "lib\\sub/x.dll" is cut at the '/' and gives
  // "x.dll". A name with no separator comes back whole.
  size_t cut = name.find_last_of(u"/\\");
  return std::u16string(cut == std::u16string_view::npos ? name : name.substr(cut + 1));
}

// An absent key gives an empty CStream. Otherwise the name is resolved through FileIn against rel,
// the JSON file that holds it, and read from under b_root.
CStream ReadData(CBuild& b, const fs::path& rel, CJsonObject& j, const std::string& key) {
  std::optional<std::string> name = j.String(key);
  if (!name) return CStream();
  return CStream(ReadFileBytes(b.b_root / b.FileIn(rel, *name, j, j.Where(key))));
}

// Returns nullopt when the key is absent. BuildSettings assigns the result directly, so a missing
// key clears the picture instead of keeping an earlier one.
std::optional<TBitmap32> ReadPicture(CBuild& b, const fs::path& rel, CJsonObject& j, const std::string& key) {
  std::optional<std::string> name = j.String(key);
  if (!name) return std::nullopt;
  return ReadImageFile(b, b.FileIn(rel, *name, j, j.Where(key)));
}

// A missing or empty bitmap writes neither a file nor a key, which ReadPicture reads back as no
// picture. Otherwise the PNG goes under "settings", named after the key, and is referenced
// relative to rel.
void PutPicture(CUnpack& u, TJson& j, const std::string& rel, const char* key, const std::optional<TBitmap32>& bm) {
  if (!bm || bm->IsEmpty()) return;
  std::string file = u.NewFile("settings", key, ".png");
  u.WritePng(file, *bm);
  j[key] = RelativeTo(rel, file);
}

}  // namespace

// An absent key gives empty code. UnpackCodeRef is only called for non-empty code, so empty code
// round-trips as a missing key. kind is passed on to b.Code.
std::u16string BuildCodeRef(CBuild& b, const fs::path& rel, CJsonObject& j, const std::string& key, int kind) {
  std::optional<std::string> name = j.String(key);
  if (!name) return u"";
  return b.Code(b.FileIn(rel, *name, j, j.Where(key)), kind);
}

// The .qls file goes into the folder of rel, for example "rooms" for "rooms/start.json", and the
// stored reference is RelativeTo(rel, file). This matches the rel that the builder later passes to
// FileIn.
std::string UnpackCodeRef(CUnpack& u, const std::string& rel, const std::string& base, std::u16string_view code) {
  std::string file = u.NewFile(std::filesystem::path(rel).parent_path().generic_string(), base, ".qls");
  u.WriteCode(file, code);
  return RelativeTo(rel, file);
}

// Each key falls back to the field's current value, so an absent key leaves snd as it was. The
// sound bytes are replaced only when "file" is given.
void BuildSound(CBuild& b, const fs::path& rel, CJsonObject& j, CSound& snd) {
  snd.s_kind = j.Int("kind", snd.s_kind);
  std::optional<std::string> file = j.String("file");
  if (file) snd.s_sound = CStream(ReadFileBytes(b.b_root / b.FileIn(rel, *file, j, j.Where("file"))));
  // What the development environment records when a sound file is loaded.
  snd.s_extension = j.Text("extension", file ? FileExtension(*file) : snd.s_extension);
  // When a file is given, the defaults follow it: "sounds/hit.wav" yields extension ".wav" and
  // original name "hit.wav". Explicit keys override both.
  snd.s_origname = j.Text("original_name", file ? FileName(*file) : snd.s_origname);
  snd.s_effects = j.Int("effects", snd.s_effects);
  snd.s_volume = j.Real("volume", snd.s_volume);
  snd.s_pan = j.Real("pan", snd.s_pan);
  snd.s_preload = j.Bool("preload", snd.s_preload);
}

// "kind" is always written. Every other field is compared with a default CSound so that unchanged
// values can be left out.
TJson UnpackSound(CUnpack& u, const std::string& rel, const std::string& stem, const CSound& snd) {
  const CSound def;
  TJson j = TJson::object();
  j["kind"] = snd.s_kind;
  // ext and orig start as the defaults. Once a file is written they become what BuildSound would
  // derive from it, so the keys are omitted exactly when rebuilding reproduces them. For example,
  // a stored ".ogg" writes a .ogg file, ext equals ".ogg", and "extension" is dropped.
  std::u16string ext = def.s_extension, orig = def.s_origname;
  if (snd.s_sound) {
    std::string stored = StoredToUtf8(snd.s_extension);
    // An extension that is not plain, such as an empty one, stores the bytes as ".bin". ext then
    // becomes ".bin", which differs from the stored value, so "extension" is written out
    // explicitly.
    std::string file = u.NewFile("sounds", stem, IsPlainExtension(stored) ? stored : ".bin");
    u.WriteBytes(file, snd.s_sound->s_data);
    j["file"] = RelativeTo(rel, file);
    ext = FileExtension(file);
    orig = FileName(file);
  }
  PutTextIf(j, "extension", snd.s_extension, ext);
  PutTextIf(j, "original_name", snd.s_origname, orig);
  PutIf(j, "effects", snd.s_effects, def.s_effects);
  PutRealIf(j, "volume", snd.s_volume, def.s_volume);
  PutRealIf(j, "pan", snd.s_pan, def.s_pan);
  PutIf(j, "preload", snd.s_preload, def.s_preload);
  return j;
}

// Points are appended to whatever i_points already holds. A point without a third value keeps
// RWayPoint's default speed.
void BuildPath(CBuild& b, const fs::path& rel, CJsonObject& j, CPath& path) {
  path.i_kind = j.Int("kind", path.i_kind);
  path.i_closed = j.Bool("closed", path.i_closed);
  path.i_precision = j.Int("precision", path.i_precision);
  for (auto& [v, where] : j.Array("points")) {
    // [10, 20] and [10, 20, 4] are accepted. [10], [1, 2, 3, 4] and anything that is not an array
    // are reported through PackFail.
    if (!v->is_array() || v->size() < 2 || v->size() > 3) PackFail(j.File(), where + ": expected [x, y] or [x, y, speed]");
    RWayPoint p;
    p.x = j.AsReal((*v)[0], where);
    p.y = j.AsReal((*v)[1], where);
    if (v->size() == 3) p.speed = j.AsReal((*v)[2], where);
    path.i_points.push_back(p);
  }
}

// Every point is written with all three values, speed included. Rebuilding therefore never depends
// on RWayPoint's default speed.
TJson UnpackPath(CUnpack& u, const std::string& rel, const std::string& stem, const CPath& path) {
  const CPath def;
  TJson j = TJson::object();
  PutIf(j, "kind", path.i_kind, def.i_kind);
  PutIf(j, "closed", path.i_closed, def.i_closed);
  PutIf(j, "precision", path.i_precision, def.i_precision);
  TJson points = TJson::array();
  for (const RWayPoint& p : path.i_points)
    points.push_back(TJson::array({RealToJson(p.x), RealToJson(p.y), RealToJson(p.speed)}));
  j["points"] = points;
  return j;
}

// The condition is compiled with kind 2. The moment may be given as a name or as a number.
void BuildTrigger(CBuild& b, const fs::path& rel, CJsonObject& j, CTrigger& trig) {
  trig.i_condition = BuildCodeRef(b, rel, j, "condition", 2);
  if (const TJson* v = j.Get("moment")) {
    if (v->is_string()) {
      auto it = std::find(std::begin(kMoments), std::end(kMoments), v->get<std::string>());
      // Only "normal", "begin" and "end" are accepted as names; any other string goes to j.Fail.
      if (it == std::end(kMoments)) j.Fail("expected normal, begin or end", "moment");
      trig.i_moment = static_cast<int>(it - std::begin(kMoments));
    } else {
      // A numeric moment is taken as it stands, with no range check here. A 5 is kept as 5.
      trig.i_moment = j.AsInt(*v, j.Where("moment"));
    }
  }
  trig.i_constname = j.Text("constant", trig.i_constname);
}

// The condition file is named after the trigger's stem. A moment from 0 to 2 is written as its
// name and any other number stays numeric, and BuildTrigger accepts both forms. A default moment
// is omitted.
TJson UnpackTrigger(CUnpack& u, const std::string& rel, const std::string& stem, const CTrigger& trig) {
  const CTrigger def;
  TJson j = TJson::object();
  if (!trig.i_condition.empty()) j["condition"] = UnpackCodeRef(u, rel, stem, trig.i_condition);
  if (trig.i_moment != def.i_moment)
    j["moment"] = trig.i_moment >= 0 && trig.i_moment <= 2 ? TJson(kMoments[trig.i_moment]) : TJson(trig.i_moment);
  PutTextIf(j, "constant", trig.i_constname, def.i_constname);
  return j;
}

// Every scalar falls back to its current value in s. The three pictures, however, are always
// reassigned by ReadPicture.
void BuildSettings(CBuild& b, const fs::path& rel, CJsonObject& j, RGameSettings& s) {
  s.Fullscreen = j.Bool("fullscreen", s.Fullscreen);
  s.Interpolate = j.Bool("interpolate", s.Interpolate);
  s.NoBorder = j.Bool("no_border", s.NoBorder);
  s.ShowCursor = j.Bool("show_cursor", s.ShowCursor);
  s.Scaling = j.Int("scaling", s.Scaling);
  s.Sizeable = j.Bool("sizeable", s.Sizeable);
  s.StayOnTop = j.Bool("stay_on_top", s.StayOnTop);
  s.WindowColor = j.Int("window_color", s.WindowColor);
  s.SetResolution = j.Bool("set_resolution", s.SetResolution);
  s.ColorDepth = j.Int("color_depth", s.ColorDepth);
  s.Resolution = j.Int("resolution", s.Resolution);
  s.Frequency = j.Int("frequency", s.Frequency);
  s.NoButtons = j.Bool("no_buttons", s.NoButtons);
  s.VSync = j.Bool("vsync", s.VSync);
  s.NoScreenSaver = j.Bool("no_screen_saver", s.NoScreenSaver);
  s.KeyFullscreen = j.Bool("key_fullscreen", s.KeyFullscreen);
  s.KeyHelp = j.Bool("key_help", s.KeyHelp);
  s.KeyEscape = j.Bool("key_escape", s.KeyEscape);
  s.KeySaveLoad = j.Bool("key_save_load", s.KeySaveLoad);
  s.KeyScreenshot = j.Bool("key_screenshot", s.KeyScreenshot);
  s.CloseAsEscape = j.Bool("close_as_escape", s.CloseAsEscape);
  s.Priority = j.Int("priority", s.Priority);
  s.FreezeOnFocusLoss = j.Bool("freeze_on_focus_loss", s.FreezeOnFocusLoss);
  s.ShowProgressBar = j.Bool("show_progress_bar", s.ShowProgressBar);
  s.ProgressBackImage = ReadPicture(b, rel, j, "progress_back");
  s.ProgressFrontImage = ReadPicture(b, rel, j, "progress_front");
  s.LoadingImage = ReadPicture(b, rel, j, "loading_image");
  s.LoadingImageTransparent = j.Bool("loading_image_transparent", s.LoadingImageTransparent);
  s.LoadingImageAlpha = j.Int("loading_image_alpha", s.LoadingImageAlpha);
  s.ScaleProgressBar = j.Bool("scale_progress_bar", s.ScaleProgressBar);
  s.DisplayErrors = j.Bool("display_errors", s.DisplayErrors);
  s.WriteErrors = j.Bool("write_errors", s.WriteErrors);
  s.AbortOnError = j.Bool("abort_on_error", s.AbortOnError);
  s.UninitializedAsZero = j.Bool("uninitialized_as_zero", s.UninitializedAsZero);
  s.ScriptArgumentCheck = j.Bool("script_argument_check", s.ScriptArgumentCheck);
}

// Unlike the other unpackers, this one writes every scalar setting whether or not it is the
// default. Only the pictures are conditional.
TJson UnpackSettings(CUnpack& u, const std::string& rel, const RGameSettings& s) {
  TJson j = TJson::object();
  j["fullscreen"] = s.Fullscreen;
  j["interpolate"] = s.Interpolate;
  j["no_border"] = s.NoBorder;
  j["show_cursor"] = s.ShowCursor;
  j["scaling"] = s.Scaling;
  j["sizeable"] = s.Sizeable;
  j["stay_on_top"] = s.StayOnTop;
  j["window_color"] = s.WindowColor;
  j["set_resolution"] = s.SetResolution;
  j["color_depth"] = s.ColorDepth;
  j["resolution"] = s.Resolution;
  j["frequency"] = s.Frequency;
  j["no_buttons"] = s.NoButtons;
  j["vsync"] = s.VSync;
  j["no_screen_saver"] = s.NoScreenSaver;
  j["key_fullscreen"] = s.KeyFullscreen;
  j["key_help"] = s.KeyHelp;
  j["key_escape"] = s.KeyEscape;
  j["key_save_load"] = s.KeySaveLoad;
  j["key_screenshot"] = s.KeyScreenshot;
  j["close_as_escape"] = s.CloseAsEscape;
  j["priority"] = s.Priority;
  j["freeze_on_focus_loss"] = s.FreezeOnFocusLoss;
  j["show_progress_bar"] = s.ShowProgressBar;
  // The bar's pictures are stored only while the bar is shown.
  if (s.ShowProgressBar) {
    PutPicture(u, j, rel, "progress_back", s.ProgressBackImage);
    PutPicture(u, j, rel, "progress_front", s.ProgressFrontImage);
  }
  // The loading image does not depend on ShowProgressBar. PutPicture alone decides whether it is
  // written.
  PutPicture(u, j, rel, "loading_image", s.LoadingImage);
  j["loading_image_transparent"] = s.LoadingImageTransparent;
  j["loading_image_alpha"] = s.LoadingImageAlpha;
  j["scale_progress_bar"] = s.ScaleProgressBar;
  j["display_errors"] = s.DisplayErrors;
  j["write_errors"] = s.WriteErrors;
  j["abort_on_error"] = s.AbortOnError;
  j["uninitialized_as_zero"] = s.UninitializedAsZero;
  j["script_argument_check"] = s.ScriptArgumentCheck;
  return j;
}

// An absent "text" leaves i_text as an empty CStream, because ReadData returns one.
void BuildGameInfo(CBuild& b, const fs::path& rel, CJsonObject& j, RGameInfo& info) {
  info.i_color = j.Int("color", info.i_color);
  info.i_embedded = j.Bool("embedded", info.i_embedded);
  info.i_caption = j.Text("caption", info.i_caption);
  info.i_left = j.Int("left", info.i_left);
  info.i_top = j.Int("top", info.i_top);
  info.i_width = j.Int("width", info.i_width);
  info.i_height = j.Int("height", info.i_height);
  info.i_border = j.Bool("border", info.i_border);
  info.i_sizeable = j.Bool("sizeable", info.i_sizeable);
  info.i_stayontop = j.Bool("stay_on_top", info.i_stayontop);
  info.i_modal = j.Bool("modal", info.i_modal);
  info.i_text = ReadData(b, rel, j, "text");
  j.Finish();
}

// The text goes to "information.rtf" at the top of the project only when it holds bytes. Empty
// text writes no key, which BuildGameInfo reads back as empty. An all-default info gives an empty
// object, and ContentJson then drops it.
TJson UnpackGameInfo(CUnpack& u, const std::string& rel, const RGameInfo& info) {
  const RGameInfo def;
  TJson j = TJson::object();
  PutIf(j, "color", info.i_color, def.i_color);
  PutIf(j, "embedded", info.i_embedded, def.i_embedded);
  PutTextIf(j, "caption", info.i_caption, def.i_caption);
  PutIf(j, "left", info.i_left, def.i_left);
  PutIf(j, "top", info.i_top, def.i_top);
  PutIf(j, "width", info.i_width, def.i_width);
  PutIf(j, "height", info.i_height, def.i_height);
  PutIf(j, "border", info.i_border, def.i_border);
  PutIf(j, "sizeable", info.i_sizeable, def.i_sizeable);
  PutIf(j, "stay_on_top", info.i_stayontop, def.i_stayontop);
  PutIf(j, "modal", info.i_modal, def.i_modal);
  if (info.i_text.Size() > 0) {
    std::string file = u.NewFile("", "information", ".rtf");
    u.WriteBytes(file, info.i_text.s_data);
    j["text"] = RelativeTo(rel, file);
  }
  return j;
}

namespace {

// Takes the object by value because it is built from AsObject. Argument types fill s_argtype from
// index 0, and unlisted entries keep their defaults.
CExtensionFunction BuildFunction(CJsonObject j) {
  CExtensionFunction f;
  f.s_name = j.Text("name", f.s_name);
  f.s_extname = j.Text("external_name", f.s_extname);
  f.s_kind = j.Int("kind", f.s_kind);
  f.s_id = j.Int("id", f.s_id);
  f.s_argcount = j.Int("argument_count", f.s_argcount);
  auto types = j.Array("argument_types");
  // The limit tested is the size of s_argtype; the message text is separate from it.
  if (types.size() > f.s_argtype.size()) j.Fail("at most 17 argument types", "argument_types");
  for (size_t i = 0; i < types.size(); ++i) f.s_argtype[i] = j.AsInt(*types[i].first, types[i].second);
  f.s_returntype = j.Int("return_type", f.s_returntype);
  j.Finish();
  return f;
}

TJson UnpackFunction(const CExtensionFunction& f) {
  const CExtensionFunction def;
  TJson j = TJson::object();
  // The name is written even when empty; the other fields are compared with a default function.
  PutText(j, "name", f.s_name);
  PutTextIf(j, "external_name", f.s_extname, def.s_extname);
  PutIf(j, "kind", f.s_kind, def.s_kind);
  PutIf(j, "id", f.s_id, def.s_id);
  PutIf(j, "argument_count", f.s_argcount, def.s_argcount);
  // Trailing entries equal to the default are left out.
  size_t n = f.s_argtype.size();
  while (n > 0 && f.s_argtype[n - 1] == def.s_argtype[n - 1]) --n;
  // For example, if only the first two types differ from the default, n is 2 and two entries are
  // written, and rebuilding fills the rest with defaults. If none differ, the key is omitted.
  if (n > 0) j["argument_types"] = std::vector<int>(f.s_argtype.begin(), f.s_argtype.begin() + n);
  PutIf(j, "return_type", f.s_returntype, def.s_returntype);
  return j;
}

}  // namespace

// Files are appended to s_includes in list order. Their functions and constants come from nested
// objects and their data from a path resolved against rel.
void BuildExtension(CBuild& b, const fs::path& rel, CJsonObject& j, CExtensionPackage& pkg) {
  pkg.s_name = j.Text("name", pkg.s_name);
  pkg.s_folder = j.Text("folder", pkg.s_folder);
  for (auto& [v, where] : j.Array("files")) {
    CJsonObject fj = j.AsObject(*v, where);
    CExtensionFile f;
    f.s_filename = fj.Text("name", f.s_filename);
    f.s_kind = fj.Int("kind", f.s_kind);
    f.s_init = fj.Text("init", f.s_init);
    f.s_final = fj.Text("final", f.s_final);
    for (auto& [fv, fwhere] : fj.Array("functions")) f.s_functions.push_back(BuildFunction(fj.AsObject(*fv, fwhere)));
    for (auto& [cv, cwhere] : fj.Array("constants")) {
      CJsonObject c = fj.AsObject(*cv, cwhere);
      // A constant missing "name" or "value" gets empty text for that part.
      f.s_constants.push_back({c.Text("name", u""), c.Text("value", u"")});
      c.Finish();
    }
    f.s_data = ReadData(b, rel, fj, "data");
    fj.Finish();
    pkg.s_includes.push_back(std::move(f));
  }
}

// Data files go into extensions/<stem>/ and are named from the base of the stored file name. For
// example, "lib\\helper.dll" gives "helper.dll", and when SafeStem needs a fallback it uses
// "file<i>", indexed per file.
TJson UnpackExtension(CUnpack& u, const std::string& rel, const std::string& stem, const CExtensionPackage& pkg) {
  TJson j = TJson::object();
  PutText(j, "name", pkg.s_name);
  PutText(j, "folder", pkg.s_folder);
  TJson files = TJson::array();
  const CExtensionFile def;
  for (size_t i = 0; i < pkg.s_includes.size(); ++i) {
    const CExtensionFile& f = pkg.s_includes[i];
    TJson fj = TJson::object();
    PutText(fj, "name", f.s_filename);
    PutIf(fj, "kind", f.s_kind, def.s_kind);
    PutTextIf(fj, "init", f.s_init, def.s_init);
    PutTextIf(fj, "final", f.s_final, def.s_final);
    if (!f.s_functions.empty()) {
      TJson fns = TJson::array();
      for (const CExtensionFunction& fn : f.s_functions) fns.push_back(UnpackFunction(fn));
      fj["functions"] = fns;
    }
    if (!f.s_constants.empty()) {
      TJson cs = TJson::array();
      for (const CExtensionConstant& c : f.s_constants) {
        TJson cj = TJson::object();
        PutText(cj, "name", c.s_name);
        PutText(cj, "value", c.s_value);
        cs.push_back(cj);
      }
      fj["constants"] = cs;
    }
    // Data is written only when the file has data and that data is non-empty. Otherwise the "data"
    // key is absent and ReadData yields an empty stream.
    if (f.HasData() && f.s_data.Size() > 0) {
      std::string file = u.NewFile("extensions/" + stem, SafeStem(BaseName(f.s_filename), "file" + std::to_string(i)), "");
      u.WriteBytes(file, f.s_data.s_data);
      fj["data"] = RelativeTo(rel, file);
    }
    files.push_back(fj);
  }
  j["files"] = files;
  return j;
}

void BuildDataFile(CBuild& b, const fs::path& rel, CJsonObject& j, CDataFile& df) {
  df.s_filename = j.Text("name", df.s_filename);
  df.s_origname = j.Text("original_name", df.s_origname);
  // This must be checked before ReadData, because it decides the defaults for exists, store and
  // size below.
  bool has_data = j.Has("data");
  df.s_data = ReadData(b, rel, j, "data");
  // A file given with its data is stored, as the development environment does.
  df.s_exists = j.Bool("exists", has_data || df.s_exists);
  df.s_store = j.Bool("store", has_data || df.s_store);
  // With data given, size defaults to its byte count, so a 1200-byte file gets size 1200 unless
  // "size" says otherwise.
  df.s_size = j.Int("size", has_data ? static_cast<int>(df.s_data.Size()) : df.s_size);
  df.s_exportaction = j.Int("export", df.s_exportaction);
  df.s_exportdir = j.Text("export_folder", df.s_exportdir);
  df.s_overwrite = j.Bool("overwrite", df.s_overwrite);
  df.s_freedata = j.Bool("free_data", df.s_freedata);
  df.s_removeend = j.Bool("remove_at_end", df.s_removeend);
  j.Finish();
}

TJson UnpackDataFile(CUnpack& u, const std::string& rel, const CDataFile& df) {
  const CDataFile def;
  TJson j = TJson::object();
  PutText(j, "name", df.s_filename);
  PutTextIf(j, "original_name", df.s_origname, def.s_origname);
  // Data is written only for a file that both exists and is stored. The defaults compared against
  // are then the ones BuildDataFile derives, so a stored 1200-byte file with size 1200 omits
  // "exists", "store" and "size".
  bool has_data = df.s_exists && df.s_store;
  if (has_data) {
    // Named from the base of the stored name under "included", with "file" when SafeStem needs a
    // fallback.
    std::string file = u.NewFile("included", SafeStem(BaseName(df.s_filename), "file"), "");
    u.WriteBytes(file, df.s_data.s_data);
    j["data"] = RelativeTo(rel, file);
  }
  PutIf(j, "exists", df.s_exists, has_data || def.s_exists);
  PutIf(j, "store", df.s_store, has_data || def.s_store);
  PutIf(j, "size", df.s_size, has_data ? static_cast<int>(df.s_data.Size()) : def.s_size);
  PutIf(j, "export", df.s_exportaction, def.s_exportaction);
  PutTextIf(j, "export_folder", df.s_exportdir, def.s_exportdir);
  PutIf(j, "overwrite", df.s_overwrite, def.s_overwrite);
  PutIf(j, "free_data", df.s_freedata, def.s_freedata);
  PutIf(j, "remove_at_end", df.s_removeend, def.s_removeend);
  return j;
}
