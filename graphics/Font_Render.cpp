#include "graphics/Font_Render.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

#include "data/Data_Text.h"
#include "graphics/Font_Class.h"

namespace {

// Larger glyphs would only be clipped by the largest sheet, at a high cost.
constexpr int kMaxEmPixels = 512;
constexpr int kLargestSheet = 2048;
constexpr int kGlyphGap = 2;

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// Text arrives as single-byte codes of the Windows Western code page, where
// 0x80 .. 0x9F are printable characters rather than control codes.
char32_t CodeToUnicode(int c) {
  static const char16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  return c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : static_cast<char32_t>(c);
}

// Pixels per em of a size in points on a 96 dpi screen.
int EmPixels(int size) {
  int points = std::abs(size);
  if (points == 0) points = 12;
  int px = (points * 96 + 36) / 72;
  return std::clamp(px, 1, kMaxEmPixels);
}

struct RFontMetrics {
  int ascent = 0, descent = 0, avgWidth = 0, maxWidth = 0;
};

// One rendered glyph: black box, origin and advance, grey levels 0 .. 64.
struct RGlyph {
  int w = 0, h = 0;
  int left = 0, top = 0;  // glyph origin: from the pen to the box, top above the baseline
  int advance = 0;
  std::vector<uint8_t> grey;
};

int Ceil26(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }
int Round26(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

RFontMetrics ReadMetrics(FT_Face face) {
  RFontMetrics m;
  const FT_Size_Metrics& sm = face->size->metrics;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    // The Windows metrics, which the fonts made to stand in for Windows faces match.
    m.ascent = Ceil26(FT_MulFix(os2->usWinAscent, sm.y_scale));
    m.descent = Ceil26(FT_MulFix(os2->usWinDescent, sm.y_scale));
    m.avgWidth = Round26(FT_MulFix(os2->xAvgCharWidth, sm.x_scale));
  } else {
    m.ascent = Ceil26(sm.ascender);
    m.descent = Ceil26(-sm.descender);
    m.avgWidth = Round26(sm.max_advance) / 2;
  }
  m.maxWidth = Round26(sm.max_advance);
  return m;
}

// 256 grey levels to the 65 levels of the sheet's source.
uint8_t Grey65(unsigned v) { return static_cast<uint8_t>((v * 64 + 127) / 255); }

RGlyph RenderGlyph(FT_Face face, int code, bool emboldenSynthetic) {
  RGlyph g;
  FT_UInt index = FT_Get_Char_Index(face, CodeToUnicode(code));
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return g;
  FT_GlyphSlot slot = face->glyph;
  if (emboldenSynthetic) FT_GlyphSlot_Embolden(slot);
  g.advance = Round26(slot->advance.x);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.width == 0 || bm.rows == 0) return g;
  g.w = static_cast<int>(bm.width);
  g.h = static_cast<int>(bm.rows);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.grey.resize(static_cast<size_t>(g.w) * g.h);
  for (int y = 0; y < g.h; ++y) {
    const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < g.w; ++x) {
      unsigned v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255u : row[x];
      g.grey[static_cast<size_t>(y) * g.w + x] = Grey65(v);
    }
  }
  return g;
}

// Packs glyphs (in the given order) into rows of a sheet w pixels wide; the
// positions go to pos when given. Returns the height used, or INT_MAX when a
// glyph is wider than the sheet.
int PackRows(const CFont& f, const std::vector<int>& order, int w, std::vector<std::pair<int, int>>* pos) {
  int x = 0, y = 0, rowh = 0;
  bool tooWide = false;
  for (int c : order) {
    tooWide = tooWide || f.s_w[c] >= w;
    if (x > 0 && x + f.s_w[c] >= w) {
      x = 0;
      y += rowh + kGlyphGap;
      rowh = 0;
    }
    if (pos) (*pos)[c] = {x, y};
    rowh = std::max(rowh, f.s_h[c]);
    x += f.s_w[c] + kGlyphGap;
  }
  return tooWide ? INT_MAX : y + rowh;
}

// The last of 2048 x 2048, 2048 x 1024, 1024 x 1024, ... that still holds the glyphs.
void ChooseSheetSize(const CFont& f, const std::vector<int>& order, int& w, int& h) {
  w = h = kLargestSheet;
  bool halveHeight = true;
  while (w > 1 || h > 1) {
    int nw = halveHeight ? w : w / 2, nh = halveHeight ? h / 2 : h;
    if (nw < 1 || nh < 1 || PackRows(f, order, nw, nullptr) > nh) break;
    w = nw;
    h = nh;
    halveHeight = !halveHeight;
  }
}

void CopyGlyph(CFont& f, const RGlyph& g, int x, int y) {
  for (int j = 0; j < g.h; ++j) {
    int sy = y + j;
    if (sy < 0 || sy >= f.s_bh) continue;
    for (int i = 0; i < g.w; ++i) {
      int sx = x + i;
      if (sx < 0 || sx >= f.s_bw) continue;
      uint8_t v = g.grey[static_cast<size_t>(j) * g.w + i];
      f.s_bytes[static_cast<size_t>(sy) * f.s_bw + sx] = v < 64 ? static_cast<uint8_t>(v * 4) : 255;
    }
  }
}

