// Sprites (images and collision masks), backgrounds and fonts (glyph sheets).
#include <algorithm>

#include "data/Data_Text.h"
#include "graphics/Font_Render.h"
#include "world/Sprite_Mask.h"
#include "tools/pack/Pack_Kinds.h"

namespace {

// The position of a name in this table is used directly as the mask kind, both when reading
// ("shape" to kind) and when writing (kind to "shape"), so the order must stay in step with the
// kMask constants.
const char* const kShapes[] = {"precise", "rectangle", "ellipse", "diamond"};
// Only these two modes have names; ReadMaskSettings takes any other "bbox" value as a manual box.
const char* const kBoxModes[] = {"automatic", "full"};  // a manual box is written as [l, t, r, b]

// How the builder computes a sprite's masks.
struct RMaskSettings {
  // The defaults are what an absent or empty "mask" object gives, and WriteMaskSettings leaves out
  // every field still at its default.
  int kind = kMaskPrecise;
  int tolerance = 0;
  int bbmode = kBoxAutomatic;
  // Read only when bbmode is kBoxManual.
  RRect bbox;
};

// Compares size, box and cells, so a recomputed mask counts as equal only if it matches the stored
// one in every respect.
bool SameMask(const TMask& a, const TMask& b) {
  return a.i_w == b.i_w && a.i_h == b.i_h && a.i_bbox == b.i_bbox && a.i_mask == b.i_mask;
}

bool SameMasks(const std::vector<TMask>& a, const std::vector<TMask>& b) {
  // The size check comes first, so lists with different mask counts never compare equal.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameMask);
}

// Same order as BoxFromJson reads back: left, top, right, bottom.
TJson BoxToJson(RRect r) { return TJson::array({r.left, r.top, r.right, r.bottom}); }

RRect BoxFromJson(const CJsonObject& j, const TJson& v, const std::string& where) {
  // `where` is the path used as the message prefix. Each element goes through AsInt, so a
  // non-integer or a value outside int fails with that path.
  if (!v.is_array() || v.size() != 4) PackFail(j.File(), where + ": expected [left, top, right, bottom]");
  return RRect{j.AsInt(v[0], where), j.AsInt(v[1], where), j.AsInt(v[2], where), j.AsInt(v[3], where)};
}

// A mask picture: a cell is set where the pixel is light and mostly opaque.
TMask MaskFromImage(const TBitmap32& bm) {
  TMask m;
  m.Create(bm.s_w, bm.s_h);
  for (int y = 0; y < bm.s_h; ++y)
    for (int x = 0; x < bm.s_w; ++x) {
      TColor32 c = bm.GetPixel(x, y);
      // A set cell needs alpha of at least 128 and a channel sum of at least 384 out of 765.
      // MaskToImage writes opaque white (sum 765) for set cells and opaque black (sum 0) for clear
      // ones, so a written mask reads back unchanged.
      m.Set(x, y, c.a >= 128 && c.r + c.g + c.b >= 384);
    }
  return m;
}

TBitmap32 MaskToImage(const TMask& m) {
  // Every pixel is opaque. The mask's box is not part of the picture, so UnpackSprite writes it
  // separately.
  TBitmap32 bm(m.i_w, m.i_h);
  for (int y = 0; y < m.i_h; ++y)
    for (int x = 0; x < m.i_w; ++x)
      bm.SetPixel(x, y, m.Get(x, y) ? TColor32{255, 255, 255, 255} : TColor32{0, 0, 0, 255});
  return bm;
}

RMaskSettings ReadMaskSettings(CJsonObject j) {
  RMaskSettings s;
  if (const TJson* shape = j.Get("shape")) {
    // A non-string shape is looked up as "", which matches no name and so fails like an unknown
    // name.
    auto it = std::find(std::begin(kShapes), std::end(kShapes), shape->is_string() ? shape->get<std::string>() : "");
    if (it == std::end(kShapes)) j.Fail("expected one of precise, rectangle, ellipse, diamond", "shape");
    s.kind = static_cast<int>(it - std::begin(kShapes));
  }
  s.tolerance = j.Int("tolerance", 0);
  if (const TJson* box = j.Get("bbox")) {
    if (box->is_string() && box->get<std::string>() == kBoxModes[0]) s.bbmode = kBoxAutomatic;
    else if (box->is_string() && box->get<std::string>() == kBoxModes[1]) s.bbmode = kBoxFullImage;
    else {
      // Any "bbox" value other than the two mode names, an array included, must then be [left,
      // top, right, bottom].
      s.bbmode = kBoxManual;
      s.bbox = BoxFromJson(j, *box, j.Where("bbox"));
    }
  }
  // Called after all reads, so any key other than shape, tolerance and bbox is rejected.
  j.Finish();
  return s;
}

// The default settings give an empty object. Example: ellipse, tolerance 0, automatic box gives
// {"shape": "ellipse"}.
TJson WriteMaskSettings(const RMaskSettings& s) {
  TJson j = TJson::object();
  if (s.kind != kMaskPrecise) j["shape"] = kShapes[s.kind];
  if (s.tolerance != 0) j["tolerance"] = s.tolerance;
  if (s.bbmode == kBoxFullImage) j["bbox"] = kBoxModes[1];
  if (s.bbmode == kBoxManual) j["bbox"] = BoxToJson(s.bbox);
  return j;
}

std::vector<TMask> ComputeWith(const CSprite& spr, const RMaskSettings& s) {
  // Both building and FindMaskSettings compute masks through this call, so a match found on unpack
  // is the result a later build gets.
  return ComputeMasks(spr.i_bitmap, spr.i_sepmasks, s.bbmode, s.bbox, s.kind, s.tolerance);
}

// Settings under which the builder computes exactly the sprite's stored masks, if any
// of the usual ones do: the defaults first, then every shape and box mode, with the
// alpha tolerance the stored cells imply.
std::optional<RMaskSettings> FindMaskSettings(const CSprite& spr) {
  // With no images there is nothing to match, and the defaults are returned.
  if (spr.i_bitmap.empty()) return RMaskSettings{};
  // The largest alpha among pixels of the first image that lie inside the first mask's box but
  // have a clear cell. Example: clear cells in the box with alphas 0, 40 and 90 give 90, so
  // tolerances 0 and 90 are tried.
  int implied = 0;
  const TMask& first = spr.i_mask[0];
  for (int x = 0; x < first.i_w; ++x)
    for (int y = 0; y < first.i_h; ++y)
      if (!first.Get(x, y)) {
        const TBitmap32& bm = spr.i_bitmap[0];
        if (x < bm.s_w && y < bm.s_h && x >= first.i_bbox.left && x <= first.i_bbox.right &&
            y >= first.i_bbox.top && y <= first.i_bbox.bottom)
          implied = std::max<int>(implied, bm.GetPixel(x, y).a);
      }
  std::vector<int> tolerances = {0};
  // 0 is already in the list and 255 is not added, so only values strictly between 0 and 255 join
  // it.
  if (implied != 0 && implied < 255) tolerances.push_back(implied);
  // The loops run tolerance outermost, then box mode, then shape, and return the first match. The
  // defaults are tried first and win whenever they fit.
  for (int tolerance : tolerances)
    for (int bbmode : {kBoxAutomatic, kBoxFullImage, kBoxManual})
      for (int kind : {kMaskPrecise, kMaskRectangle, kMaskEllipse, kMaskDiamond}) {
        // Manual box mode is tried with the sprite's own i_bbox.
        RMaskSettings s{kind, tolerance, bbmode, bbmode == kBoxManual ? spr.i_bbox : RRect{}};
        if (SameMasks(ComputeWith(spr, s), spr.i_mask)) return s;
      }
  // With no match, UnpackSprite stores the masks as pictures instead.
  return std::nullopt;
}

// A single-byte glyph sheet from a picture: coverage is the alpha where the picture
// has any transparency, otherwise its brightest channel (white glyphs on black).
std::vector<uint8_t> SheetFromImage(const TBitmap32& bm) {
  // One pixel with alpha below 255 switches the whole sheet to alpha coverage.
  bool transparent = std::any_of(bm.s_data.begin(), bm.s_data.end(), [](TColor32 c) { return c.a < 255; });
  std::vector<uint8_t> bytes(bm.s_data.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    TColor32 c = bm.s_data[i];
    // Example: an opaque pixel (200, 50, 10) gives 200. SheetToImage writes opaque grays, so its
    // pictures read back through the brightest channel to the same bytes.
    bytes[i] = transparent ? c.a : std::max({c.r, c.g, c.b});
  }
  return bytes;
}

// Needs at least w*h bytes. UnpackFont calls this only when the count matches exactly.
TBitmap32 SheetToImage(int w, int h, const std::vector<uint8_t>& bytes) {
  TBitmap32 bm(w, h);
  for (size_t i = 0; i < bm.s_data.size(); ++i) bm.s_data[i] = TColor32{bytes[i], bytes[i], bytes[i], 255};
  return bm;
}

}  // namespace

