#pragma once
// The rich text that games carry (the game information, splash texts): our
// own reader of the subset they use. Fonts, sizes, bold, italic, underline,
// colours, paragraphs with their alignment, tabs and line breaks; anything
// else is skipped. Text that is not rich text reads as plain paragraphs.
#include <string>
#include <string_view>
#include <vector>

struct RRtfRun {
  std::u16string r_text;  // "\n" inside a run is a line break, "\t" a tab
  int r_font = 0;         // index into d_fonts
  int r_size = 24;        // half-points
  bool r_bold = false, r_italic = false, r_underline = false;
  int r_color = -1;       // script colour, -1 the document's text colour
  bool operator==(const RRtfRun&) const = default;
};

enum ERtfAlign { RTF_LEFT, RTF_CENTER, RTF_RIGHT, RTF_JUSTIFY };

struct RRtfParagraph {
  int p_align = RTF_LEFT;
  std::vector<RRtfRun> p_runs;
};

struct RRtfDocument {
  std::vector<std::u16string> d_fonts;  // font names; [0] is the default
  std::vector<RRtfParagraph> d_paragraphs;
  // All the text, paragraphs separated by "\n" (for logs and tests).
  std::u16string PlainText() const;
};

// Never fails: bad or hostile input gives as much of the document as can be
// made out. Nesting deeper than a limit is flattened; the text kept is
// bounded by the input's size.
RRtfDocument RtfRead(std::string_view bytes, const std::u16string& defaultFont = u"Arial", int defaultSize = 24);
