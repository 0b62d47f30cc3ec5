// The rich-text reader: the subset games use, and whatever else arrives.
#include <gtest/gtest.h>

#include "data/Data_Text.h"
#include "dialogs/Help_Rtf.h"

namespace {

// Compares through UTF-8 so that failures print readable text.
std::string Plain(const RRtfDocument& d) { return Utf16ToUtf8(d.PlainText()); }

TEST(Rtf, FontsSizesStylesColoursAndAlignment) {
  RRtfDocument d = RtfRead(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman\\fcharset0 Times New Roman;}}"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\r\n"
      "\\pard\\qc\\f1\\fs32\\b Title\\b0\\par\r\n"
      "\\pard\\plain Normal \\i it\\i0  \\ul u\\ulnone  \\cf1 red\\cf0  \\cf2\\b\\i navy\\par\r\n"
      "\\pard\\qr right\\par}");
  ASSERT_EQ(d.d_paragraphs.size(), 3u);
  // The font list holds one more entry than the table, so RTF \f1 is index 2 and \f0 is index 1.
  ASSERT_EQ(d.d_fonts.size(), 3u);
  EXPECT_EQ(Utf16ToUtf8(d.d_fonts[2]), "Times New Roman");
  const RRtfParagraph& t = d.d_paragraphs[0];
  EXPECT_EQ(t.p_align, RTF_CENTER);
  ASSERT_EQ(t.p_runs.size(), 1u);
  EXPECT_EQ(Utf16ToUtf8(t.p_runs[0].r_text), "Title");
  EXPECT_EQ(t.p_runs[0].r_font, 2);
  EXPECT_EQ(t.p_runs[0].r_size, 32);
  EXPECT_TRUE(t.p_runs[0].r_bold);

  const RRtfParagraph& p = d.d_paragraphs[1];
  EXPECT_EQ(p.p_align, RTF_LEFT);
  std::vector<std::pair<std::string, std::string>> looks;  // text, flags
  for (const RRtfRun& r : p.p_runs)
    looks.push_back({Utf16ToUtf8(r.r_text), std::string(r.r_bold ? "b" : "") + (r.r_italic ? "i" : "") +
                                                (r.r_underline ? "u" : "") +
                                                (r.r_color >= 0 ? "c" + std::to_string(r.r_color) : "")});
  // A run ends at each style change; colours pack red + green * 256 + blue * 65536, so navy blue
  // 128 gives 8388608, and \cf0 gives -1, meaning no colour.
  std::vector<std::pair<std::string, std::string>> want = {
      {"Normal ", ""}, {"it", "i"}, {" ", ""}, {"u", "u"}, {" ", ""}, {"red", "c255"}, {" ", ""}, {"navy", "bic8388608"}};
  EXPECT_EQ(looks, want);
  EXPECT_EQ(p.p_runs[0].r_font, 1);  // \plain: the document's default font, Arial
  EXPECT_EQ(d.d_paragraphs[2].p_align, RTF_RIGHT);
}

TEST(Rtf, CharactersAndSkippedParts) {
  struct {
    const char* in;
    const char* text;
  } cases[] = {
      {"{\\rtf1 caf\\'e9 \\'80}", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"{\\rtf1\\uc1 \\u8364?x \\u-3913?}", "\xE2\x82\xACx \xEF\x82\xB7"},
      {"{\\rtf1 a\\{b\\}c\\\\d}", "a{b}c\\d"},
      {"{\\rtf1 a\\tab b\\line c\\~d}", "a\tb\nc\xC2\xA0" "d"},
      {"{\\rtf1{\\*\\generator Writer;}{\\info{\\title T}}{\\pict\\pngblip 89504e47}shown}", "shown"},
      {"{\\rtf1{\\stylesheet{\\s0 Normal;}}x\\par y}", "x\ny"},
      {"plain\r\ntext\n\nend", "plain\ntext\n\nend"},
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(Plain(RtfRead(c.in)), c.text) << c.in;
}

// Unclosed groups read to the end and extra closing braces are ignored; a \' with no digit gives
// nothing and one digit gives that byte; huge numbers, unknown font and colour indexes and a
// 1000-letter control word never drop the text around them.
TEST(Rtf, MalformedInputGivesWhatItCan) {
  struct {
    std::string in;
    const char* text;
  } cases[] = {
      {"{\\rtf1 {{{ a", " a"},
      {"{\\rtf1 a}}}}} b", "a b"},
      {"{\\rtf1 x\\'", "x"},
      {"{\\rtf1 x\\'4", "x\x04"},
      {"{\\rtf1 \\fs99999999999999999 big\\cf99 c\\f77 f}", "bigcf"},
      {"{\\rtf1 \\u99999999999 \\uc-5 z}", "\xEF\xBF\xBDz"},
      {"{\\rtf1 \\" + std::string(1000, 'a') + " w}", "w"},
      {"{\\rtf1{\\fonttbl{\\f0 Unended", ""},
      {"{\\rtf1{\\colortbl;\\red300;}\\cf1 c}", "c"},
  };
  for (auto& c : cases) EXPECT_EQ(Plain(RtfRead(c.in)), c.text) << c.in;
  // Even an absurd \fs is clamped to 400 at most.
  RRtfDocument big = RtfRead("{\\rtf1\\fs99999999999999999 x}");
  EXPECT_LE(big.d_paragraphs[0].p_runs[0].r_size, 400);

  // Nesting far beyond any real document is flattened, not recursed.
  std::string deep = "{\\rtf1 " + std::string(200000, '{') + "deep" + std::string(200000, '}') + "}";
  EXPECT_EQ(Plain(RtfRead(deep)), "deep");
}

}  // namespace
