// The error dialog: its text area collects every message, and the answer
// decides whether the game goes on.
#include <gtest/gtest.h>

#include "data/Data_Text.h"
#include "dialogs/Dialog_Answer.h"
#include "dialogs/Dialog_Error.h"
#include "script/Code_Error.h"

namespace {

class ErrorWindow : public testing::Test {
 protected:
  void SetUp() override {
    DialogAnswersReset();
    ErrorForm().ClearText();
  }
  void TearDown() override { DialogAnswersReset(); }
};

TEST_F(ErrorWindow, AnswersDecideAbort) {
  struct {
    const char* answer;  // nullptr: no script
    bool allowignore;
    bool abort;
  } cases[] = {
      {"ignore", true, false}, {"abort", true, true},   {"ignore", false, true},
      {"esc", true, true},     {nullptr, true, false},  {nullptr, false, true},
  };
  for (auto& c : cases) {
    if (c.answer) DialogAnswersPush(Utf8ToUtf16(c.answer));
    EXPECT_EQ(ErrorForm().Show(u"boom", c.allowignore), c.abort) << (c.answer ? c.answer : "(none)");
  }
}

TEST_F(ErrorWindow, TextAreaGrowsClearsAndCopies) {
  const std::u16string rule(43, u'_');
  DialogAnswersPush(u"ignore");
  ErrorForm().Show(u"first\r\nline two", true);
  EXPECT_EQ(ErrorForm().Text(), u"\n" + rule + u"\nfirst\nline two");
  DialogAnswersPush(u"ignore");
  ErrorForm().Show(u"second", true);
  EXPECT_EQ(ErrorForm().Text(), u"\n" + rule + u"\nfirst\nline two\n\n" + rule + u"\nsecond");

  // Clear empties the area and the dialog stays open for the next answer.
  DialogAnswersPush(u"clear");
  DialogAnswersPush(u"ignore");
  EXPECT_FALSE(ErrorForm().Show(u"third", true));
  EXPECT_EQ(ErrorForm().Text(), u"");

  DialogAnswersPush(u"copy");
  DialogAnswersPush(u"abort");
  EXPECT_TRUE(ErrorForm().Show(u"fourth", true));
  EXPECT_NE(Utf16ToUtf8(ErrorForm().Text()).find("fourth"), std::string::npos);  // copying keeps the text
}

TEST_F(ErrorWindow, InstalledAsTheChannelsDialog) {
  ErrorHooks().h_dialog = nullptr;
  ErrorDialogInstall();
  DialogAnswersPush(u"abort");
  EXPECT_TRUE(ErrorDialog(u"via the channel", true));
  EXPECT_NE(Utf16ToUtf8(ErrorForm().Text()).find("via the channel"), std::string::npos);
  // A dialog someone installed before stays.
  ErrorHooks().h_dialog = [](const std::u16string&, bool) { return false; };
  ErrorDialogInstall();
  DialogAnswersPush(u"abort");
  EXPECT_FALSE(ErrorDialog(u"x", true));
  DialogAnswersReset();
  ErrorHooks().h_dialog = nullptr;
}

}  // namespace
