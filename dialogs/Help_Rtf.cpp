/*
 * Reads rich text into an RRtfDocument of fonts and paragraphs of styled runs, and falls back to
 * plain-text paragraphs when the input does not start with the rich text header. CReader walks the
 * bytes once. Braces push and pop a stack of character and paragraph state. Control words change
 * that state or switch the destination to the font table, the colour table or a skipped group, and
 * every other byte becomes a character added to the last paragraph. Font numbers are mapped to
 * indices into d_fonts, whose entry 0 is the caller's default font, and \cf indices are mapped to
 * packed colours, so a lookup only sees table entries already read.
 */
#include "dialogs/Help_Rtf.h"

#include <cctype>
#include <map>

#include "data/Data_Text.h"

namespace {

// Deepest group nesting kept on the stack. Braces beyond it are only counted in r_flattened and
// neither save nor restore state, so their content continues the enclosing group.
constexpr int kMaxDepth = 200;

// Windows-1252 bytes 0x80 - 0x9F; everything else of the code page is Latin-1.
constexpr char16_t kCp1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                  0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
// Maps one code-page byte to UTF-16: the 32-entry table covers 0x80 to 0x9F, and every other byte
// keeps its value.
char16_t FromByte(uint8_t b) { return b >= 0x80 && b < 0xA0 ? kCp1252[b - 0x80] : static_cast<char16_t>(b); }

// Where characters go: body text, nowhere (ignored groups), the font-name buffer, or the colour
// table.
enum EDest { DEST_TEXT, DEST_SKIP, DEST_FONTTBL, DEST_COLORTBL };

struct RState {
  RRtfRun run;  // character properties (text unused)
  int align = RTF_LEFT;
  EDest dest = DEST_TEXT;
  int uc = 1;   // bytes to skip after \u
};

class CReader {
 public:
  // The caller's font becomes d_fonts[0], and the document starts with one empty paragraph, so
  // Char and Paragraph can always use d_paragraphs.back().
  CReader(std::string_view in, const std::u16string& font, int size) : r_in(in) {
    r_doc.d_fonts.push_back(font);
    r_defaultSize = size;
    r_state.run.r_size = size;
    r_doc.d_paragraphs.emplace_back();
  }

  RRtfDocument Read() {
    while (r_pos < r_in.size()) {
      char c = r_in[r_pos++];
      if (c == '{') {
        Push();
      } else if (c == '}') {
        Pop();
      } else if (c == '\\') {
        Control();
      } else if (c == '\r' || c == '\n') {
        continue;
      } else {
        Char(FromByte(static_cast<uint8_t>(c)));
      }
    }
    // A font name not closed by ';' before the input ends is still registered.
    FlushFontName();
    // A document ends with its last paragraph mark; drop the empty one after it.
    if (r_doc.d_paragraphs.size() > 1 && r_doc.d_paragraphs.back().p_runs.empty()) r_doc.d_paragraphs.pop_back();
    return std::move(r_doc);
  }

 private:
  void Push() {
    if (r_stack.size() >= kMaxDepth) {
      ++r_flattened;
      return;
    }
    r_stack.push_back(r_state);
    r_groupStart = true;
  }
  // Flattened braces are unwound first. Then a font table being left has its last name flushed,
  // and a '}' with an empty stack changes nothing more.
  void Pop() {
    if (r_flattened > 0) {
      --r_flattened;
      return;
    }
    bool fonts = r_state.dest == DEST_FONTTBL;
    if (fonts) FlushFontName();
    if (r_stack.empty()) return;
    r_state = r_stack.back();
    r_stack.pop_back();
    // The default font is resolved from \deff only when the group closed is the font table itself,
    // not a group nested in it; text still on font 0 switches to it.
    if (fonts && r_state.dest != DEST_FONTTBL) {
      // The table is known now: the document's default font can be named.
      r_defaultFont = FontIndex(r_deffNumber);
      if (r_state.run.r_font == 0) r_state.run.r_font = r_defaultFont;
    }
  }

