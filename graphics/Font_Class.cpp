/*
 * Keeps a font as 256 per-code metric records, drawn either from an alpha glyph sheet turned into
 * a texture or from the images of a sprite. Stream loading and saving walk the same field order:
 * version, name, size, style, the packed first-character Integer, last, 256 six-Integer records,
 * and then the sheet size and bytes. The drawing routines move a pen along the rotated baseline,
 * using Advance for each step and DrawGlyph for each code the font covers. ConvertString
 * reinterprets low bytes through iconv using the code page of the font's character set.
 */
#include "graphics/Font_Class.h"

#include <iconv.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "graphics/Font_Render.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Sprite_Main.h"

namespace {
// Checked on load and written on save.
constexpr int32_t kFontVersion = 800;

double Radians(double degrees) { return degrees * M_PI / 180.0; }

// The code page of a character set; the system's is the Western one here.
const char* CodePageOf(int charset) {
  // Charset 1, which DecodeFirst and CreateFont use by default, falls to the default case like any
  // value not listed.
  switch (charset) {
    case 128: return "CP932";
    case 129: return "CP949";
    case 130: return "JOHAB";
    case 134: return "CP936";
    case 136: return "BIG5";
    case 161: return "CP1253";
    case 162: return "CP1254";
    case 163: return "CP1258";
    case 177: return "CP1255";
    case 178: return "CP1256";
    case 186: return "CP1257";
    case 204: return "CP1251";
    case 222: return "TIS-620";
    case 238: return "CP1250";
    default: return "CP1252";
  }
}

std::u16string Decode(const std::string& bytes, const char* codepage) {
  iconv_t cd = iconv_open("UTF-16LE", codepage);
  // When iconv does not know the code page, the Western one is tried instead.
  if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-16LE", "CP1252");
  // When no converter opens, each byte is widened to one char16_t unchanged.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::u16string(bytes.begin(), bytes.end());
  std::u16string out;
  // iconv needs a mutable input pointer, so the bytes are copied first.
  std::string in = bytes;
  char* src = in.data();
  size_t left = in.size();
  std::vector<char16_t> buf(in.size() * 2 + 8);
  while (left > 0) {
    char* dst = reinterpret_cast<char*>(buf.data());
    size_t room = buf.size() * sizeof(char16_t);
    size_t r = iconv(cd, &src, &left, &dst, &room);
    // Whatever iconv converted before it stopped is kept.
    out.append(buf.data(), reinterpret_cast<char16_t*>(dst) - buf.data());
    if (r == static_cast<size_t>(-1) && left > 0) {
      // A byte the code page does not define (or a cut sequence) is dropped.
      ++src;
      --left;
    }
  }
  // The converter handle is released only on this path; the early return above never opened one.
  iconv_close(cd);
  return out;
}
}  // namespace

void CFont::Clear() {
  FreeTexture();
  *this = CFont();
}

void CFont::Assign(const CFont& obj) {
  if (&obj == this) return;
  // The texture is freed before the copy because the assignment replaces s_tex.
  FreeTexture();
  *this = obj;
  // The copy holds the source's handle here, and InitTexture's FreeTexture would otherwise release
  // the source's texture.
  s_tex = -1;
  InitTexture();
}

void CFont::DecodeFirst(int32_t packed, int& first, int& charset, int& antialias) {
  uint32_t u = static_cast<uint32_t>(packed);
  first = static_cast<int>(u & 0xFFFF);
  int cs = static_cast<int>((u >> 16) & 0xFF);
  charset = cs != 0 ? cs : 1;
  // The top byte is read unsigned, so negative packed values work too. Example: 0x02010020 gives
  // first 32, charset 1 and anti-alias 1, while 0x00000020 gives first 32, charset 1 and
  // anti-alias 3.
  antialias = u > 16777215u ? static_cast<int>(u >> 24) - 1 : 3;
}

int32_t CFont::EncodeFirst(int first, int charset, int antialias) {
  uint32_t u = static_cast<uint32_t>(first) & 0xFFFF;
  u |= (static_cast<uint32_t>(charset) & 0xFF) << 16;
  u |= (static_cast<uint32_t>(antialias + 1) & 0xFF) << 24;
  return static_cast<int32_t>(u);
}

void CFont::ComputeHeight() {
  // The maximum is taken over all 256 heights, including codes outside first..last.
  s_FontHeight = *std::max_element(s_h.begin(), s_h.end());
}