// `rel` locates the JSON file, and FileIn resolves image names against it. Masks come either ready
// ("masks") or computed from settings ("mask"), and ComputeBoundingBox runs last, once the masks
// are in place.
void BuildSprite(CBuild& b, const fs::path& rel, CJsonObject& j, CSprite& spr) {
  if (const TJson* origin = j.Get("origin")) {
    if (!origin->is_array() || origin->size() != 2) j.Fail("expected [x, y]", "origin");
    spr.i_xorig = j.AsInt((*origin)[0], j.Where("origin"));
    spr.i_yorig = j.AsInt((*origin)[1], j.Where("origin"));
  }
  for (auto& [v, where] : j.Array("images")) {
    // A null entry keeps an empty bitmap, so the image count and positions are preserved.
    TBitmap32 bm;  // null: an image without pixels
    if (!v->is_null()) {
      if (!v->is_string()) PackFail(j.File(), where + ": expected an image file name or null");
      bm = ReadImageFile(b, b.FileIn(rel, v->get<std::string>(), j, where));
    }
    spr.i_bitmap.push_back(std::move(bm));
  }
  spr.i_numb = static_cast<int>(spr.i_bitmap.size());
  // i_numb counts null entries too, and each image starts with texture -1.
  spr.i_tex.assign(spr.i_numb, -1);
  spr.i_sepmasks = j.Bool("separate_masks", false);
  if (j.Has("masks")) {
    if (j.Has("mask")) j.Fail("give either \"mask\" (settings) or \"masks\" (ready masks), not both");
    for (auto& [v, where] : j.Array("masks")) {
      CJsonObject m = j.AsObject(*v, where);
      TMask mask;
      // An entry without "image" keeps a default TMask that has only its box, matching what
      // UnpackSprite writes for a mask of zero width or height.
      if (std::optional<std::string> image = m.String("image"))
        mask = MaskFromImage(ReadImageFile(b, b.FileIn(rel, *image, m, m.Where("image"))));
      const TJson* box = m.Get("bbox");
      if (box) mask.i_bbox = BoxFromJson(m, *box, m.Where("bbox"));
      m.Finish();
      spr.i_mask.push_back(std::move(mask));
    }
    // Example: 3 images without separate masks need exactly 1 entry, and with separate masks 3. No
    // images need none.
    size_t expected = spr.i_numb == 0 ? 0 : spr.i_sepmasks ? spr.i_numb : 1;
    if (spr.i_mask.size() != expected)
      j.Fail("expected " + std::to_string(expected) + " masks (one per image with separate masks, else one)", "masks");
  } else {
    // Object gives an empty object when "mask" is absent, so the default settings apply.
    spr.i_mask = ComputeWith(spr, ReadMaskSettings(j.Object("mask")));
  }
  spr.ComputeBoundingBox();
}

