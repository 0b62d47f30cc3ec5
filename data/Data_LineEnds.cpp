/*
 * Converts UTF-16 game text to UTF-8, making each CR, LF or CR-LF one line feed: "x\r   \n^"
 * becomes "x\n   ^", since a spaces-only line's own feed is dropped.
 */
#include "data/Data_LineEnds.h"

#include "data/Data_Text.h"

std::string TextWithPlatformLineEnds(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t lineStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\n' && i > 0 && text[i - 1] == u'\r') continue;
    if (c == u'\n' && out.size() > lineStart &&
        out.find_first_not_of(u' ', lineStart) == std::u16string::npos)
      continue;
    if (c == u'\r' || c == u'\n') {
      out += u'\n';
      lineStart = out.size();
    } else {
      out += c;
    }
  }
  return Utf16ToUtf8(out);
}
