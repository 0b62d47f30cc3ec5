// The highscore table in the registry store: encoding, ranks, the dialog's
// new place, and stores holding garbage.
#include <gtest/gtest.h>
#include <unistd.h>

#include "DialogCall.h"
#include "data/Data_Text.h"
#include "datafiles/Registry_Store.h"
#include "dialogs/Dialog_Answer.h"
#include "dialogs/Dialog_Highscore.h"
#include "dialogs/Support_Message.h"
#include "world/Room_Main.h"

namespace {

// Each test gets its own store file, named with the process id so that test processes running side
// by side never share a table, and starts with default settings, no queued answers and a reset
// message form.
class Highscore : public testing::Test {
 protected:
  void SetUp() override {
    path_ = testing::TempDir() + "hs_" + std::to_string(getpid()) + ".json";
    // Deleting any leftover file makes every rank start empty, which the functions report as score
    // 0 and the nobody name.
    std::remove(path_.c_str());
    RegistryStoreSetPath(path_);
    // GarbageDecodesWithoutHarm writes raw values under the scores key that ends in this id, so
    // the two must stay in step.
    HighscoreSetGameId(4242);
    HighscoreSettings() = RHighscoreSettings();
    DialogAnswersReset();
    MessageFormReset();
  }
  void TearDown() override {
    DialogAnswersReset();
    std::remove(path_.c_str());
  }
  // Fill writes ranks 1, 2, 3 and so on in the order given, straight through HighscoreSet, so the
  // scores are not sorted or compared on the way in.
  void Fill(std::initializer_list<int> scores) {
    int rank = 1;
    for (int s : scores) HighscoreSet(rank++, RHighscoreEntry{u"p" + Utf8ToUtf16(std::to_string(rank)), s});
  }
  // Name and Value go through the script functions the way game code reads the table, not through
  // the C++ accessors.
  std::string Name(int rank) { return Utf16ToUtf8(Call("highscore_name", {Num(rank)}).Text()); }
  double Value(int rank) { return Call("highscore_value", {Num(rank)}).val; }
  std::string path_;
};

TEST_F(Highscore, EncodingRoundTrip) {
  // Score bytes and name characters, offset by position and game id.
  std::u16string e = HighscoreEncode(u"", 1, 0);
  // Even an empty name encodes to 32 characters.
  EXPECT_EQ(e.size(), 32u);
  EXPECT_EQ(e.substr(0, 4), u"ACAC");  // (1 + 1 + 0) = 2 -> "AC"; (2 + 0 + 0) = 2 -> "AC"
  struct {
    const char16_t* name;
    int32_t score;
    int32_t g;
    const char16_t* back;
  } cases[] = {
      {u"Ada", 1234, 7, u"Ada"},
      {u"", -5, 123456, u""},
      {u"x", INT32_MIN, -3, u"x"},
      {u"\u0141\u00E9", 9, 1, u"\u0041\u00E9"},  // code units above 255 come back modulo 256
  };
  // Encoding and decoding with the same game id must give back the exact score, including
  // INT32_MIN and a negative id.
  for (auto& c : cases) {
    RHighscoreEntry d = HighscoreDecode(HighscoreEncode(c.name, c.score, c.g), c.g);
    EXPECT_EQ(d.h_name, c.back);
    EXPECT_EQ(d.h_score, c.score);
  }
  // Names are cut so that a stored rank stays within 512 characters.
  std::u16string longName(1000, u'n');
  EXPECT_LE(HighscoreEncode(longName, 1, 0).size(), 512u);
}

TEST_F(Highscore, GarbageDecodesWithoutHarm) {
  const char16_t* junk[] = {u"", u"Z", u"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", u"\uFFFF\u0000ABCDEFG", u"AAAAAAAAA"};
  // Only the absence of a crash is tested; the decoded entries are thrown away.
  for (const char16_t* j : junk) (void)HighscoreDecode(j, 99);
  RegistryStore().Write(ROOT_CURRENT_USER, u"\\Software\\Quillon\\Scores\\4242", u"Rank3",
                        RRegistryValue::String(u"not a score at all!"));
  // A number stored where an encoded string is expected must read as an empty rank.
  RegistryStore().Write(ROOT_CURRENT_USER, u"\\Software\\Quillon\\Scores\\4242", u"Rank4", RRegistryValue::Dword(5));
  (void)Value(3);
  EXPECT_EQ(Value(4), 0);
  EXPECT_EQ(Name(4), "<nobody>");
}

TEST_F(Highscore, RanksAndLimits) {
  EXPECT_EQ(Value(1), 0);
  EXPECT_EQ(Name(1), "<nobody>");
  EXPECT_EQ(Value(11), 0);
  EXPECT_EQ(Name(0), "<nobody>");
  // The second string replaces the nobody name; the test relies on it surviving highscore_clear
  // below.
  Call("highscore_set_strings", {Str("Best"), Str("-"), Str("bye")});
  EXPECT_EQ(Name(0), "-");

  // With 100, 90, 90 in the table, a new 90 lands at rank 4, below both equal scores.
  Fill({100, 90, 90});
  Call("highscore_add", {Str("x"), Num(90)});
  EXPECT_EQ(Name(4), "x");  // equal scores go below
  EXPECT_EQ(Value(4), 90);
  // A new best pushes every rank down one: 100 moves to rank 2 and the earlier 90 added as x moves
  // to rank 5.
  Call("highscore_add", {Str("top"), Num(101)});
  EXPECT_EQ(Name(1), "top");
  EXPECT_EQ(Value(2), 100);
  EXPECT_EQ(Value(5), 90);

  Fill({100, 90, 80, 70, 60, 50, 40, 30, 20, 5});
  // A 5 equal to the last of a full table goes below it and so falls off; a 6 beats it and takes
  // rank 10.
  Call("highscore_add", {Str("y"), Num(5)});
  EXPECT_EQ(Value(10), 5);
  EXPECT_NE(Name(10), "y");
  Call("highscore_add", {Str("z"), Num(6)});
  EXPECT_EQ(Name(10), "z");

  Call("highscore_clear");
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(Value(i), 0);
  EXPECT_EQ(Name(5), "-");
}

TEST_F(Highscore, AddCurrentAsksForTheName) {
  Fill({100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
  RunState().score = 10;  // equal to rank 10: asked, nothing inserted
  Answer({"Eve"});
  Call("highscore_add_current");
  EXPECT_EQ(Value(10), 10);
  EXPECT_NE(Name(10), "Eve");
  EXPECT_FALSE(DialogScriptedAnswer());  // the question was asked
  EXPECT_EQ(Utf16ToUtf8(MessageForm().m_text), "You reached a place in the highscore table.\rPlease provide your name.");

  // 75 lands between 80 and 70 at rank 4, pushing the old 10 out, so rank 10 becomes 20; the later
  // score of 0 changes nothing.
  RunState().score = 75;
  Answer({"Eve"});
  Call("highscore_add_current");
  EXPECT_EQ(Name(4), "Eve");
  EXPECT_EQ(Value(4), 75);
  RunState().score = 0;
  Call("highscore_add_current");  // below the table: nothing asked
  EXPECT_EQ(Value(10), 20);
}

TEST_F(Highscore, DialogTypesTheNewName) {
  Fill({100, 50});
  Answer({"Neo"});
  // 70 goes between 100 and 50, becoming rank 2.
  Call("highscore_show", {Num(70)});
  EXPECT_EQ(Name(2), "Neo");
  EXPECT_EQ(Value(2), 70);
  EXPECT_EQ(Value(3), 50);
  // Without a new place no name is asked and nothing changes.
  Answer({"unused"});
  // -1 is below even the empty ranks' 0, so there is no new place; the answer left in the queue
  // proves no name was asked, while the border and font arguments are still stored.
  Call("highscore_show_ext", {Num(-1), Num(-1), Num(0), Num(255), Num(0), Str("Arial"), Num(10)});
  EXPECT_TRUE(DialogScriptedAnswer());
  EXPECT_FALSE(HighscoreSettings().h_border);
  EXPECT_EQ(Utf16ToUtf8(HighscoreSettings().h_fontName), "Arial");
  EXPECT_EQ(Value(4), 0);
}

}  // namespace
