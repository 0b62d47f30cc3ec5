// The message box family: texts, buttons and short keys, the input box, the
// layout, styles, and the answers a test or a headless run gives.
#include <gtest/gtest.h>

#include "DialogCall.h"
#include "data/Data_Text.h"
#include "dialogs/Dialog_Answer.h"
#include "dialogs/Support_Message.h"

namespace {

// Clears queued answers and the shared message form before each test, so captions, styles and
// layout set by one test never reach the next.
class Message : public testing::Test {
 protected:
  void SetUp() override {
    DialogAnswersReset();
    MessageFormReset();
  }
  void TearDown() override { DialogAnswersReset(); }
};

// Numbers with a fraction get two decimals and whole numbers none, even 1e15; '#' becomes a \r
// line break and a backslash right before '#' gives a plain '#'.
TEST_F(Message, PreparedText) {
  struct {
    RValue value;
    const char16_t* shown;
  } cases[] = {
      {Num(1.0 / 3), u"0.33"},   {Num(5), u"5"},       {Num(-2.5), u"-2.50"},
      {Num(1e15), u"1000000000000000"},                 {Str("a#b\\#c"), u"a\rb#c"},
      {Str("\\\\#x"), u"\\#x"}, {Str(""), u""},
  };
  // Comparing as UTF-8 keeps a failure message readable.
  for (auto& c : cases) EXPECT_EQ(Utf16ToUtf8(MessagePrepareText(c.value)), Utf16ToUtf8(c.shown));
  // show_message shows only the middle button, so the answer "1" is the first and only visible
  // button.
  Answer({"1"});
  Call("show_message", {Str("a#b\\#c")});
  EXPECT_EQ(Utf16ToUtf8(MessageForm().m_text), "a\rb#c");
  EXPECT_TRUE(MessageForm().m_visible[1]);
  EXPECT_FALSE(MessageForm().m_visible[0]);
}

// '&' marks the next character as the short key and records its position in the shown text; "&&"
// gives one '&'. In "Save & Exit" the 'x' sits at index 8, and a trailing '&' yields no key.
TEST_F(Message, ButtonCaptions) {
  RButtonCaption c = ParseButtonCaption(u"&Go");
  EXPECT_EQ(Utf16ToUtf8(c.c_text), "Go");
  EXPECT_EQ(c.c_shortkey, u'G');
  EXPECT_EQ(c.c_underline, 0);
  c = ParseButtonCaption(u"Save && E&xit");
  EXPECT_EQ(Utf16ToUtf8(c.c_text), "Save & Exit");
  EXPECT_EQ(c.c_shortkey, u'x');
  EXPECT_EQ(c.c_underline, 8);
  c = ParseButtonCaption(u"trailing&");
  EXPECT_EQ(Utf16ToUtf8(c.c_text), "trailing");
  EXPECT_EQ(c.c_shortkey, 0);
}

// show_message_ext returns the 1-based position of the chosen button and 0 for escape; short keys
// match either case, and picking a hidden button falls back to the default, the first visible one.
TEST_F(Message, AnswersAndKeys) {
  struct {
    const char* fn;
    std::vector<RValue> args;
    const char* answer;  // nullptr: headless default
    double result;
  } cases[] = {
      {"show_question", {Str("?")}, "esc", 0},
      {"show_question", {Str("?")}, "1", 1},
      {"show_question", {Str("?")}, "3", 0},
      {"show_question", {Str("?")}, nullptr, 1},  // Enter: the first visible button
      {"show_question", {Str("?")}, "key n", 1},  // Yes and No have no short keys
      {"show_message_ext", {Str("?"), Str(""), Str("&Go"), Str("")}, "key g", 2},
      {"show_message_ext", {Str("?"), Str(""), Str("&Go"), Str("")}, "key G", 2},
      {"show_message_ext", {Str("?"), Str("&Yes"), Str("&Go"), Str("&No")}, "key N", 3},
      {"show_message_ext", {Str("?"), Str("&Yes"), Str("&Go"), Str("&No")}, "space", 1},
      {"show_message_ext", {Str("?"), Str(""), Str(""), Str("Last")}, "enter", 3},
      {"show_message_ext", {Str("?"), Str(""), Str(""), Str("Last")}, "1", 3},  // hidden button: default
      {"show_message_ext", {Str("?"), Str("A"), Str("B"), Str("C")}, "esc", 0},
  };
  for (auto& c : cases) {
    // Cases without an answer run with no script, so the headless default is returned.
    if (c.answer) Answer({c.answer});
    EXPECT_EQ(Call(c.fn, c.args).val, c.result) << c.fn << " answered " << (c.answer ? c.answer : "(none)");
  }
}

// While the input field is shown, a plain letter goes into the field and fires no short key; with
// Alt it fires. The result counts buttons from 1, so the middle button gives 2, and 0 means no
// result.
TEST_F(Message, ShortKeysOnlyWithoutInputUnlessAlt) {
  TMessageForm& f = MessageForm();
  f.m_buttons[1] = ParseButtonCaption(u"&OK");
  f.m_visible[1] = true;
  f.m_inputShown = true;
  EXPECT_FALSE(f.KeyResult(TMessageForm::KEY_NONE, u'o', false));
  EXPECT_EQ(f.KeyResult(TMessageForm::KEY_NONE, u'o', true), 2);
  EXPECT_FALSE(f.KeyResult(TMessageForm::KEY_SPACE, 0, false));  // space types into the field
  EXPECT_EQ(f.KeyResult(TMessageForm::KEY_ENTER, 0, false), 2);
}

// get_integer trims spaces and falls back to its default for text that is not a number or, like
// 99999999999, too large; get_string returns an empty answer as empty, not as the default.
TEST_F(Message, InputBox) {
  struct {
    const char* fn;
    std::vector<RValue> args;
    const char* answer;
    RValue result;
  } cases[] = {
      {"get_integer", {Str("n"), Num(7)}, "abc", Num(7)},
      {"get_integer", {Str("n"), Num(7)}, "-12", Num(-12)},
      {"get_integer", {Str("n"), Num(7)}, " 40 ", Num(40)},
      {"get_integer", {Str("n"), Num(7)}, "99999999999", Num(7)},
      {"get_integer", {Str("n"), Num(2.5)}, nullptr, Num(2)},  // the default, rounded half to even
      {"get_string", {Str("name?"), Str("player")}, "Ada", Str("Ada")},
      {"get_string", {Str("name?"), Str("player")}, nullptr, Str("player")},
      {"get_string", {Str("name?"), Str("player")}, "", Str("")},
  };
  for (auto& c : cases) {
    if (c.answer) Answer({c.answer});
    RValue r = Call(c.fn, c.args);
    // get_integer must give a number and get_string a string, whatever the answer.
    ASSERT_EQ(r.IsString(), c.result.IsString()) << c.fn;
    if (r.IsString()) EXPECT_EQ(Utf16ToUtf8(r.Text()), Utf16ToUtf8(c.result.Text()));
    else EXPECT_EQ(r.val, c.result.val) << c.fn << " " << (c.answer ? c.answer : "(none)");
  }
  // The input box shows OK in the middle and the line breaks of the text.
  Answer({"x"});
  // The input box turns '#' into a line break just like the message box.
  Call("get_string", {Str("a#b"), Str("")});
  EXPECT_EQ(Utf16ToUtf8(MessageForm().m_text), "a\rb");
  EXPECT_TRUE(MessageForm().m_visible[1]);
  EXPECT_FALSE(MessageForm().m_visible[0] || MessageForm().m_visible[2]);
}

TEST_F(Message, Layout) {
  TMessageForm& f = MessageForm();
  f.m_inputShown = false;
  // With text 30 high and field 20 high on a 1024 by 768 screen: width 348, height 30 + 25 + 48 =
  // 103, buttons 110 apart from 24, buttonY 103 - 41 = 62, centred at left 338 and top (768 - 103)
  // / 2 = 332.
  TMessageForm::RLayout l = f.Layout(30, 20, 1024, 768);
  EXPECT_EQ(l.clientW, 348);
  EXPECT_EQ(l.clientH, 30 + 25 + 48);
  EXPECT_EQ(l.labelW, 300);
  EXPECT_EQ(l.buttonX[0], 24);
  EXPECT_EQ(l.buttonX[1], 134);
  EXPECT_EQ(l.buttonX[2], 244);
  EXPECT_EQ(l.buttonY, l.clientH - 25 - 16);
  EXPECT_EQ(l.left, (1024 - 348) / 2);
  EXPECT_EQ(l.top, (768 - l.clientH) / 2);
  f.m_inputShown = true;
  // Showing the field adds 20 + 16, giving height 139, buttonY 98 and the field at 62, as wide as
  // the label.
  l = f.Layout(30, 20, 1024, 768);
  EXPECT_EQ(l.clientH, 30 + 25 + 48 + 20 + 16);
  EXPECT_EQ(l.inputY, l.buttonY - 16 - 20);
  EXPECT_EQ(l.inputW, 300);

  // -1 keeps the computed height and centres vertically, while the given width 400 and left 10 are
  // used.
  Call("message_size", {Num(400), Num(-1)});
  Call("message_position", {Num(10), Num(-1)});
  TBitmap32 button(100, 30);
  f.SetButtonImages(&button, 1);
  // A 100 by 30 button image sets the button height and puts the right button 24 from the edge, at
  // 276.
  l = f.Layout(30, 20, 1024, 768);
  EXPECT_EQ(l.clientW, 400);
  EXPECT_EQ(l.buttonX[2], 400 - 100 - 24);
  EXPECT_EQ(l.buttonH, 30);
  EXPECT_EQ(l.left, 10);
  EXPECT_EQ(l.top, (768 - l.clientH) / 2);
}

TEST_F(Message, Styles) {
  TMessageForm& f = MessageForm();
  // An empty name becomes Arial and size -1 becomes 8; style 7 is stored as 0, while style 3 below
  // is kept.
  Call("message_text_font", {Str(""), Num(-1), Num(255), Num(7)});
  EXPECT_EQ(Utf16ToUtf8(f.m_textFont.f_name), "Arial");
  EXPECT_EQ(f.m_textFont.f_size, 8);
  EXPECT_EQ(f.m_textFont.f_color, 255);
  EXPECT_EQ(f.m_textFont.f_style, 0);
  Call("message_button_font", {Str("Courier New"), Num(12), Num(-1), Num(3)});
  EXPECT_EQ(Utf16ToUtf8(f.m_buttonFont.f_name), "Courier New");
  EXPECT_EQ(f.m_buttonFont.f_size, 12);
  EXPECT_EQ(f.m_buttonFont.f_style, 3);
  struct {
    double alpha;
    int v;
  } alphas[] = {{0.5, 128}, {2, 255}, {-1, 0}, {1, 255}};
  // Alpha is scaled to 0..255, rounded and clamped: 0.5 gives 127.5, stored as 128.
  for (auto& a : alphas) {
    Call("message_alpha", {Num(a.alpha)});
    EXPECT_EQ(f.m_alpha, a.v) << a.alpha;
  }
  Call("message_caption", {Num(1), Str("Hello")});
  EXPECT_TRUE(f.m_showCaption);
  EXPECT_EQ(Utf16ToUtf8(f.m_caption), "Hello");
  Call("message_text_charset", {Num(5), Num(204)});  // unknown type: nothing
  EXPECT_EQ(f.m_textFont.f_charset, CHARSET_DEFAULT);

  // Missing resources report and change nothing.
  TakeErrors();
  // Each bad index reports one error in call order and leaves the default background size
  // unchanged.
  Call("message_background", {Num(3)});
  Call("message_button", {Num(-1)});
  std::vector<std::string> errors = TakeErrors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("Trying to set a non-existing message background"), std::string::npos);
  EXPECT_NE(errors[1].find("Trying to set a non-existing message button"), std::string::npos);
  EXPECT_EQ(f.BackgroundImage.s_w, 348);
  EXPECT_EQ(f.BackgroundImage.s_h, 129);
}