TJson UnpackSprite(CUnpack& u, const std::string& rel, const std::string& stem, const CSprite& spr) {
  TJson j = TJson::object();
  // Keys at their default values are left out, and BuildSprite reads them back as those defaults.
  if (spr.i_xorig != 0 || spr.i_yorig != 0) j["origin"] = {spr.i_xorig, spr.i_yorig};
  TJson images = TJson::array();
  const size_t n = spr.i_bitmap.size();
  for (size_t i = 0; i < n; ++i) {
    if (spr.i_bitmap[i].IsEmpty()) {
      images.push_back(nullptr);
      continue;
    }
    // One image uses the plain stem; more images add an index, for example hero.0 and hero.1 for
    // stem "hero".
    std::string file = u.NewFile("sprites", n == 1 ? stem : stem + "." + std::to_string(i), ".png");
    u.WritePng(file, spr.i_bitmap[i]);
    images.push_back(RelativeTo(rel, file));
  }
  // A sprite with no images writes no "images" key, and Array returns an empty list for an absent
  // key.
  if (n > 0) j["images"] = images;
  if (spr.i_sepmasks) j["separate_masks"] = true;
  // When some settings reproduce the masks, only the settings are written, because building
  // recomputes identical masks. Default settings leave "mask" out entirely.
  if (std::optional<RMaskSettings> s = FindMaskSettings(spr)) {
    TJson settings = WriteMaskSettings(*s);
    if (!settings.empty()) j["mask"] = settings;
    return j;
  }
  TJson masks = TJson::array();
  for (size_t i = 0; i < spr.i_mask.size(); ++i) {
    const TMask& m = spr.i_mask[i];
    TJson entry = TJson::object();
    if (m.i_w > 0 && m.i_h > 0) {
      std::string base = stem + ".mask";
      // The index suffix is added only with several masks: hero.mask, or hero.mask.0, hero.mask.1.
      if (spr.i_mask.size() > 1) base.append(1, '.').append(std::to_string(i));
      std::string file = u.NewFile("sprites", base, ".png");
      u.WritePng(file, MaskToImage(m));
      entry["image"] = RelativeTo(rel, file);
    }
    // The box is always written because the picture does not carry it.
    entry["bbox"] = BoxToJson(m.i_bbox);
    masks.push_back(entry);
  }
  j["masks"] = masks;
  return j;
}

