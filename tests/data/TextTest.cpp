#include <gtest/gtest.h>

#include "data/Data_LineEnds.h"
#include "data/Data_Text.h"

TEST(Text, Utf8RoundTripKeepsEveryPlane) {
  std::string utf8 = "A\xC3\xA9\xE2\x98\xBA\xF0\x9F\x98\x80";  // A, e-acute, smiley, emoji
  std::u16string wide = Utf8ToUtf16(utf8);
  EXPECT_EQ(wide, (std::u16string{u'A', 0xE9, 0x263A, 0xD83D, 0xDE00}));
  EXPECT_EQ(Utf16ToUtf8(wide), utf8);
}

TEST(Text, MalformedUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(Utf8ToUtf16("a\xC3"), (std::u16string{u'a', 0xFFFD}));
  EXPECT_EQ(Utf8ToUtf16("\xFF" "b"), (std::u16string{0xFFFD, u'b'}));
}

TEST(Text, Latin1KeepsLowByte) {
  EXPECT_EQ(Utf16ToLatin1(u"\u263A\u00E9"), std::string("\x3A\xE9"));
  EXPECT_EQ(Latin1ToUtf16("\xE9"), std::u16string(1, 0xE9));
}

// Messages written to a terminal or log: every line ends with one line feed.
TEST(Text, PlatformLineEnds) {
  const struct {
    std::u16string in;
    std::string out;
  } cases[] = {
      {u"a\rb", "a\nb"},
      {u"a\r\nb", "a\nb"},
      {u"a\nb", "a\nb"},
      {u"a\r\r\nb\r", "a\n\nb\n"},
      // The excerpt of a line of CR LF code begins with that line's line feed.
      {u"line 2:\r   \nb = ;\r      ^\rat", "line 2:\n   b = ;\n      ^\nat"},
      {u"\n\n", "\n\n"},
      {u"caf\u00e9", "caf\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextWithPlatformLineEnds(c.in), c.out) << Utf16ToUtf8(c.in);
}