struct RFaceCloser {
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};

}  // namespace

std::string FontMatchFile(const std::u16string& name, bool bold, bool italic) {
  static bool ready = [] {
    if (FcInit() != FcTrue) return false;
    std::atexit(FcFini);  // hands back the library's own caches at exit
    return true;
  }();
  if (!ready) return {};
  FcPattern* pat = FcPatternCreate();
  std::string family = Utf16ToUtf8(name);
  if (!family.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  std::string file;
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
    file = reinterpret_cast<const char*>(path);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pat);
  return file;
}

bool FontRenderSheet(CFont& font) {
  font.s_x.fill(0);
  font.s_y.fill(0);
  font.s_w.fill(0);
  font.s_h.fill(0);
  font.s_shift.fill(0);
  font.s_offset.fill(0);
  font.s_bw = font.s_bh = 0;
  font.s_bytes.clear();
  font.s_FontHeight = 0;

  std::string file = FontMatchFile(font.s_name, font.s_bold, font.s_italic);
  FT_Face raw = nullptr;
  if (file.empty() || !Library() || FT_New_Face(Library(), file.c_str(), 0, &raw) != 0) return false;
  std::unique_ptr<FT_FaceRec_, RFaceCloser> face(raw);
  if (FT_Set_Pixel_Sizes(raw, 0, EmPixels(font.s_size)) != 0) return false;
  // Styles the matched file lacks are made up, as the platform's renderer does.
  bool fakeBold = font.s_bold && !(raw->style_flags & FT_STYLE_FLAG_BOLD);
  if (font.s_italic && !(raw->style_flags & FT_STYLE_FLAG_ITALIC)) {
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
    FT_Set_Transform(raw, &shear, nullptr);
  }
  const RFontMetrics m = ReadMetrics(raw);

  const int first = std::clamp(font.s_first, 0, 255), last = std::clamp(font.s_last, 0, 255);
  std::vector<RGlyph> glyphs(256);
  for (int c = first; c <= last; ++c) {
    RGlyph& g = glyphs[c] = RenderGlyph(raw, c, fakeBold);
    if (g.w == 0 || g.h == 0) continue;  // empty glyphs keep all metrics 0
    font.s_w[c] = g.w;
    font.s_h[c] = m.ascent + g.h - g.top;
    font.s_shift[c] = g.advance - std::min(g.left, 0);
    font.s_offset[c] = g.left;
  }
  int spaceWidth = glyphs[32].advance != 0 ? glyphs[32].advance : std::min(m.avgWidth, m.maxWidth);
  if (font.s_h[32] == 0) font.s_h[32] = m.ascent + m.descent;
  if (font.s_w[32] == 0) font.s_w[32] = font.s_shift[32] = spaceWidth;
  // The stored form derives the line height from every glyph; so does a rendered font.
  font.ComputeHeight();

  std::vector<int> order;
  for (int c = first; c <= last; ++c) order.push_back(c);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return font.s_w[a] * font.s_h[a] > font.s_w[b] * font.s_h[b]; });
  ChooseSheetSize(font, order, font.s_bw, font.s_bh);
  std::vector<std::pair<int, int>> pos(256);
  PackRows(font, order, font.s_bw, &pos);
  font.s_bytes.assign(static_cast<size_t>(font.s_bw) * font.s_bh, 0);
  for (int c : order) {
    font.s_x[c] = pos[c].first;
    font.s_y[c] = pos[c].second;
    if (c != 32 && !glyphs[c].grey.empty()) CopyGlyph(font, glyphs[c], pos[c].first, pos[c].second + m.ascent - glyphs[c].top);
  }
  return true;
}

void FontDrawToBitmap(const CFont& font, TBitmap32& bm, int x, int y, std::u16string_view text, TColor32 col) {
  const size_t sheet = static_cast<size_t>(std::max(font.s_bw, 0)) * std::max(font.s_bh, 0);
  if (font.s_bytes.size() < sheet) return;
  for (char16_t ch : text) {
    int c = ch;
    if (c >= font.s_first && c <= font.s_last && c < 256) {
      for (int j = 0; j < font.s_h[c]; ++j)
        for (int i = 0; i < font.s_w[c]; ++i) {
          int sx = font.s_x[c] + i, sy = font.s_y[c] + j;
          if (sx < 0 || sy < 0 || sx >= font.s_bw || sy >= font.s_bh) continue;
          unsigned cover = font.s_bytes[static_cast<size_t>(sy) * font.s_bw + sx];
          int px = x + font.s_offset[c] + i, py = y + j;
          if (cover == 0 || px < 0 || py < 0 || px >= bm.s_w || py >= bm.s_h) continue;
          TColor32 under = bm.GetPixel(px, py);
          auto mix = [cover](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * (255 - cover) + b * cover) / 255); };
          bm.SetPixel(px, py, TColor32{mix(under.b, col.b), mix(under.g, col.g), mix(under.r, col.r), under.a});
        }
    }
    x += font.Advance(c);
  }
}