void BuildBackground(CBuild& b, const fs::path& rel, CJsonObject& j, CBackground& back) {
  // An absent or null "image" leaves the bitmap as it is.
  if (std::optional<std::string> image = j.String("image"))
    back.i_bitmap = ReadImageFile(b, b.FileIn(rel, *image, j, j.Where("image")));
}

TJson UnpackBackground(CUnpack& u, const std::string& rel, const std::string& stem, const CBackground& back) {
  TJson j = TJson::object();
  // An empty bitmap writes no "image", so building leaves it empty.
  if (!back.i_bitmap.IsEmpty()) {
    std::string file = u.NewFile("backgrounds", stem, ".png");
    u.WritePng(file, back.i_bitmap);
    j["image"] = RelativeTo(rel, file);
  }
  return j;
}

void BuildFont(CBuild& b, const fs::path& rel, CJsonObject& j, CFont& font) {
  // Each key defaults to the font's current value, so absent keys keep what `font` already holds.
  font.s_name = j.Text("font", font.s_name);
  font.s_size = j.Int("size", font.s_size);
  font.s_bold = j.Bool("bold", font.s_bold);
  font.s_italic = j.Bool("italic", font.s_italic);
  font.s_charset = j.Int("charset", font.s_charset);
  font.s_AntiAlias = j.Int("antialias", font.s_AntiAlias);
  font.s_first = j.Int("first", font.s_first);
  font.s_last = j.Int("last", font.s_last);
  if (j.Has("packed_first")) font.s_packedfirst = j.Int("packed_first", 0);
  // No ready sheet at all: the sheet is rendered from the name as the runtime does.
  // Unpack always writes "glyphs", so a stored sheet never turns into a rendered one.
  if (!j.Has("glyphs") && !j.Has("sheet") && !j.Has("sheet_bytes") && !j.Has("sheet_size")) {
    if (!FontRenderSheet(font)) j.Fail("no installed font matches \"" + Utf16ToUtf8(font.s_name) + "\"", "font");
    return;
  }
  // Glyph keys are character codes as decimal strings, "0" to "255". Finish rejects anything else,
  // such as "256" or "065".
  CJsonObject glyphs = j.Object("glyphs");
  for (int c = 0; c < 256; ++c) {
    const TJson* g = glyphs.Get(std::to_string(c));
    if (!g) continue;
    std::string where = glyphs.Where(std::to_string(c));
    if (!g->is_array() || g->size() != 6) PackFail(j.File(), where + ": expected [x, y, w, h, shift, offset]");
    // The pointers let one loop fill the six parallel arrays at index c.
    int* fields[6] = {&font.s_x[c], &font.s_y[c], &font.s_w[c], &font.s_h[c], &font.s_shift[c], &font.s_offset[c]};
    for (int k = 0; k < 6; ++k) *fields[k] = glyphs.AsInt((*g)[k], where);
  }
  glyphs.Finish();
  std::optional<std::string> sheet = j.String("sheet");
  std::optional<std::string> raw = j.String("sheet_bytes");
  if (sheet && raw) j.Fail("give either \"sheet\" (a picture) or \"sheet_bytes\" (raw bytes), not both");
  if (sheet) {
    // A sheet picture also sets the sheet size from the picture.
    TBitmap32 bm = ReadImageFile(b, b.FileIn(rel, *sheet, j, j.Where("sheet")));
    font.s_bw = bm.s_w;
    font.s_bh = bm.s_h;
    font.s_bytes = SheetFromImage(bm);
  }
  // Raw bytes carry no size, so "sheet_size" must give it.
  if (raw) font.s_bytes = ReadFileBytes(b.b_root / b.FileIn(rel, *raw, j, j.Where("sheet_bytes")));
  if (const TJson* size = j.Get("sheet_size")) {
    if (!size->is_array() || size->size() != 2) j.Fail("expected [width, height]", "sheet_size");
    int w = j.AsInt((*size)[0], j.Where("sheet_size")), h = j.AsInt((*size)[1], j.Where("sheet_size"));
    // With a picture, "sheet_size" must agree with it. With raw bytes, "sheet_size" alone sets the
    // size.
    if (sheet && (w != font.s_bw || h != font.s_bh)) j.Fail("differs from the size of the sheet picture", "sheet_size");
    font.s_bw = w;
    font.s_bh = h;
  }
  // Called after the glyph boxes and sheet are in place.
  font.ComputeHeight();
}

