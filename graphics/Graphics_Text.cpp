/*
 * Lays out and draws blocks of text using the font and alignment held in file-level state.
 * MarkBreaks turns # and line ends into '\n'. SplitLines then splits the text and, with w >= 0,
 * wraps each line word by word. Layout ties those lines to the selected font, a snapped start
 * point and a line separation. DrawPlain and DrawTransformed place the block by vertical alignment
 * and each line by horizontal alignment, then pass every line to a callback that makes the public
 * drawer's font call.
 */
#include "graphics/Graphics_Text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <functional>

#include "graphics/Font_Class.h"
#include "graphics/Font_Main.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Util.h"

namespace {
// -1 selects the default font; any other value is an index that existed when TextSetFont was
// called.
int g_font = -1;
int g_halign = fa_left;
int g_valign = fa_top;

// Example: 2 stays 2, while 3 or -1 become 0.
int AlignValue(int v) { return v == 1 || v == 2 ? v : 0; }

// Start points are made integral so that glyphs land on whole pixels; the
// small bias keeps values a hair below an integer on it.
double Integral(double v) { return v >= 0 ? std::floor(v + 0.001) : std::floor(v - 0.001); }

// `#` and the line ends become '\n'; `\#` stays a `#`.
std::u16string MarkBreaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t ch = text[i];
    // A backslash escapes only a following #; any other backslash is copied as it is.
    if (ch == u'\\' && i + 1 < text.size() && text[i + 1] == u'#') {
      out += u'#';
      ++i;
    } else if (ch == u'#' || ch == u'\n') {
      out += u'\n';
    } else if (ch == u'\r') {
      // CR LF counts as one break, and so does a lone CR.
      out += u'\n';
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      out += ch;
    }
  }
  return out;
}

// The text up to and including the next space or hyphen, or to the end.
size_t WordEnd(std::u16string_view text, size_t from) {
  size_t i = from;
  while (i < text.size() && text[i] != u' ' && text[i] != u'-') ++i;
  // Example: in "ab cd" starting at 0 the end is 3, so the space stays with the first word; when
  // no separator follows, the text's size is returned.
  return i < text.size() ? i + 1 : i;
}

// Greedy wrap: each line starts with one whole word even when that word alone is wider than w,
// then takes further words while their summed width stays within w.
void WrapLine(const CFont& font, std::u16string_view line, int w, std::vector<std::u16string>& out) {
  size_t pos = 0;
  while (pos < line.size()) {
    size_t end = WordEnd(line, pos);
    std::u16string current(line.substr(pos, end - pos));
    pos = end;
    int64_t width = font.TextWidth(current);
    // A width of exactly w stops the line; the space or hyphen kept with each word counts toward
    // the width.
    while (width < w && pos < line.size()) {
      end = WordEnd(line, pos);
      std::u16string_view word = line.substr(pos, end - pos);
      int64_t ww = font.TextWidth(word);
      if (width + ww > w) break;
      current += word;
      width += ww;
      pos = end;
    }
    out.push_back(std::move(current));
  }
}

using TLineDrawer = std::function<void(const CFont&, double x, double y, const std::u16string& line)>;

struct RBlock {
  const CFont* font = nullptr;
  std::vector<std::u16string> lines;
  int sep = 0;
  double x = 0, y = 0;
};

// The start point is snapped to whole pixels, and sep < 0 means the font's line height.
RBlock Layout(double x, double y, std::u16string_view text, int sep, int w) {
  RBlock b;
  b.font = &SelectFont();
  b.x = Integral(x);
  b.y = Integral(y);
  b.lines = SplitLines(text, w);
  b.sep = sep < 0 ? b.font->s_FontHeight : sep;
  return b;
}

void DrawPlain(double x, double y, std::u16string_view text, int sep, int w, const TLineDrawer& draw) {
  RBlock b = Layout(x, y, text, sep, w);
  int64_t n = static_cast<int64_t>(b.lines.size());
  // This is integer division: 3 lines at sep 15 move the block up 22, not 22.5.
  if (g_valign == fa_middle) b.y -= static_cast<double>((n * b.sep) / 2);
  if (g_valign == fa_bottom) b.y -= static_cast<double>(n * b.sep);
  for (const std::u16string& line : b.lines) {
    int width = b.font->TextWidth(line);
    double px = b.x;
    // The half width uses integer division, so with an odd width the extra pixel lies right of x.
    if (g_halign == fa_center) px -= width / 2;
    if (g_halign == fa_right) px -= width;
    draw(*b.font, px, b.y, line);
    b.y += b.sep;
  }
}

