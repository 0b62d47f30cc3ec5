#pragma once
// The message dialog of the process (TMessageForm): message box, question
// box and input box in one, restyled by the game's message_* functions. Its
// styles last for the whole run.
#include <optional>
#include <string>

#include "data/BM32_Bitmap.h"

struct RValue;

// Character sets as the font functions number them.
constexpr int CHARSET_ANSI = 0;
constexpr int CHARSET_DEFAULT = 1;

struct RDialogFont {
  std::u16string f_name = u"Arial";
  int f_size = 8;  // points
  int f_color = 16777215;
  int f_style = 0;  // 0 normal, 1 bold, 2 italic, 3 both
  int f_charset = CHARSET_DEFAULT;
  // The message_*_font rule: a name when not empty, a size when >= 0, a colour
  // when >= 0, a style when 0 ... 3; anything else leaves that part.
  void Change(const std::u16string& name, int size, int color, int style);
};

// A button caption: "&" marks the next character as the short key and is
// not shown; "&&" shows one "&".
struct RButtonCaption {
  std::u16string c_text;        // as shown
  int c_underline = -1;         // index in c_text of the short key, or -1
  char16_t c_shortkey = 0;      // 0: none
};
RButtonCaption ParseButtonCaption(const std::u16string& caption);

// The text a message function shows for its argument: a string as it is, a
// whole real as an integer, any other real with two decimals; then every
// "#" becomes a line break (CR) except "\#", which becomes "#".
std::u16string MessagePrepareText(const RValue& value);
std::u16string MessageLineBreaks(const std::u16string& text);

// Text through the system code page and back in the code page of a
// character set (the default set leaves it unchanged); and the reverse.
std::u16string CharsetToFont(const std::u16string& text, int charset);
std::u16string CharsetFromFont(const std::u16string& text, int charset);

class TMessageForm {
 public:
  TMessageForm();

  // ---- styles ----
  TBitmap32 BackgroundImage;
  TBitmap32 TheImages[3];  // normal, mouse over, pressed
  bool m_buttonTransparent = false;
  RDialogFont m_textFont, m_buttonFont, m_inputFont;
  int m_inputColor = 3947580;
  int m_mouseColor = 16777215;
  int m_alpha = 255;
  int fixedleft = -1, fixedtop = -1, fixedwidth = -1, fixedheight = -1;
  bool m_showCaption = false;
  std::u16string m_caption;

  void SetBackground(const TBitmap32& picture);
  // Images 0, 1, 2 of a sprite (a missing one copies the one before).
  void SetButtonImages(const TBitmap32* images, int count);
  void SetAlpha(double alpha);

  // ---- one showing ----
  std::u16string m_text;
  RButtonCaption m_buttons[3];
  bool m_visible[3] = {false, false, false};
  bool m_inputShown = false;
  std::u16string m_input;

  // The layout of the current showing (client coordinates).
  struct RLayout {
    int clientW = 0, clientH = 0;
    int labelX = 24, labelY = 16, labelW = 0, labelH = 0;
    int buttonX[3] = {0, 0, 0}, buttonY = 0, buttonW = 80, buttonH = 25;
    int inputX = 24, inputY = 0, inputW = 0, inputH = 0;
    int left = 0, top = 0;
  };
  // labelH: height of the wrapped text; inputH: height of the input field.
  RLayout Layout(int labelH, int inputH, int screenW, int screenH) const;

  // What a key does: the chosen button (1..3), 0 for Escape, nothing when
  // the key does not close the dialog. ch is the typed character (0 when
  // none), alt whether Alt was held.
  enum EKey { KEY_NONE, KEY_ESCAPE, KEY_ENTER, KEY_SPACE };
  std::optional<int> KeyResult(EKey key, char16_t ch, bool alt) const;
  // The first visible button in the order 1, 2, 3 (0 when none is visible).
  int DefaultButton() const;

  // ---- the operations ----
  int MessageShow(const std::u16string& text, const std::u16string& b1, const std::u16string& b2,
                  const std::u16string& b3);
  std::u16string MessageInput(const std::u16string& text, const std::u16string& def);

 private:
  int Run(const char* kind);
  std::optional<int> AnswerFromScript(const std::u16string& answer);
  // The default background and button pictures of the runner.
  static TBitmap32 DefaultBackground();
  static TBitmap32 DefaultButton(int state);
};

TMessageForm& MessageForm();
// Back to the styles at start-up (tests).
void MessageFormReset();
