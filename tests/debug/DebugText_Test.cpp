// The value formats and lines of the debug window, and its watch grid.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/Data_Text.h"
#include "debug/Debug_Text.h"
#include "debug/Debug_Watch.h"
#include "script/Code_Value.h"

namespace {

TEST(DebugValue, RealsShowTheFewestDecimalsThatHoldThem) {
  struct {
    double value;
    const char* text;
  } cases[] = {
      {2, "2"},
      {-7, "-7"},
      {0, "0"},
      {1e-13, "0"},          // closer to a whole number than 10^-12
      {0.5, "0.50"},
      {-2.25, "-2.25"},
      {0.125, "0.1250"},
      {1.0 / 64, "0.015625"},
      {1.0 / 256, "0.00390625"},
      {1.0 / 3, "0.3333333333"},
      {-2.0 / 3, "-0.6666666667"},
      {123456.789, "123456.7890"},
      {1234.56789012345, "1234.5678900000"},  // no more than 10 significant digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Utf16ToUtf8(FormatDebugValue(RValue(c.value))), c.text);
  }
  EXPECT_EQ(FormatDebugValue(RValue(std::u16string(u"0.5 as text"))), u"0.5 as text");
}

TEST(DebugValue, LinesPadTheNameAndLeaveOutNulCharacters) {
  EXPECT_EQ(DebugLine(u"x", RValue(3.0)), u"x:                  3\r\n");
  EXPECT_EQ(DebugLine(u"a_name_of_nineteen_", RValue(0.5)), u"a_name_of_nineteen_:0.50\r\n");
  EXPECT_EQ(DebugLine(u"a_name_much_longer_than_twenty", RValue(1.0)), u"a_name_much_longer_than_twenty:1\r\n");
  EXPECT_EQ(DebugLine(u"s", RValue(std::u16string(u"a\0b", 3))), u"s:                  ab\r\n");
  EXPECT_EQ(DebugSeparator(), std::u16string(32, u'_') + u"\r\n");
}

TEST(DebugWatches, TheGridKeepsAHeaderAndAnEmptyLastRow) {
  CDebugWatches grid;
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_FALSE(grid.Add(u""));
  EXPECT_TRUE(grid.Add(u"x"));
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_TRUE(grid.IsAddRow(2));
  // Deleting the only watch leaves the header and the empty row.
  grid.Delete(1);
  EXPECT_EQ(grid.RowCount(), 2);
  grid.Delete(1);  // the empty row: nothing
  EXPECT_EQ(grid.RowCount(), 2);

  for (const char16_t* e : {u"a", u"b", u"c"}) grid.Add(e);
  grid.Delete(2);  // the rows below move up
  ASSERT_EQ(grid.Count(), 2);
  EXPECT_EQ(grid.Watch(0).w_expression, u"a");
  EXPECT_EQ(grid.Watch(1).w_expression, u"c");
  grid.Change(3, u"d");  // on the empty row: an added watch
  grid.Change(1, u"");   // an empty text is kept
  ASSERT_EQ(grid.Count(), 3);
  EXPECT_EQ(grid.Watch(0).w_expression, u"");
  EXPECT_EQ(grid.Watch(2).w_expression, u"d");
  grid.Clear();
  EXPECT_EQ(grid.RowCount(), 2);
}

TEST(DebugWatches, SavedWatchesLoadBehindTheOnesThere) {
  std::string path = testing::TempDir() + "watches_" + std::to_string(::getpid()) + ".txt";
  CDebugWatches grid;
  grid.Add(u"global.n");
  grid.Add(u"caf\u00e9 + 1");
  ASSERT_TRUE(grid.Save(Utf8ToUtf16(path)));
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, "global.n\r\ncaf\xc3\xa9 + 1\r\n");

  CDebugWatches other;
  other.Add(u"first");
  ASSERT_TRUE(other.Load(Utf8ToUtf16(path)));
  ASSERT_EQ(other.Count(), 3);
  EXPECT_EQ(other.Watch(1).w_expression, u"global.n");
  EXPECT_EQ(other.Watch(2).w_expression, u"caf\u00e9 + 1");
  // Any line end; a missing file reads nothing.
  std::ofstream(path, std::ios::binary) << "a\nb\rc";
  CDebugWatches mixed;
  ASSERT_TRUE(mixed.Load(Utf8ToUtf16(path)));
  EXPECT_EQ(mixed.Count(), 3);
  std::remove(path.c_str());
  EXPECT_FALSE(mixed.Load(Utf8ToUtf16(path)));
  EXPECT_EQ(mixed.Count(), 3);
}

}  // namespace