// The alpha of the bottom-left pixel decides whether the picture is transparent; if so, every
// pixel with its RGB becomes fully clear and all others opaque.
TEST_F(Message, TransparentPictures) {
  TMessageForm& f = MessageForm();
  TBitmap32 pic(4, 2);
  pic.Fill(TColor32{10, 20, 30, 255});
  pic.SetPixel(0, 1, TColor32{1, 2, 3, 0});  // bottom-left: the see-through colour
  pic.SetPixel(3, 0, TColor32{1, 2, 3, 255});
  f.SetBackground(pic);
  EXPECT_EQ(f.BackgroundImage.GetPixel(3, 0).a, 0);
  EXPECT_EQ(f.BackgroundImage.GetPixel(1, 0).a, 255);
  // With an opaque bottom-left pixel nothing is keyed out, and even a pixel with alpha 40 comes
  // back at 255.
  pic.SetPixel(0, 1, TColor32{1, 2, 3, 255});
  pic.SetPixel(2, 0, TColor32{9, 9, 9, 40});
  f.SetBackground(pic);
  EXPECT_EQ(f.BackgroundImage.GetPixel(2, 0).a, 255);  // opaque picture
  // Missing button images copy the one before.
  TBitmap32 imgs[2] = {TBitmap32(5, 5), TBitmap32(5, 5)};
  imgs[0].Fill(TColor32{1, 1, 1, 255});
  imgs[1].Fill(TColor32{2, 2, 2, 255});
  // Two images fill three button slots, the third copying the second, which shows as blue 2; the
  // opaque corner leaves the buttons not transparent.
  f.SetButtonImages(imgs, 2);
  EXPECT_EQ(f.TheImages[2].GetPixel(0, 0).b, 2);
  EXPECT_FALSE(f.m_buttonTransparent);
}

TEST_F(Message, CharacterSets) {
  // Default sets leave texts alone; Cyrillic reads the system code page's
  // bytes as its own, and back.
  EXPECT_EQ(CharsetToFont(u"\u00C0\u20AC", CHARSET_DEFAULT), u"\u00C0\u20AC");
  EXPECT_EQ(CharsetToFont(u"\u00C0", CHARSET_ANSI), u"\u00C0");
  // Under charset 204, U+00C0 becomes U+0410 and back, while ASCII stays.
  EXPECT_EQ(CharsetToFont(u"a\u00C0", 204), u"a\u0410");
  EXPECT_EQ(CharsetFromFont(u"a\u0410", 204), u"a\u00C0");
  EXPECT_EQ(CharsetToFont(u"\u4E00", 204), u"?");  // not in the system code page
  Answer({"\xD0\x90"});                                 // the player types a Cyrillic A
  // After setting charset 204 through type 2, the typed U+0410 is turned back into U+00C0 before
  // get_string returns it.
  Call("message_text_charset", {Num(2), Num(204)});
  RValue r = Call("get_string", {Str("?"), Str("")});
  EXPECT_EQ(r.Text(), u"\u00C0");
}

}  // namespace