  void Char(char16_t c) {
    r_groupStart = false;
    switch (r_state.dest) {
      case DEST_SKIP: return;
      case DEST_FONTTBL:
        if (c == u';') FlushFontName();
        else if (r_fontNumber >= 0) r_fontName += c;
        return;
      case DEST_COLORTBL:
        // Each ';' ends one colour entry. With \red255\green128\blue0 it stores 255 | 128 << 8 =
        // 33023; an entry with no components stores -1.
        if (c == u';') {
          r_colors.push_back(r_colorSet ? (r_red | r_green << 8 | r_blue << 16) : -1);
          r_red = r_green = r_blue = 0;
          r_colorSet = false;
        }
        return;
      case DEST_TEXT: break;
    }
    RRtfParagraph& p = r_doc.d_paragraphs.back();
    // The paragraph takes the alignment in force at its most recent character.
    p.p_align = r_state.align;
    RRtfRun props = r_state.run;
    // Consecutive characters with the same look share a run. Any change of font, size, style or
    // colour starts a new run, which copies the current properties with empty text.
    if (p.p_runs.empty() || !SameLook(p.p_runs.back(), props)) {
      props.r_text.clear();
      p.p_runs.push_back(props);
    }
    p.p_runs.back().r_text += c;
  }

  static bool SameLook(const RRtfRun& a, const RRtfRun& b) {
    return a.r_font == b.r_font && a.r_size == b.r_size && a.r_bold == b.r_bold && a.r_italic == b.r_italic &&
           a.r_underline == b.r_underline && a.r_color == b.r_color;
  }

  // \par is ignored outside body text. The closing paragraph keeps the current alignment, and the
  // new paragraph starts with it.
  void Paragraph() {
    if (r_state.dest != DEST_TEXT) return;
    r_doc.d_paragraphs.back().p_align = r_state.align;
    r_doc.d_paragraphs.emplace_back();
    r_doc.d_paragraphs.back().p_align = r_state.align;
  }

  // Registers the buffered name under the number read from \fN, with spaces trimmed at both ends.
  // An empty name is not registered, so that number keeps mapping to font 0. The buffer is reset
  // in every case.
  void FlushFontName() {
    if (r_fontNumber >= 0) {
      std::u16string name = r_fontName;
      while (!name.empty() && name.front() == u' ') name.erase(0, 1);
      while (!name.empty() && name.back() == u' ') name.pop_back();
      if (!name.empty()) {
        r_fontIndex[r_fontNumber] = static_cast<int>(r_doc.d_fonts.size());
        r_doc.d_fonts.push_back(name);
      }
    }
    r_fontNumber = -1;
    r_fontName.clear();
  }

  // Numbers not in the table, including any used before the table was read, give 0, which is the
  // caller's default font.
  int FontIndex(long n) {
    auto it = r_fontIndex.find(n);
    return it == r_fontIndex.end() ? 0 : it->second;
  }

  // A backslash at the very end of the input is dropped. A non-letter forms a one-character
  // control symbol; letters form a control word with an optional signed number.
  void Control() {
    if (r_pos >= r_in.size()) return;
    char c = r_in[r_pos];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++r_pos;
      switch (c) {
        case '\\': case '{': case '}': Char(static_cast<char16_t>(c)); break;
        case '~': Char(0xA0); break;
        case '_': Char(u'-'); break;
        case '-': break;
        case '*': r_state.dest = DEST_SKIP; break;
        // Takes up to two hex digits, so \'e9 gives byte 0xE9. \'g gives nothing and leaves 'g' to
        // be read as text.
        case '\'': {
          int v = 0, n = 0;
          while (n < 2 && r_pos < r_in.size() && std::isxdigit(static_cast<unsigned char>(r_in[r_pos]))) {
            char h = r_in[r_pos++];
            v = v * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
            ++n;
          }
          if (n > 0) Char(FromByte(static_cast<uint8_t>(v)));
          break;
        }
        // A backslash before a line end is a paragraph mark.
        case '\r': case '\n': Paragraph(); break;
        default: break;
      }
      return;
    }
    // Only the first 32 letters are kept and the rest are skipped, so an overlong word matches
    // nothing.
    std::string word;
    while (r_pos < r_in.size() && std::isalpha(static_cast<unsigned char>(r_in[r_pos])) && word.size() < 32)
      word += r_in[r_pos++];
    while (r_pos < r_in.size() && std::isalpha(static_cast<unsigned char>(r_in[r_pos]))) ++r_pos;
    bool hasNum = false;
    bool neg = false;
    long num = 0;
    if (r_pos < r_in.size() && r_in[r_pos] == '-') {
      neg = true;
      ++r_pos;
    }
    // Only the first nine digits count, which keeps num within a long: \fs1234567890 reads as
    // 123456789.
    int digits = 0;
    while (r_pos < r_in.size() && std::isdigit(static_cast<unsigned char>(r_in[r_pos]))) {
      if (digits < 9) num = num * 10 + (r_in[r_pos] - '0');
      ++digits;
      ++r_pos;
      hasNum = true;
    }
    if (neg) num = -num;
    // One space after a control word is its delimiter, not text.
    if (r_pos < r_in.size() && r_in[r_pos] == ' ') ++r_pos;
    bool groupStart = r_groupStart;
    r_groupStart = false;
    Word(word, hasNum, num, groupStart);
  }

