/*
 * Registers the script functions for message boxes, input prompts, menus, colour and file choosers
 * and the highscore table, each as a handler lambda with its argument count. Small helpers turn
 * script arguments into numbers, integers, booleans or text: a string read as a number gives 0,
 * and a number read as text gives empty text. The message functions change the shared message
 * form, and later message calls use those settings. The highscore functions fill the shared
 * highscore settings and read or write ranks through the highscore store. RegisterDialogFunctions
 * also adds the splash functions, and DialogsInstall installs the error dialog and the help
 * overlay.
 */
#include "dialogs/Function_Dialogs.h"

#include <cmath>
#include <cstdlib>

#include "data/Data_Text.h"
#include "dialogs/Dialog_Choosers.h"
#include "dialogs/Dialog_Error.h"
#include "dialogs/Dialog_Highscore.h"
#include "dialogs/Help_Main.h"
#include "dialogs/Support_Message.h"
#include "graphics/Background_Main.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Sprite_Main.h"
#include "platform/Platform_Window.h"
#include "script/Code_Operator.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"
#include "world/Room_Main.h"

namespace {

#define FN QL_HANDLER
void Reg(const char* name, TRoutine routine, int argc) { FunctionRegisterAscii(name, routine, argc); }

// A string where a number is expected reads as 0 rather than failing, so the handler runs on with
// that value.
double Real(const RValue* a, int i) { return a[i].IsString() ? 0.0 : a[i].val; }
int Int(const RValue* a, int i) { return RoundToInt(Real(a, i)); }
bool Bool(const RValue* a, int i) { return IsTrue(Real(a, i)); }
// A numeric argument gives empty text.
std::u16string Str(const RValue* a, int i) { return a[i].IsString() ? a[i].Text() : std::u16string(); }

// The integer the input box holds, or nothing when it is not one.
std::optional<int32_t> ParseInteger(const std::u16string& text) {
  // Only spaces and tabs are trimmed, and only at the ends. For example, " 42 " gives 42, while
  // "4x", "12 3" and a value beyond the int32 range give nothing.
  std::string s = Utf16ToUtf8(text);
  size_t b = s.find_first_not_of(" \t");
  size_t e = s.find_last_not_of(" \t");
  // Empty input, or input that is all blanks, gives nothing.
  if (b == std::string::npos) return std::nullopt;
  s = s.substr(b, e - b + 1);
  char* end = nullptr;
  // errno is reset so that a left-over ERANGE from an earlier call cannot reject this one.
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // The parse must reach the terminator, so any trailing character rejects the whole text.
  if (*end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

void RegisterMessageFunctions() {
  // Shows a single OK button in the middle slot and discards the result.
  Reg("show_message", FN { MessageForm().MessageShow(MessagePrepareText(a[0]), u"", u"OK", u""); }, 1);
  // Gives 1 only when MessageShow reports the first button (Yes); No or any other result gives 0.
  Reg("show_question", FN {
    r.SetReal(MessageForm().MessageShow(MessagePrepareText(a[0]), u"Yes", u"", u"No") == 1 ? 1 : 0);
  }, 1);
  Reg("show_message_ext", FN {
    r.SetReal(MessageForm().MessageShow(MessagePrepareText(a[0]), Str(a, 1), Str(a, 2), Str(a, 3)));
  }, 4);
  // The default fills the box and is also the fallback: with default 5, typing "abc" returns 5.
  Reg("get_integer", FN {
    int32_t def = Int(a, 1);
    std::u16string text = MessageLineBreaks(Str(a, 0));
    std::u16string got = MessageForm().MessageInput(text, Utf8ToUtf16(std::to_string(def)));
    r.SetReal(ParseInteger(got).value_or(def));
  }, 2);
  Reg("get_string", FN {
    r.SetString(MessageForm().MessageInput(MessageLineBreaks(Str(a, 0)), Str(a, 1)));
  }, 2);
  // A missing background index, or one without a bitmap, reports an error and keeps the current
  // message background.
  Reg("message_background", FN {
    int back = Int(a, 0);
    std::optional<TBitmap32> bm;
    if (Backgrounds().Exists(back)) bm = Backgrounds().Get(back)->GetBitmap();
    if (!bm) {
      ReportError("Trying to set a non-existing message background");
      return;
    }
    MessageForm().SetBackground(*bm);
  }, 1);
  // Up to three sub-images are collected and passed with their count; a sprite that yields none
  // reports an error.
  Reg("message_button", FN {
    int spr = Int(a, 0);
    std::vector<TBitmap32> images;
    if (Sprites().Exists(spr))
      for (int i = 0; i < 3; ++i)
        if (auto bm = Sprites().Get(spr)->GetBitmap(i)) images.push_back(*bm);
    if (images.empty()) {
      ReportError("Trying to set a non-existing message button");
      return;
    }
    MessageForm().SetButtonImages(images.data(), static_cast<int>(images.size()));
  }, 1);
  Reg("message_alpha", FN { MessageForm().SetAlpha(Real(a, 0)); }, 1);
  Reg("message_text_font", FN { MessageForm().m_textFont.Change(Str(a, 0), Int(a, 1), Int(a, 2), Int(a, 3)); }, 4);
  Reg("message_button_font", FN { MessageForm().m_buttonFont.Change(Str(a, 0), Int(a, 1), Int(a, 2), Int(a, 3)); }, 4);
  Reg("message_input_font", FN { MessageForm().m_inputFont.Change(Str(a, 0), Int(a, 1), Int(a, 2), Int(a, 3)); }, 4);
  // Type 0, 1 or 2 picks the text, button or input font; any other type changes nothing.
  Reg("message_text_charset", FN {
    TMessageForm& f = MessageForm();
    int type = Int(a, 0), cs = Int(a, 1);
    if (type == 0) f.m_textFont.f_charset = cs;
    else if (type == 1) f.m_buttonFont.f_charset = cs;
    else if (type == 2) f.m_inputFont.f_charset = cs;
  }, 2);
  Reg("message_mouse_color", FN { MessageForm().m_mouseColor = Int(a, 0); }, 1);
  Reg("message_input_color", FN { MessageForm().m_inputColor = Int(a, 0); }, 1);
  Reg("message_position", FN {
    MessageForm().fixedleft = Int(a, 0);
    MessageForm().fixedtop = Int(a, 1);
  }, 2);
  Reg("message_size", FN {
    MessageForm().fixedwidth = Int(a, 0);
    MessageForm().fixedheight = Int(a, 1);
  }, 2);
  Reg("message_caption", FN {
    MessageForm().m_showCaption = Bool(a, 0);
    MessageForm().m_caption = Str(a, 1);
  }, 2);
}

void RegisterChooserFunctions() {
  // Opens the menu at the cursor's global position; show_menu_pos takes the position as arguments
  // instead.
  Reg("show_menu", FN {
    int x, y;
    CursorGetGlobal(x, y);
    r.SetReal(MenuShow(x, y, Str(a, 0), Int(a, 1)));
  }, 2);
  Reg("show_menu_pos", FN { r.SetReal(MenuShow(Int(a, 0), Int(a, 1), Str(a, 2), Int(a, 3))); }, 4);
  Reg("get_color", FN { r.SetReal(ColorDialog(Int(a, 0))); }, 1);
  Reg("get_open_filename", FN { r.SetString(FileBrowse(BROWSE_OPEN, u"", Str(a, 0), Str(a, 1))); }, 2);
  Reg("get_save_filename", FN { r.SetString(FileBrowse(BROWSE_SAVE, u"", Str(a, 0), Str(a, 1))); }, 2);
  Reg("get_directory", FN { r.SetString(FileBrowse(BROWSE_FOLDER, u"", u"", Str(a, 0))); }, 1);
  Reg("get_directory_alt", FN { r.SetString(FileBrowse(BROWSE_FOLDER, Str(a, 0), u"", Str(a, 1))); }, 2);
}

void RegisterHighscoreFunctions() {
  Reg("highscore_show", FN { HighscoreShow(Int(a, 0)); }, 1);
  // The settings are written before the table is shown, so they also stay in effect for later
  // highscore_show calls.
  Reg("highscore_show_ext", FN {
    RHighscoreSettings& s = HighscoreSettings();
    s.h_background = Int(a, 1);
    s.h_border = Bool(a, 2);
    s.h_newColor = Int(a, 3);
    s.h_otherColor = Int(a, 4);
    s.h_fontName = Str(a, 5);
    s.h_fontSize = Int(a, 6);
    HighscoreShow(Int(a, 0));
  }, 7);
  Reg("highscore_set_background", FN { HighscoreSettings().h_background = Int(a, 0); }, 1);
  Reg("highscore_set_border", FN { HighscoreSettings().h_border = Bool(a, 0); }, 1);
  // A style outside 0 to 3 keeps the previous style, but the name and size still change.
  Reg("highscore_set_font", FN {
    RHighscoreSettings& s = HighscoreSettings();
    s.h_fontName = Str(a, 0);
    s.h_fontSize = Int(a, 1);
    int style = Int(a, 2);
    if (style >= 0 && style <= 3) s.h_fontStyle = style;
  }, 3);
  Reg("highscore_set_colors", FN {
    RHighscoreSettings& s = HighscoreSettings();
    s.h_backColor = Int(a, 0);
    s.h_newColor = Int(a, 1);
    s.h_otherColor = Int(a, 2);
  }, 3);
  Reg("highscore_set_strings", FN {
    RHighscoreSettings& s = HighscoreSettings();
    s.h_caption = Str(a, 0);
    s.h_nobody = Str(a, 1);
    s.h_escape = Str(a, 2);
  }, 3);
  Reg("highscore_clear", FN { HighscoreClear(); }, 0);
  Reg("highscore_add", FN { HighscoreInsert(Str(a, 0), Int(a, 1)); }, 2);
  // A score equal to the tenth rank still asks for a name; HighscoreInsert decides where, or
  // whether, it goes.
  Reg("highscore_add_current", FN {
    int32_t score = RunState().score;
    if (score < HighscoreGet(10).h_score) return;
    std::u16string name =
        MessageForm().MessageInput(u"You reached a place in the highscore table.\rPlease provide your name.", u"player");
    HighscoreInsert(name, score);
  }, 0);
  Reg("highscore_value", FN { r.SetReal(HighscoreGet(Int(a, 0)).h_score); }, 1);
  Reg("highscore_name", FN { r.SetString(HighscoreGet(Int(a, 0)).h_name); }, 1);
  // Each row is a tenth of the height: y1 = 100 and y2 = 300 give rows 20 apart. The score is
  // right-aligned against x2.
  Reg("draw_highscore", FN {
    int x1 = RoundToInt(Real(a, 0)), y1 = RoundToInt(Real(a, 1));
    int w = RoundToInt(Real(a, 2) - Real(a, 0));
    int h = RoundToInt((Real(a, 3) - Real(a, 1)) / 10);
    for (int rank = 1; rank <= 10; ++rank) {
      RHighscoreEntry e = HighscoreGet(rank);
      // Rank 1 sits at y1.
      double y = y1 + (rank - 1) * h;
      DrawTextBlock(x1, y, e.h_name, -1, -1, DrawGetColour(), DrawGetAlpha());
      std::u16string score = Utf8ToUtf16(std::to_string(e.h_score));
      DrawTextBlock(x1 + w - TextBlockWidth(score, -1, -1), y, score, -1, -1, DrawGetColour(), DrawGetAlpha());
    }
  }, 4);
}

}  // namespace

// The registration order is messages, choosers, highscores, then splash and game information.
void RegisterDialogFunctions() {
  RegisterMessageFunctions();
  RegisterChooserFunctions();
  RegisterHighscoreFunctions();
  RegisterSplashFunctions();
}

void DialogsInstall() {
  ErrorDialogInstall();
  HelpInstall();
}