bool CFont::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != kFontVersion) return false;
  s_name = str.ReadString();
  s_size = str.ReadInteger();
  s_bold = str.ReadBoolean();
  s_italic = str.ReadBoolean();
  s_packedfirst = str.ReadInteger();
  // The fields are decoded at once, so SaveToStream can compare them with the stored Integer.
  DecodeFirst(*s_packedfirst, s_first, s_charset, s_AntiAlias);
  s_last = str.ReadInteger();
  // Always 256 records, whatever first and last are.
  for (int i = 0; i < 256; ++i) {
    s_x[i] = str.ReadInteger();
    s_y[i] = str.ReadInteger();
    s_w[i] = str.ReadInteger();
    s_h[i] = str.ReadInteger();
    s_shift[i] = str.ReadInteger();
    s_offset[i] = str.ReadInteger();
  }
  s_bw = str.ReadInteger();
  s_bh = str.ReadInteger();
  s_bytes = str.ReadStream().s_data;
  // No texture is made here; s_tex stays -1 until InitTexture is called.
  ComputeHeight();
  return true;
}

void CFont::SaveToStream(CStream& str) const {
  str.WriteInteger(kFontVersion);
  str.WriteString(s_name);
  str.WriteInteger(s_size);
  str.WriteBoolean(s_bold);
  str.WriteBoolean(s_italic);
  int32_t packed = EncodeFirst(s_first, s_charset, s_AntiAlias);
  // A stored 0x00000020 decodes to charset 1 and anti-alias 3, but EncodeFirst would write
  // 0x04010020. Reusing the stored value while the fields still match keeps the written Integer
  // identical to the one read.
  if (s_packedfirst) {
    int f, c, a;
    DecodeFirst(*s_packedfirst, f, c, a);
    if (f == s_first && c == s_charset && a == s_AntiAlias) packed = *s_packedfirst;
  }
  str.WriteInteger(packed);
  str.WriteInteger(s_last);
  for (int i = 0; i < 256; ++i) {
    str.WriteInteger(s_x[i]);
    str.WriteInteger(s_y[i]);
    str.WriteInteger(s_w[i]);
    str.WriteInteger(s_h[i]);
    str.WriteInteger(s_shift[i]);
    str.WriteInteger(s_offset[i]);
  }
  str.WriteInteger(s_bw);
  str.WriteInteger(s_bh);
  // The sheet is written as a size Integer followed by the raw bytes.
  str.WriteInteger(static_cast<int32_t>(s_bytes.size()));
  str.WriteBytes(s_bytes.data(), s_bytes.size());
}

// Making fonts ------------------------------------------------------------------

void CFont::CreateFont(const std::u16string& name, int size, bool bold, bool italic, int first, int last) {
  Clear();
  s_name = name;
  s_size = size;
  s_bold = bold;
  s_italic = italic;
  // first is raised to 0 and last is capped at 255, so Covers stays within the arrays.
  s_first = std::max(first, 0);
  s_last = std::min(last, 255);
  s_charset = 1;
  s_AntiAlias = 3;
  // The sheet must be rendered first, because InitTexture needs s_bw, s_bh and s_bytes.
  FontRenderSheet(*this);
  InitTexture();
}

void CFont::CreateFromSprite(int ind, int first, bool prop, int sep) {
  Clear();
  const CSprite* spr = Sprites().Get(ind);
  // With no sprite, the font stays cleared and s_spr stays -1.
  if (!spr) return;
  s_spr = ind;
  s_first = std::clamp(first, 0, 255);
  // Example: first 65 with 26 images gives last 90; first 250 with 26 images is capped at 255.
  s_last = std::min(s_first + spr->i_numb - 1, 255);
  const int w = spr->GetWidth(), h = spr->GetHeight();
  for (int c = s_first; c <= s_last; ++c) {
    RRect box = prop ? spr->GetBoundingBoxImg(c - s_first) : RRect{0, 0, w, h};
    s_h[c] = h;
    // Example: with box left 2, right 9 and sep 1, the advance is 8. The offset of -2 draws the
    // image two pixels left, so its first solid column lands on the pen.
    s_shift[c] = box.right + sep - box.left;
    s_offset[c] = -box.left;
  }
  s_FontHeight = h;
  s_charset = 1;
  s_AntiAlias = 0;
}

void CFont::InitTexture() {
  FreeTexture();
  // Sprite fonts draw through their sprite, and a font without a name has no sheet.
  if (IsSpriteFont() || s_name.empty()) return;
  // A stored sheet may claim more than it holds or than any texture can be.
  if (s_bw <= 0 || s_bh <= 0 || !Device().Exists()) return;
  // When the sheet is too large or no device exists, no texture is made.
  if (s_bw > Device().MaxTextureSize() || s_bh > Device().MaxTextureSize()) return;
  size_t need = static_cast<size_t>(s_bw) * s_bh;
  // A short sheet is padded with zero alpha. Example: a 10 x 10 sheet with 60 bytes gets 40
  // transparent bytes.
  if (s_bytes.size() >= need) {
    s_tex = TextureFromAlpha(s_bw, s_bh, s_bytes.data());
  } else {
    std::vector<uint8_t> padded(s_bytes);
    padded.resize(need, 0);
    s_tex = TextureFromAlpha(s_bw, s_bh, padded.data());
  }
  TexturePreload(s_tex);
}