  void Word(const std::string& w, bool hasNum, long n, bool) {
    // A switch with no number or a nonzero number turns on: \b and \b1 set bold, \b0 clears it.
    bool on = !hasNum || n != 0;
    RRtfRun& run = r_state.run;
    if (w == "fonttbl") { r_state.dest = DEST_FONTTBL; return; }
    if (w == "colortbl") { r_state.dest = DEST_COLORTBL; r_colors.clear(); return; }
    // Characters in these groups are dropped; any state set inside them ends when the group
    // closes.
    if (w == "stylesheet" || w == "info" || w == "pict" || w == "object" || w == "header" || w == "footer" ||
        w == "headerl" || w == "headerr" || w == "footerl" || w == "footerr" || w == "footnote" ||
        w == "listtable" || w == "listoverridetable" || w == "generator" || w == "themedata" ||
        w == "colorschememapping" || w == "latentstyles" || w == "datastore" || w == "xmlnstbl" ||
        w == "rsidtbl" || w == "mmathPr" || w == "fldinst" || w == "bkmkstart" || w == "bkmkend") {
      r_state.dest = DEST_SKIP;
      return;
    }
    // Inside the font table only \fN matters: it closes the previous name and starts collecting a
    // new one.
    if (r_state.dest == DEST_FONTTBL) {
      if (w == "f") {
        FlushFontName();
        r_fontNumber = n;
      }
      return;
    }
    if (r_state.dest == DEST_COLORTBL) {
      // Components are masked to one byte, so \red256 stores 0.
      if (w == "red") r_red = static_cast<int>(n & 255), r_colorSet = true;
      else if (w == "green") r_green = static_cast<int>(n & 255), r_colorSet = true;
      else if (w == "blue") r_blue = static_cast<int>(n & 255), r_colorSet = true;
      return;
    }
    if (w == "par") Paragraph();
    else if (w == "line") Char(u'\n');
    else if (w == "tab") Char(u'\t');
    else if (w == "emdash") Char(0x2014);
    else if (w == "endash") Char(0x2013);
    else if (w == "bullet") Char(0x2022);
    else if (w == "lquote") Char(0x2018);
    else if (w == "rquote") Char(0x2019);
    else if (w == "ldblquote") Char(0x201C);
    else if (w == "rdblquote") Char(0x201D);
    else if (w == "pard") r_state.align = RTF_LEFT;
    else if (w == "ql") r_state.align = RTF_LEFT;
    else if (w == "qc") r_state.align = RTF_CENTER;
    else if (w == "qr") r_state.align = RTF_RIGHT;
    else if (w == "qj") r_state.align = RTF_JUSTIFY;
    else if (w == "plain") {
      // \plain resets to the document defaults rather than to an empty run, so once the font table
      // is read it uses the \deff font.
      run = RRtfRun();
      run.r_size = r_defaultSize;
      run.r_font = r_defaultFont;
    } else if (w == "b") run.r_bold = on;
    else if (w == "i") run.r_italic = on;
    else if (w == "ul") run.r_underline = on;
    else if (w == "ulnone") run.r_underline = false;
    else if (w == "f") run.r_font = FontIndex(n);
    else if (w == "deff") r_deffNumber = n;
    else if (w == "fs" && hasNum) run.r_size = n < 2 ? 2 : n > 400 ? 400 : static_cast<int>(n);
    else if (w == "cf") {
      // \cf0 and indices outside the table give -1, the document's text colour; \cf2 takes
      // r_colors[2].
      run.r_color = n > 0 && n < static_cast<long>(r_colors.size()) ? r_colors[n] : -1;
    } else if (w == "uc" && hasNum) r_state.uc = n < 0 ? 0 : n > 8 ? 8 : static_cast<int>(n);
    else if (w == "u" && hasNum) {
      // Negative values are the upper half of the 16-bit range.
      long v = n < 0 ? n + 65536 : n;
      Char(v < 0 || v > 0xFFFF ? char16_t(0xFFFD) : static_cast<char16_t>(v));
      SkipFallback();
    }
  }

