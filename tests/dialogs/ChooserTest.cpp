// Menus, the colour dialog and the file browser, answered by the test hook.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "DialogCall.h"
#include "data/Data_Text.h"
#include "dialogs/Dialog_Answer.h"
#include "dialogs/Dialog_Choosers.h"

namespace fs = std::filesystem;

namespace {

// Queued dialog answers are cleared before and after each test, so an answer one test leaves
// unused is never consumed by the next.
class Chooser : public testing::Test {
 protected:
  void SetUp() override { DialogAnswersReset(); }
  void TearDown() override { DialogAnswersReset(); }
};

// Separators get no number, so Open, Options, Quit and Other are numbered 0 to 3. An ampersand
// picks the accelerator; without one, the first letter not yet taken is used. "Other" loses 'o' to
// Open and gets 't'.
TEST_F(Chooser, MenuItemsAndAccelerators) {
  std::vector<RMenuItem> items = MenuParse(u"&Open|-|Options|&Quit|Other");
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].m_number, 0);
  EXPECT_TRUE(items[1].m_separator);
  EXPECT_EQ(items[2].m_number, 1);
  EXPECT_EQ(items[4].m_number, 3);
  EXPECT_EQ(items[0].m_key, u'o');
  EXPECT_EQ(items[2].m_key, u'p');  // "o" is taken: the next free letter
  EXPECT_EQ(items[2].m_underline, 1);
  EXPECT_EQ(items[3].m_key, u'q');
  EXPECT_EQ(items[4].m_key, u't');
  EXPECT_EQ(Utf16ToUtf8(items[3].m_text), "Quit");
  EXPECT_EQ(MenuParse(u"").size(), 1u);  // one empty item
}

// The menu "a|-|b" has two selectable items, 0 and 1. An answer of "2" is out of range, and an
// empty answer queue gets no reply; both give -1, the same as "esc".
TEST_F(Chooser, MenuAnswers) {
  struct {
    const char* answer;
    double result;
  } cases[] = {{"1", 1}, {"0", 0}, {"-1", -1}, {"esc", -1}, {"2", -1}, {nullptr, -1}};
  for (auto& c : cases) {
    if (c.answer) Answer({c.answer});
    EXPECT_EQ(Call("show_menu", {Str("a|-|b"), Num(-1)}).val, c.result) << (c.answer ? c.answer : "(none)");
  }
  Answer({"1"});
  EXPECT_EQ(Call("show_menu_pos", {Num(10), Num(20), Str("a|b"), Num(7)}).val, 1);
}

TEST_F(Chooser, ColourAnswers) {
  Answer({"255"});
  EXPECT_EQ(Call("get_color", {Num(100)}).val, 255);
  // Cancelling gives -1, not the colour the dialog opened with.
  Answer({"cancel"});
  EXPECT_EQ(Call("get_color", {Num(100)}).val, -1);
  EXPECT_EQ(Call("get_color", {Num(100)}).val, 100);  // accepted as it opened
}

// "dangling" has no mask after it, so it makes no filter and only two filters remain. Matching
// ignores case. The last mask has many stars and is tried against a long run of a's with no b; it
// must still end with no match.
TEST_F(Chooser, FiltersAndMasks) {
  std::vector<RFileFilter> f = FileFilterParse(u"Pictures|*.png; *.JPG|All files|*.*|dangling");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(Utf16ToUtf8(f[0].f_description), "Pictures");
  ASSERT_EQ(f[0].f_masks.size(), 2u);
  EXPECT_EQ(Utf16ToUtf8(f[0].f_masks[1]), "*.JPG");
  struct {
    const char16_t* mask;
    const char16_t* name;
    bool match;
  } cases[] = {
      {u"*.png", u"a.PNG", true},     {u"*.png", u"a.png.txt", false}, {u"*.*", u"README", true},
      {u"a?c", u"abc", true},         {u"a?c", u"ac", false},          {u"*", u"", true},
      {u"*a*a*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  for (auto& c : cases) EXPECT_EQ(FileMaskMatch(c.mask, c.name), c.match) << Utf16ToUtf8(c.mask) << " " << Utf16ToUtf8(c.name);
}

// Relative answers come back as absolute paths based on the working directory, and the dialogs
// must not change that directory. An empty answer counts as a cancel and gives an empty string.
TEST_F(Chooser, FileDialogsGiveFullPathsAndKeepTheFolder) {
  fs::path dir = fs::path(testing::TempDir()) / ("browse_" + std::to_string(getpid()));
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "sub" / "Level.txt") << "x";
  fs::path saved = fs::current_path();
  fs::current_path(dir);
  Answer({"sub/Level.txt"});
  RValue r = Call("get_open_filename", {Str("Text|*.txt"), Str("")});
  EXPECT_EQ(Utf16ToUtf8(r.Text()), (dir / "sub" / "Level.txt").string());
  Answer({""});
  EXPECT_EQ(Utf16ToUtf8(Call("get_save_filename", {Str(""), Str("new.txt")}).Text()), "");
  EXPECT_EQ(Utf16ToUtf8(Call("get_directory", {Str("sub")}).Text()), "");  // headless: cancelled
  Answer({"sub"});
  EXPECT_EQ(Utf16ToUtf8(Call("get_directory_alt", {Str("Pick"), Str("")}).Text()), (dir / "sub").string());
  EXPECT_EQ(fs::current_path(), dir);
  // The working directory is restored before the folder is removed, because the process is still
  // inside it.
  fs::current_path(saved);
  fs::remove_all(dir);
}

}  // namespace