void CFont::FreeTexture() {
  if (s_tex != -1) ::FreeTexture(s_tex);
  s_tex = -1;
}

// Measuring and drawing -----------------------------------------------------------

int CFont::Advance(int c) const {
  // An uncovered code moves the pen like a space, or like the first code when space is not
  // covered.
  if (Covers(c)) return s_shift[c];
  if (Covers(32)) return s_shift[32];
  return s_first >= 0 && s_first < 256 ? s_shift[s_first] : 0;
}

int CFont::TextWidth(std::u16string_view str) const {
  // Stored advances can be anything; the sum must not overflow.
  int64_t w = 0;
  for (char16_t ch : str) w += Advance(ch);
  // Example: two advances of 2000000000 sum to 4000000000, which is clamped to INT32_MAX.
  return static_cast<int>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
}

void CFont::DrawGlyph(int c, double x, double y, double xsc, double ysc, double angle, int c1, int c2, int c3,
                      int c4, double alpha, bool general) const {
  // Uncovered codes draw nothing, though the callers still advance the pen past them.
  if (!Covers(c)) return;
  if (IsSpriteFont()) {
    const CSprite* spr = Sprites().Get(s_spr);
    if (!spr) return;  // the sprite was deleted
    // The general path draws the whole image with four corner colours; the plain path uses c1
    // alone.
    if (general)
      spr->DrawGeneral(c - s_first, 0, 0, spr->GetWidth(), spr->GetHeight(), x, y, xsc, ysc, angle, c1, c2, c3,
                       c4, alpha);
    else
      spr->Draw(c - s_first, x, y, xsc, ysc, angle, c1, alpha);
    return;
  }
  // The glyph's rectangle on the sheet texture is its source region.
  DrawTextureGeneral(s_tex, s_x[c], s_y[c], s_w[c], s_h[c], x, y, xsc, ysc, Radians(angle), c1, c2, c3, c4,
                     alpha);
}

void CFont::Draw_String(double x, double y, std::u16string_view str, int col, double alpha) const {
  Draw_String_Transformed(x, y, str, 1, 1, 0, col, alpha);
}

void CFont::Draw_String_Transformed(double x, double y, std::u16string_view str, double xsc, double ysc,
                                    double angle, int col, double alpha) const {
  // y is subtracted, so the pen moves along (cos, -sin) of the angle in a y-down space.
  const double c = std::cos(Radians(angle)), s = std::sin(Radians(angle));
  for (char16_t ch : str) {
    if (Covers(ch)) {
      // The glyph offset is scaled by xsc and rotated along with the line.
      double off = xsc * s_offset[ch];
      DrawGlyph(ch, x + off * c, y - off * s, xsc, ysc, angle, col, col, col, col, alpha, false);
    }
    double a = Advance(ch) * xsc;
    x += a * c;
    y -= a * s;
  }
}

void CFont::Draw_String_Color(double x, double y, std::u16string_view str, int c1, int c2, int c3, int c4,
                              double alpha) const {
  Draw_String_Transformed_Color(x, y, str, 1, 1, 0, c1, c2, c3, c4, alpha);
}

void CFont::Draw_String_Transformed_Color(double x, double y, std::u16string_view str, double xsc, double ysc,
                                          double angle, int c1, int c2, int c3, int c4, double alpha) const {
  const double c = std::cos(Radians(angle)), s = std::sin(Radians(angle));
  // at maps a pen distance to a fraction of the whole line. Example: two codes with advance 10
  // give a total of 20; the first glyph spans 0 to 0.5 and the second spans 0.5 to 1.
  const double total = TextWidth(str);
  // The gradient runs across the line's own width.
  auto at = [&](double d) { return total != 0 ? d / total : 0.0; };
  double d = 0;
  for (char16_t ch : str) {
    int a = Advance(ch);
    if (Covers(ch)) {
      double off = xsc * s_offset[ch];
      // The top edge mixes c1 to c2 and the bottom edge mixes c4 to c3, sampled at the glyph's
      // left (d) and right (d + a) pen distances.
      DrawGlyph(ch, x + off * c, y - off * s, xsc, ysc, angle, ColourMerge(c1, c2, at(d)),
                ColourMerge(c1, c2, at(d + a)), ColourMerge(c4, c3, at(d + a)), ColourMerge(c4, c3, at(d)), alpha,
                true);
    }
    x += a * xsc * c;
    y -= a * xsc * s;
    d += a;
  }
}

std::u16string CFont::ConvertString(std::u16string_view msg) const {
  std::string bytes;
  bytes.reserve(msg.size());
  // Only the low byte is kept. Example: U+01E9 becomes the byte 0xE9 before decoding.
  for (char16_t ch : msg) bytes.push_back(static_cast<char>(ch & 0xFF));
  return Decode(bytes, CodePageOf(s_charset));
}