  // After \u the next uc characters are the fallback for readers without Unicode.
  void SkipFallback() {
    int left = r_state.uc;
    while (left > 0 && r_pos < r_in.size()) {
      char c = r_in[r_pos];
      if (c == '{' || c == '}') break;
      if (c == '\\') {
        if (r_pos + 1 < r_in.size() && r_in[r_pos + 1] == '\'') {
          r_pos += 2;
          for (int k = 0; k < 2 && r_pos < r_in.size() && std::isxdigit(static_cast<unsigned char>(r_in[r_pos])); ++k)
            ++r_pos;
          --left;
          continue;
        }
        break;  // a control word ends the fallback
      }
      ++r_pos;
      --left;
    }
  }

  // Input starting at the rich text header; the viewed bytes must outlive Read.
  std::string_view r_in;
  size_t r_pos = 0;
  RRtfDocument r_doc;
  RState r_state;
  std::vector<RState> r_stack;
  // Braces opened past kMaxDepth; each '}' pays these back before popping the stack.
  int r_flattened = 0;
  bool r_groupStart = false;
  // Size and font that \plain restores. r_defaultFont is set only when the font table closes, so a
  // \deff after the table does not change it.
  int r_defaultSize = 24;
  int r_defaultFont = 0;
  long r_deffNumber = 0;
  // font table
  long r_fontNumber = -1;
  // Font number being named (-1 when none), its name so far, and the map from document font
  // numbers to d_fonts indices.
  std::u16string r_fontName;
  std::map<long, int> r_fontIndex;
  // colour table
  std::vector<int> r_colors;
  // Components of the colour entry being read; r_colorSet tells an entry with values from an empty
  // one.
  int r_red = 0, r_green = 0, r_blue = 0;
  bool r_colorSet = false;
};

// Decodes with TextFromFileBytes and splits at CR LF, lone CR or LF into one paragraph per line,
// each with at most one run in the caller's size and font 0. "a\r\nb\n" gives two paragraphs;
// "a\n\nb" gives three, the middle one with no runs.
RRtfDocument ReadPlain(std::string_view bytes, const std::u16string& font, int size) {
  RRtfDocument doc;
  doc.d_fonts.push_back(font);
  std::u16string text = TextFromFileBytes(bytes);
  RRtfParagraph p;
  RRtfRun run;
  run.r_size = size;
  auto flush = [&] {
    p.p_runs.clear();
    if (!run.r_text.empty()) p.p_runs.push_back(run);
    doc.d_paragraphs.push_back(p);
    run.r_text.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      flush();
    } else if (c == u'\n') {
      flush();
    } else {
      run.r_text += c;
    }
  }
  // A last line without a line end is kept, and empty input still gives one empty paragraph.
  if (!run.r_text.empty() || doc.d_paragraphs.empty()) flush();
  return doc;
}

}  // namespace

std::u16string RRtfDocument::PlainText() const {
  std::u16string out;
  for (size_t i = 0; i < d_paragraphs.size(); ++i) {
    if (i) out += u'\n';
    for (const RRtfRun& r : d_paragraphs[i].p_runs) out += r.r_text;
  }
  return out;
}

// Leading whitespace is skipped before the check for the five-byte "{\rtf" header. Anything else,
// including empty input, is read as plain text.
RRtfDocument RtfRead(std::string_view bytes, const std::u16string& defaultFont, int defaultSize) {
  size_t start = 0;
  while (start < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[start]))) ++start;
  if (bytes.substr(start, 5) != "{\\rtf") return ReadPlain(bytes, defaultFont, defaultSize);
  return CReader(bytes.substr(start), defaultFont, defaultSize).Read();
}