void DrawTransformed(double x, double y, std::u16string_view text, int sep, int w, double xsc, double ysc,
                     double angle, const TLineDrawer& draw) {
  RBlock b = Layout(x, y, text, sep, w);
  // Degrees are turned to radians; lines advance along the rotated downward axis, (sin, cos),
  // scaled by ysc and sep.
  const double c = std::cos(angle * M_PI / 180.0), s = std::sin(angle * M_PI / 180.0);
  const double n = static_cast<double>(b.lines.size());
  if (g_valign == fa_middle) {
    // Example: 2 lines, sep 10, ysc 1 and angle 0 move the block up 10 and not sideways.
    b.y -= RoundInt(n * c * ysc * b.sep / 2);
    b.x -= RoundInt(n * s * ysc * b.sep / 2);
  } else if (g_valign == fa_bottom) {
    b.y -= RoundInt(n * c * ysc * b.sep);
    b.x -= RoundInt(n * s * ysc * b.sep);
  }
  for (const std::u16string& line : b.lines) {
    int width = b.font->TextWidth(line);
    double off = 0;
    if (g_halign == fa_center) off = -RoundInt(xsc * width / 2);
    if (g_halign == fa_right) off = -RoundInt(xsc * width);
    // The alignment offset runs along the rotated text direction, (cos, -sin), so at 90 degrees a
    // right-aligned line shifts down rather than left.
    draw(*b.font, b.x + off * c, b.y - off * s, line);
    b.x += s * ysc * b.sep;
    b.y += c * ysc * b.sep;
  }
}
}  // namespace

// An unknown index falls back to -1, and DefaultFont is called so the default font is built now.
void TextSetFont(int font) {
  if (Fonts().Exists(font)) {
    g_font = font;
    return;
  }
  DefaultFont();
  g_font = -1;
}

int TextGetFont() { return g_font; }
void TextSetHAlign(int halign) { g_halign = AlignValue(halign); }
void TextSetVAlign(int valign) { g_valign = AlignValue(valign); }
int TextHAlign() { return g_halign; }
int TextVAlign() { return g_valign; }

void TextResetState() {
  g_font = -1;
  g_halign = fa_left;
  g_valign = fa_top;
}

namespace {
CFont& DefaultFontStorage() {
  static CFont font;
  return font;
}
}  // namespace

const CFont& DefaultFont() {
  static bool made = false;
  CFont& font = DefaultFontStorage();
  // The glyphs are built once per run; later calls only rebuild the texture.
  if (!made) {
    made = true;
    font.CreateFont(u"Arial", 12, false, false, 32, 127);
  }
  // Made before the device existed, or its texture was released since.
  if (font.s_tex == -1 && Device().Exists()) font.InitTexture();
  return font;
}

void TextFreeTextures() { DefaultFontStorage().FreeTexture(); }

const CFont& SelectFont() {
  // An index that Fonts() no longer holds also falls back to the default font.
  if (CFont* f = Fonts().Get(g_font)) return *f;
  return DefaultFont();
}

std::vector<std::u16string> SplitLines(std::u16string_view text, int w) {
  const CFont& font = SelectFont();
  std::u16string marked = MarkBreaks(text);
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start < marked.size()) {
    size_t end = marked.find(u'\n', start);
    if (end == std::u16string::npos) end = marked.size();
    std::u16string_view line(marked.data() + start, end - start);
    // Empty lines stay as empty entries, and w < 0 keeps every line whole.
    if (w < 0 || line.empty())
      lines.emplace_back(line);
    else
      WrapLine(font, line, w, lines);
    // A final break adds no empty line: "#a" gives "" and "a", while "a#" gives only "a"; empty
    // text gives no lines.
    start = end + 1;
  }
  return lines;
}

int TextBlockWidth(std::u16string_view text, int sep, int w) {
  const CFont& font = SelectFont();
  // Starts at 1, so empty text measures 1 wide.
  int width = 1;
  for (const std::u16string& line : SplitLines(text, w)) width = std::max(width, font.TextWidth(line));
  return width;
}

int TextBlockHeight(std::u16string_view text, int sep, int w) {
  const CFont& font = SelectFont();
  size_t n = SplitLines(text, w).size();
  if (n == 0) return 1;
  if (sep < 0) sep = font.s_FontHeight;
  // Example: 3 lines with font height 16 and sep 20 give 16 + 2 x 20 = 56; the result is clamped
  // to the int range.
  int64_t h = font.s_FontHeight + static_cast<int64_t>(n - 1) * sep;
  return static_cast<int>(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX));
}

void DrawTextBlock(double x, double y, std::u16string_view text, int sep, int w, int col, double alpha) {
  DrawPlain(x, y, text, sep, w, [&](const CFont& f, double px, double py, const std::u16string& line) {
    f.Draw_String(px, py, line, col, alpha);
  });
}

void DrawTextBlockTransformed(double x, double y, std::u16string_view text, int sep, int w, double xsc, double ysc,
                              double angle, int col, double alpha) {
  DrawTransformed(x, y, text, sep, w, xsc, ysc, angle,
                  [&](const CFont& f, double px, double py, const std::u16string& line) {
                    f.Draw_String_Transformed(px, py, line, xsc, ysc, angle, col, alpha);
                  });
}

void DrawTextBlockColor(double x, double y, std::u16string_view text, int sep, int w, int c1, int c2, int c3,
                        int c4, double alpha) {
  DrawPlain(x, y, text, sep, w, [&](const CFont& f, double px, double py, const std::u16string& line) {
    f.Draw_String_Color(px, py, line, c1, c2, c3, c4, alpha);
  });
}

void DrawTextBlockTransformedColor(double x, double y, std::u16string_view text, int sep, int w, double xsc,
                                   double ysc, double angle, int c1, int c2, int c3, int c4, double alpha) {
  DrawTransformed(x, y, text, sep, w, xsc, ysc, angle,
                  [&](const CFont& f, double px, double py, const std::u16string& line) {
                    f.Draw_String_Transformed_Color(px, py, line, xsc, ysc, angle, c1, c2, c3, c4, alpha);
                  });
}