TJson UnpackFont(CUnpack& u, const std::string& rel, const std::string& stem, const CFont& font) {
  // A default font is the reference for optional keys, while name, size, first and last are always
  // written.
  const CFont def;
  TJson j = TJson::object();
  PutText(j, "font", font.s_name);
  j["size"] = font.s_size;
  PutIf(j, "bold", font.s_bold, def.s_bold);
  PutIf(j, "italic", font.s_italic, def.s_italic);
  PutIf(j, "charset", font.s_charset, def.s_charset);
  PutIf(j, "antialias", font.s_AntiAlias, def.s_AntiAlias);
  j["first"] = font.s_first;
  j["last"] = font.s_last;
  // Written only when a packed value is stored and it differs from what EncodeFirst derives from
  // first, charset and antialias.
  if (font.s_packedfirst && *font.s_packedfirst != CFont::EncodeFirst(font.s_first, font.s_charset, font.s_AntiAlias))
    j["packed_first"] = *font.s_packedfirst;
  TJson glyphs = TJson::object();
  for (int c = 0; c < 256; ++c) {
    int v[6] = {font.s_x[c], font.s_y[c], font.s_w[c], font.s_h[c], font.s_shift[c], font.s_offset[c]};
    // An all-zero glyph entry is left out; BuildFont skips absent codes.
    if (std::any_of(v, v + 6, [](int x) { return x != 0; })) glyphs[std::to_string(c)] = v;
  }
  j["glyphs"] = glyphs;
  // Negative sizes clamp to 0, so their cell count is 0 and no picture is written.
  const size_t cells = static_cast<size_t>(std::max(font.s_bw, 0)) * static_cast<size_t>(std::max(font.s_bh, 0));
  // An exact fit is written as a picture, which SheetFromImage turns back into the same bytes.
  if (cells > 0 && font.s_bytes.size() == cells) {
    std::string file = u.NewFile("fonts", stem, ".png");
    u.WritePng(file, SheetToImage(font.s_bw, font.s_bh, font.s_bytes));
    j["sheet"] = RelativeTo(rel, file);
    return j;
  }
  // A sheet whose bytes do not fill its size exactly is kept as it is stored.
  if (!font.s_bytes.empty()) {
    std::string file = u.NewFile("fonts", stem + ".sheet", ".bin");
    u.WriteBytes(file, font.s_bytes);
    j["sheet_bytes"] = RelativeTo(rel, file);
  }
  // Written when either dimension is nonzero, so building restores the size even without bytes.
  if (font.s_bw != 0 || font.s_bh != 0) j["sheet_size"] = {font.s_bw, font.s_bh};
  return j;
}
