/*
 * Tests the string built-ins for one-based positions, clamping of out-of-range counts and
 * positions, case and filter rules that touch only ASCII letters and digits, and lengths counted
 * in UTF-16 units.
 */
#include <gtest/gtest.h>

#include "tests/script_functions/Call.h"

namespace {
// A non-string result is flagged, but its text is still returned so the comparison also runs.
std::string CallText(const char* name, std::initializer_list<RValue> args) {
  RValue r = Call(name, args);
  EXPECT_TRUE(r.IsString()) << name;
  return Text(r);
}
}  // namespace

TEST(Strings, OneBasedPositions) {
  // In string_copy a start of 0 acts as 1, while string_delete at 0 removes nothing. Counts and
  // positions past either end are clamped, and a negative count gives "".
  struct { const char* f; std::initializer_list<RValue> args; const char* expected; } cases[] = {
      {"string_copy", {S("hello"), 0, 2}, "he"},
      {"string_copy", {S("hello"), 4, 10}, "lo"},
      {"string_copy", {S("hello"), 6, 1}, ""},
      {"string_copy", {S("hello"), 2, -1}, ""},
      {"string_char_at", {S("hello"), 9}, ""},
      {"string_char_at", {S("hello"), 1}, "h"},
      {"string_delete", {S("hello"), 2, 2}, "hlo"},
      {"string_delete", {S("hello"), 0, 2}, "hello"},
      {"string_delete", {S("hello"), 4, 99}, "hel"},
      {"string_insert", {S("XY"), S("abc"), 2}, "aXYbc"},
      {"string_insert", {S("XY"), S("abc"), -5}, "XYabc"},
      {"string_insert", {S("XY"), S("abc"), 99}, "abcXY"},
  };
  for (auto& c : cases) EXPECT_EQ(CallText(c.f, c.args), c.expected) << c.f;
  // string_pos gives the one-based index of the first match, or 0 when there is none or the needle
  // is empty.
  EXPECT_EQ(Call("string_pos", {S("l"), S("hello")}).val, 3);
  EXPECT_EQ(Call("string_pos", {S(""), S("abc")}).val, 0);
  EXPECT_EQ(Call("string_pos", {S("z"), S("abc")}).val, 0);
}

TEST(Strings, ReplaceAndCount) {
  // Matches do not overlap: "aaaa" holds two "aa" and "aaa" only one.
  EXPECT_EQ(Call("string_count", {S("aa"), S("aaaa")}).val, 2);
  EXPECT_EQ(Call("string_count", {S("aa"), S("aaa")}).val, 1);
  EXPECT_EQ(Call("string_count", {S(""), S("aaa")}).val, 0);
  EXPECT_EQ(CallText("string_replace", {S("abab"), S("b"), S("XX")}), "aXXab");
  // Replaced text is not searched again: "aaaa" becomes "aa", not "a".
  EXPECT_EQ(CallText("string_replace_all", {S("aaaa"), S("aa"), S("a")}), "aa");
  EXPECT_EQ(CallText("string_replace_all", {S("abc"), S(""), S("x")}), "abc");
  // Matching is case-sensitive, so "b" leaves "ABC" alone.
  EXPECT_EQ(CallText("string_replace", {S("ABC"), S("b"), S("x")}), "ABC");
}

TEST(Strings, CaseAndFiltersTouchOnlyAscii) {
  std::u16string accented = u"\u00e9a\u00c9Z1";
  RValue upper = Call("string_upper", {RValue(accented)});
  EXPECT_EQ(upper.Text(), u"\u00e9A\u00c9Z1");
  EXPECT_EQ(Call("string_lower", {RValue(accented)}).Text(), u"\u00e9a\u00c9z1");
  EXPECT_EQ(CallText("string_letters", {S("a1-B2 c")}), "aBc");
  EXPECT_EQ(CallText("string_digits", {S("a1-B2 c")}), "12");
  EXPECT_EQ(CallText("string_lettersdigits", {S("a1-B2 c")}), "a1B2c");
}

TEST(Strings, CharactersAndRepeat) {
  // 65 + 65536 gives "A", just as 65 does.
  EXPECT_EQ(Call("chr", {65 + 65536}).Text(), u"A");
  EXPECT_EQ(Call("ord", {S("A")}).val, 65);
  EXPECT_EQ(Call("ord", {S("")}).val, 0);
  // "é" is one UTF-16 unit and the emoji is a surrogate pair, so the length is 3.
  EXPECT_EQ(Call("string_length", {RValue(std::u16string(u"\u00e9\U0001F600"))}).val, 3);
  EXPECT_EQ(CallText("string_repeat", {S("ab"), 3}), "ababab");
  EXPECT_EQ(CallText("string_repeat", {S("ab"), -1}), "");
  EXPECT_EQ(CallText("string_repeat", {S("ab"), 1e12}), "");
  // Only the last Call's messages remain, so the single message comes from the 1e12 repeat.
  EXPECT_EQ(TakeMessages().size(), 1u);
}
