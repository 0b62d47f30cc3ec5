/*
 * Builds and runs the game's modal message and input box. Script text and captions are converted
 * between the system code page and the font's character set, '#' becomes a line break, and '&'
 * marks a button's short key. TMessageForm keeps the text, up to three buttons, an optional input
 * line, fonts and pictures; MessageShow and MessageInput fill these and call Run. Run takes a
 * scripted answer or headless default when one applies. Otherwise it draws the form with ImGui
 * each frame until a button, key or close request decides, or, without a game window, falls back
 * to the desktop message box. One form is created on first use and shared.
 */
#include "dialogs/Support_Message.h"

#include <imgui.h>
#include <imgui_stdlib.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>

#include "data/Data_Text.h"
#include "dialogs/Dialog_Answer.h"
#include "dialogs/Dialog_Gui.h"
#include "platform/Platform_MessageBox.h"
#include "script/Code_Value.h"
#include "world/Input_State.h"

namespace {

// ---- character sets ----

// The code page of the system the texts are written for.
constexpr const char* kSystemCodePage = "CP1252";

// Maps a font character-set number to an iconv code page name. Unlisted numbers give nullptr, and
// the callers then leave the text unconverted.
const char* CodePageOf(int charset) {
  switch (charset) {
    case 0: return "CP1252";
    case 77: return "MACINTOSH";
    case 128: return "CP932";
    case 129: return "CP949";
    case 134: return "CP936";
    case 136: return "CP950";
    case 161: return "CP1253";
    case 162: return "CP1254";
    case 163: return "CP1258";
    case 177: return "CP1255";
    case 178: return "CP1256";
    case 186: return "CP1257";
    case 204: return "CP1251";
    case 222: return "CP874";
    case 238: return "CP1250";
    case 255: return "CP437";
    default: return nullptr;  // the default and symbol sets change nothing
  }
}

// Text to bytes of a code page, one character at a time; what the code page
// cannot hold becomes "?".
std::string Encode(const std::u16string& text, const char* codepage) {
  std::string out;
  iconv_t cd = iconv_open(codepage, "UTF-16LE");
  // When iconv cannot open the code page, the text is converted to Latin-1 instead.
  if (cd == reinterpret_cast<iconv_t>(-1)) return Utf16ToLatin1(text);
  for (char16_t ch : text) {
    // Each UTF-16 unit is converted on its own, as two little-endian bytes.
    char in[2] = {static_cast<char>(ch & 0xFF), static_cast<char>(ch >> 8)};
    char buf[8];
    char* ip = in;
    char* op = buf;
    size_t il = 2, ol = sizeof buf;
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) {
      out += '?';
      // After a failed character the converter is reset, so the next character starts from the
      // initial state.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    } else {
      out.append(buf, op);
    }
  }
  iconv_close(cd);
  return out;
}

// Bytes of a code page to text; a byte that starts no valid character
// becomes "?".
std::u16string Decode(const std::string& bytes, const char* codepage) {
  std::u16string out;
  iconv_t cd = iconv_open("UTF-16LE", codepage);
  if (cd == reinterpret_cast<iconv_t>(-1)) return Latin1ToUtf16(bytes);
  std::string in = bytes;
  char* ip = in.data();
  size_t il = in.size();
  // Allows four output bytes per input byte plus slack. If that still fills up, E2BIG keeps what
  // was written and the loop converts the rest.
  std::string buf(in.size() * 4 + 8, '\0');
  while (il > 0) {
    char* op = buf.data();
    size_t ol = buf.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    for (char* p = buf.data(); p + 1 < op; p += 2)
      out += static_cast<char16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
    // On any other failure the offending byte becomes '?' and is skipped, so "A", an invalid byte
    // and "B" decode to "A?B".
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      out += u'?';
      ++ip;
      --il;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

// Holds the shared form; MessageForm creates it on first use.
TMessageForm*& FormPtr() {
  static TMessageForm* f = nullptr;
  return f;
}

// 96 pixels per inch over 72 points per inch: 12 points give 16 pixels.
float PointsToPixels(int points) { return static_cast<float>(points) * 96.0f / 72.0f; }

}  // namespace

void RDialogFont::Change(const std::u16string& name, int size, int color, int style) {
  if (!name.empty()) f_name = name;
  if (size >= 0) f_size = size;
  if (color >= 0) f_color = color;
  if (style >= 0 && style <= 3) f_style = style;
}

// Removes '&' markers and takes the character after the first single '&' as the short key,
// recording its index in the shown text. "Save && &Quit" gives "Save & Quit" with key 'Q' and
// underline 7; a trailing '&' is dropped.
RButtonCaption ParseButtonCaption(const std::u16string& caption) {
  RButtonCaption c;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != u'&' && c.c_shortkey == 0) {
        c.c_shortkey = caption[i];
        c.c_underline = static_cast<int>(c.c_text.size());
      }
    } else if (caption[i] == u'&') {
      continue;
    }
    c.c_text += caption[i];
  }
  return c;
}

// '#' becomes a carriage return, the line break of message text, and "\#" becomes a literal '#':
// "a#b\#c" gives "a\rb#c".
std::u16string MessageLineBreaks(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'#') {
      out += u'#';
      ++i;
    } else if (text[i] == u'#') {
      out += u'\r';
    } else {
      out += text[i];
    }
  }
  return out;
}

std::u16string MessagePrepareText(const RValue& value) {
  std::u16string text;
  if (value.IsString()) {
    text = value.Text();
  } else {
    double v = value.val;
    char buf[400];
    // Whole numbers print without decimals, so 3 gives "3". Others get two decimals in the user's
    // separator, so 2.5 gives "2.50", or "2,50" with a comma locale.
    if (std::isfinite(v) && v == std::nearbyint(v)) {
      std::snprintf(buf, sizeof buf, "%.0f", v);
      text = U16(buf);
    } else {
      std::snprintf(buf, sizeof buf, "%.2f", v);
      std::string s = buf;
      // The decimal separator of the user's locale.
      const char* sep = std::localeconv()->decimal_point;
      if (sep && *sep && std::string(sep) != ".") {
        size_t dot = s.find('.');
        if (dot != std::string::npos) s.replace(dot, 1, sep);
      }
      text = Utf8ToUtf16(s);
    }
  }
  return MessageLineBreaks(text);
}

// Reinterprets text written for the system code page as text in the font's character set: it is
// encoded to system bytes, then decoded in the font's code page. With no code page, or the system
// one, the text is returned unchanged.
std::u16string CharsetToFont(const std::u16string& text, int charset) {
  const char* cp = CodePageOf(charset);
  if (!cp || std::string(cp) == kSystemCodePage) return text;
  return Decode(Encode(text, kSystemCodePage), cp);
}

// The reverse of CharsetToFont, used for typed input: encoded in the font's code page, then
// decoded as system code page bytes.
std::u16string CharsetFromFont(const std::u16string& text, int charset) {
  const char* cp = CodePageOf(charset);
  if (!cp || std::string(cp) == kSystemCodePage) return text;
  return Decode(Encode(text, cp), kSystemCodePage);
}

// ---- the form ----

TBitmap32 TMessageForm::DefaultBackground() {
  // A dark panel with a soft vertical shade and a thin light rim.
  TBitmap32 b(348, 129);
  // The shade falls from 58 on the top row to 58 - 128 * 22 / 129 = 37 on the last row; rim pixels
  // use 120.
  for (int y = 0; y < b.s_h; ++y) {
    int k = 58 - y * 22 / b.s_h;
    for (int x = 0; x < b.s_w; ++x) {
      bool rim = x == 0 || y == 0 || x == b.s_w - 1 || y == b.s_h - 1;
      uint8_t v = static_cast<uint8_t>(rim ? 120 : k);
      b.SetPixel(x, y, TColor32{static_cast<uint8_t>(v + 14), static_cast<uint8_t>(v + 4), v, 255});
    }
  }
  return b;
}

// State 0 is the normal picture, 1 the hovered one and 2 the pressed one, matching the index Run
// picks. The pressed picture is darker, with its gradient reversed and a dark rim.
TBitmap32 TMessageForm::DefaultButton(int state) {
  TBitmap32 b(80, 25);
  int base = state == 0 ? 78 : state == 1 ? 104 : 52;
  for (int y = 0; y < b.s_h; ++y) {
    int k = state == 2 ? base + y : base + 12 - y;
    for (int x = 0; x < b.s_w; ++x) {
      bool rim = x == 0 || y == 0 || x == b.s_w - 1 || y == b.s_h - 1;
      uint8_t v = static_cast<uint8_t>(rim ? (state == 2 ? 40 : 150) : k);
      b.SetPixel(x, y, TColor32{static_cast<uint8_t>(v + 20), static_cast<uint8_t>(v + 6), v, 255});
    }
  }
  return b;
}

// Starts with the drawn default pictures, so a form without game images still shows a panel and
// buttons.
TMessageForm::TMessageForm() {
  BackgroundImage = DefaultBackground();
  for (int i = 0; i < 3; ++i) TheImages[i] = DefaultButton(i);
  m_buttonFont.f_style = 1;
  m_inputFont.f_color = 16777215;
}

// The picture's width also sets the form's width unless fixedwidth is given (see Layout).
void TMessageForm::SetBackground(const TBitmap32& picture) {
  BackgroundImage = picture;
  if (picture.IsEmpty()) return;
  // A fully transparent bottom-left pixel makes its colour the see-through
  // one of the whole picture; otherwise the picture is opaque.
  TColor32 key = picture.GetPixel(0, picture.s_h - 1);
  bool keyed = key.a == 0;
  for (TColor32& p : BackgroundImage.s_data) {
    if (keyed && p.r == key.r && p.g == key.g && p.b == key.b) p.a = 0;
    else if (!keyed) p.a = 255;
  }
}

// A count of zero or less keeps the current pictures. Missing pictures repeat the previous one, so
// with one image all three states look the same. Transparency is decided by the first image's
// bottom-left pixel; if that pixel is not fully transparent, all three images are made opaque.
void TMessageForm::SetButtonImages(const TBitmap32* images, int count) {
  if (count <= 0) return;
  TheImages[0] = images[0];
  TheImages[1] = count > 1 ? images[1] : TheImages[0];
  TheImages[2] = count > 2 ? images[2] : TheImages[1];
  const TBitmap32& first = TheImages[0];
  m_buttonTransparent = !first.IsEmpty() && first.GetPixel(0, first.s_h - 1).a == 0;
  if (!m_buttonTransparent)
    for (TBitmap32& b : TheImages)
      for (TColor32& p : b.s_data) p.a = 255;
}

// Clamps to 0..255: 0.5 gives nearbyint(127.5) = 128 in the default rounding mode, and 2 gives
// 255.
void TMessageForm::SetAlpha(double alpha) {
  double v = std::nearbyint(alpha * 255);
  m_alpha = v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v);
}

// Width comes from fixedwidth or the background; height comes from fixedheight or the label,
// buttons, margins and input line. With the 348-pixel default panel, 80x25 buttons, a 40-pixel
// label and no input: height 40 + 25 + 48 = 113, buttons at y 72 and x 24, 134 and 244. An unfixed
// left or top centres the form.
TMessageForm::RLayout TMessageForm::Layout(int labelH, int inputH, int screenW, int screenH) const {
  RLayout l;
  l.buttonW = TheImages[0].IsEmpty() ? 80 : TheImages[0].s_w;
  l.buttonH = TheImages[0].IsEmpty() ? 25 : TheImages[0].s_h;
  l.clientW = fixedwidth >= 1 ? fixedwidth : std::max(BackgroundImage.s_w, 1);
  l.labelW = l.clientW - 48;
  l.labelH = labelH;
  l.clientH = fixedheight >= 1 ? fixedheight : labelH + l.buttonH + 48 + (m_inputShown ? inputH + 16 : 0);
  l.buttonY = l.clientH - l.buttonH - 16;
  l.buttonX[0] = 24;
  l.buttonX[1] = (l.clientW - l.buttonW) / 2;
  l.buttonX[2] = l.clientW - l.buttonW - 24;
  l.inputW = l.clientW - 48;
  l.inputH = inputH;
  l.inputY = l.buttonY - 16 - inputH;
  l.left = fixedleft >= 0 ? fixedleft : (screenW - l.clientW) / 2;
  l.top = fixedtop >= 0 ? fixedtop : (screenH - l.clientH) / 2;
  return l;
}

// Number of the first visible button, 1 to 3, or 0 when none is shown.
int TMessageForm::DefaultButton() const {
  for (int i = 0; i < 3; ++i)
    if (m_visible[i]) return i + 1;
  return 0;
}

// Escape always gives 0. Enter, and Space when no input line needs it, give the default button, or
// no result if none is visible. A typed character picks a visible button by its short key,
// ignoring ASCII case, but only without an input line or with Alt held.
std::optional<int> TMessageForm::KeyResult(EKey key, char16_t ch, bool alt) const {
  if (key == KEY_ESCAPE) return 0;
  if (key == KEY_ENTER || (key == KEY_SPACE && !m_inputShown)) {
    int b = DefaultButton();
    if (b > 0) return b;
    return std::nullopt;
  }
  if (ch != 0 && (!m_inputShown || alt)) {
    char16_t lower = ch < 128 ? static_cast<char16_t>(std::tolower(ch)) : ch;
    for (int i = 0; i < 3; ++i) {
      char16_t k = m_buttons[i].c_shortkey;
      if (!m_visible[i] || k == 0) continue;
      char16_t kl = k < 128 ? static_cast<char16_t>(std::tolower(k)) : k;
      if (kl == lower) return i + 1;
    }
  }
  return std::nullopt;
}

// "0", "esc" or "escape" give 0, and "1" to "3" select only a visible button. "enter" and "space"
// act as those keys, and "key y" or "alt y" pass the fifth character as typed. Anything else gives
// no result.
std::optional<int> TMessageForm::AnswerFromScript(const std::u16string& answer) {
  std::string a = Utf16ToUtf8(answer);
  if (a == "0" || a == "esc" || a == "escape") return 0;
  if (a == "1" || a == "2" || a == "3") {
    int b = a[0] - '0';
    if (m_visible[b - 1]) return b;
    return std::nullopt;
  }
  if (a == "enter") return KeyResult(KEY_ENTER, 0, false);
  if (a == "space") return KeyResult(KEY_SPACE, 0, false);
  if ((a.rfind("key ", 0) == 0 || a.rfind("alt ", 0) == 0) && answer.size() > 4)
    return KeyResult(KEY_NONE, answer[4], a[0] == 'a');
  return std::nullopt;
}

namespace {

// Draws one button caption centred in the rectangle, underlining the short key.
void DrawCaption(ImDrawList* dl, ImFont* font, float px, ImVec2 p0, ImVec2 size, const RButtonCaption& c,
                 unsigned colour) {
  // The caption is centred on whole pixels, and the underline runs under the short-key character
  // one pixel above the text's bottom.
  std::string text = Utf16ToUtf8(c.c_text);
  ImVec2 ts = font->CalcTextSizeA(px, 10000.0f, 0.0f, text.c_str());
  ImVec2 at(p0.x + std::floor((size.x - ts.x) / 2), p0.y + std::floor((size.y - ts.y) / 2));
  dl->AddText(font, px, at, colour, text.c_str());
  if (c.c_underline >= 0) {
    std::string before = Utf16ToUtf8(c.c_text.substr(0, c.c_underline));
    std::string key = Utf16ToUtf8(c.c_text.substr(c.c_underline, 1));
    float x0 = at.x + font->CalcTextSizeA(px, 10000.0f, 0.0f, before.c_str()).x;
    float w = font->CalcTextSizeA(px, 10000.0f, 0.0f, key.c_str()).x;
    float y = at.y + ts.y - 1;
    dl->AddLine(ImVec2(x0, y), ImVec2(x0 + w, y), colour);
  }
}

}  // namespace

// Returns 0 for Escape or close and 1 to 3 for a button. shown is the text with button captions
// and input, written to the dialog log.
int TMessageForm::Run(const char* kind) {
  std::u16string shown = m_text;
  for (int i = 0; i < 3; ++i)
    if (m_visible[i]) shown += u" [" + m_buttons[i].c_text + u"]";
  if (m_inputShown) shown += u" {" + m_input + u"}";

  // The fonts and pictures of this showing, made before any frame.
  ImFont* textFont = nullptr;
  ImFont* buttonFont = nullptr;
  ImFont* inputFont = nullptr;
  RGuiTexture back, buttons[3];
  // Fonts and textures are made only when drawing is possible, and on every path they are freed at
  // the end of Run.
  bool draw = GuiCanDraw();
  if (draw) {
    textFont = GuiFont(m_textFont.f_name, m_textFont.f_size, m_textFont.f_style);
    buttonFont = GuiFont(m_buttonFont.f_name, m_buttonFont.f_size, m_buttonFont.f_style);
    inputFont = GuiFont(m_inputFont.f_name, m_inputFont.f_size, m_inputFont.f_style);
    back = GuiTexture(BackgroundImage);
    for (int i = 0; i < 3; ++i) buttons[i] = GuiTexture(TheImages[i]);
  }
  std::string input = Utf16ToUtf8(m_input);
  int result = -1;
  bool firstFrame = true;
  int pressedButton = 0;

  // One frame lays out, draws and checks input. It returns false once a result is set, which ends
  // GuiRun.
  auto frame = [&]() -> bool {
    float textPx = PointsToPixels(m_textFont.f_size > 0 ? m_textFont.f_size : 8);
    float buttonPx = PointsToPixels(m_buttonFont.f_size > 0 ? m_buttonFont.f_size : 8);
    float inputPx = PointsToPixels(m_inputFont.f_size > 0 ? m_inputFont.f_size : 8);
    std::string text = Utf16ToUtf8(m_text);
    for (char& c : text)
      if (c == '\r') c = '\n';
    int screenW, screenH;
    GuiWindowSize(screenW, screenH);
    // The label is measured wrapped at the width Layout will give it, so its height sets the
    // form's height.
    int probeW = (fixedwidth >= 1 ? fixedwidth : BackgroundImage.s_w) - 48;
    ImVec2 ts = textFont->CalcTextSizeA(textPx, 100000.0f, static_cast<float>(std::max(probeW, 1)), text.c_str());
    int inputH = static_cast<int>(std::ceil(inputPx)) + 8;
    RLayout l = Layout(static_cast<int>(std::ceil(ts.y)), inputH, screenW, screenH);
    GuiPlace(fixedleft, fixedtop, l.clientW, l.clientH, l.left, l.top);

    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, m_alpha / 255.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, m_showCaption ? 1.0f : 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                             ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground;
    // With a caption, the window moves up and grows by the title bar height, so the client area
    // stays at the layout position.
    float titleH = 0;
    if (!m_showCaption) flags |= ImGuiWindowFlags_NoTitleBar;
    else titleH = ImGui::GetFontSize() + ImGui::GetStyle().FramePadding.y * 2;
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(l.left), static_cast<float>(l.top) - titleH));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(l.clientW), static_cast<float>(l.clientH) + titleH));
    ImGui::SetNextWindowFocus();
    // The "###" part gives ImGui a fixed window ID, so a changed caption keeps the same window.
    std::string title = Utf16ToUtf8(m_caption) + "###quillon_message";
    ImGui::Begin(title.c_str(), nullptr, flags);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 origin = ImGui::GetCursorScreenPos();
    if (back.t_name)
      dl->AddImage(back.t_name, origin, ImVec2(origin.x + l.clientW, origin.y + l.clientH), ImVec2(0, 0),
                   ImVec2(back.t_u1, back.t_v1));
    dl->AddText(textFont, textPx, ImVec2(origin.x + l.labelX, origin.y + l.labelY), GuiColour(m_textFont.f_color),
                text.c_str(), nullptr, static_cast<float>(l.labelW));
    if (m_inputShown) {
      ImGui::SetCursorPos(ImVec2(static_cast<float>(l.inputX), static_cast<float>(l.inputY) + titleH));
      ImGui::PushFont(inputFont);
      ImGui::PushStyleColor(ImGuiCol_FrameBg, GuiColour(m_inputColor));
      ImGui::PushStyleColor(ImGuiCol_Text, GuiColour(m_inputFont.f_color));
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 4));
      ImGui::PushItemWidth(static_cast<float>(l.inputW));
      // Keyboard focus is put on the input line only on the first frame, so later focus changes
      // are not undone.
      if (firstFrame) ImGui::SetKeyboardFocusHere();
      ImGui::InputText("##input", &input, ImGuiInputTextFlags_AutoSelectAll);
      ImGui::PopItemWidth();
      ImGui::PopStyleVar();
      ImGui::PopStyleColor(2);
      ImGui::PopFont();
    }
    for (int i = 0; i < 3; ++i) {
      if (!m_visible[i]) continue;
      ImGui::SetCursorPos(ImVec2(static_cast<float>(l.buttonX[i]), static_cast<float>(l.buttonY) + titleH));
      ImGui::PushID(i);
      // The invisible button supplies click and hover state. Picture 2 shows while it is pressed
      // with the mouse over it, picture 1 while hovered.
      bool clicked = ImGui::InvisibleButton("##b", ImVec2(static_cast<float>(l.buttonW), static_cast<float>(l.buttonH)));
      bool over = ImGui::IsItemHovered();
      bool down = ImGui::IsItemActive() && over;
      ImGui::PopID();
      ImVec2 p0(origin.x + l.buttonX[i], origin.y + l.buttonY);
      ImVec2 size(static_cast<float>(l.buttonW), static_cast<float>(l.buttonH));
      const RGuiTexture& t = buttons[down ? 2 : over ? 1 : 0];
      if (t.t_name) dl->AddImage(t.t_name, p0, ImVec2(p0.x + size.x, p0.y + size.y), ImVec2(0, 0), ImVec2(t.t_u1, t.t_v1));
      DrawCaption(dl, buttonFont, buttonPx, p0, size, m_buttons[i], GuiColour(over ? m_mouseColor : m_buttonFont.f_color));
      if (clicked) pressedButton = i + 1;
    }
    ImGui::End();
    ImGui::PopStyleVar(4);

    // Checks in priority order: a clicked button, Escape, Enter, Space, typed short keys, Alt
    // short keys, then a close request, which counts as 0.
    std::optional<int> r;
    if (pressedButton) r = pressedButton;
    if (!r && GuiKeyPressed(GUI_KEY_ESCAPE)) r = 0;
    if (!r && GuiKeyPressed(GUI_KEY_ENTER)) r = KeyResult(KEY_ENTER, 0, false);
    if (!r && !m_inputShown && GuiKeyPressed(GUI_KEY_SPACE)) r = KeyResult(KEY_SPACE, 0, false);
    if (!r && !m_inputShown)
      for (char16_t c : GuiTypedText())
        if (!r) r = KeyResult(KEY_NONE, c, false);
    if (!r)
      if (char16_t c = GuiAltKey()) r = KeyResult(KEY_NONE, c, true);
    if (!r && GuiCloseRequested()) r = 0;
    firstFrame = false;
    if (r) {
      result = *r;
      return false;
    }
    return true;
  };

  // A scripted answer or headless mode decides without waiting; one frame is still drawn when
  // drawing is possible and GuiAfterFrame allows it.
  std::optional<std::u16string> scripted = DialogScriptedAnswer();
  if (scripted || DialogHeadless()) {
    if (draw && GuiAfterFrame()) GuiDrawOnce([&] { frame(); });
    if (scripted) {
      std::optional<int> r = AnswerFromScript(*scripted);
      // With an input line, an answer that is not a button command is taken as the typed text and
      // confirms with button 2, the OK button.
      if (m_inputShown && !r) {
        m_input = *scripted;
        input = Utf16ToUtf8(*scripted);
        r = 2;
      }
      result = r.value_or(DefaultButton());
    } else {
      result = DefaultButton();
    }
    DialogLog(kind, shown, m_inputShown ? m_input : Utf8ToUtf16(std::to_string(result)));
  } else if (GuiInteractive()) {
    // Runs frames until one returns false, then keeps what was typed in the line.
    GuiRun(frame);
    m_input = Utf8ToUtf16(input);
  } else {
    // No game window to draw in (yet): the desktop's own box, with the
    // visible buttons; an input box keeps its default text.
    std::vector<const char*> names;
    std::vector<std::string> keep;
    std::vector<int> numbers;
    // numbers maps the desktop box's button index back to the form's: with buttons 1 and 3
    // visible, pressing the second gives 3.
    for (int i = 0; i < 3; ++i)
      if (m_visible[i]) {
        keep.push_back(Utf16ToUtf8(m_buttons[i].c_text));
        numbers.push_back(i + 1);
      }
    for (const std::string& s : keep) names.push_back(s.c_str());
    std::string text = Utf16ToUtf8(m_text);
    for (char& c : text)
      if (c == '\r') c = '\n';
    int pressed = -1;
    if (names.size() == 1) pressed = PlatformErrorBox(Utf16ToUtf8(m_caption), text, {names[0]});
    else if (names.size() == 2) pressed = PlatformErrorBox(Utf16ToUtf8(m_caption), text, {names[0], names[1]});
    else if (names.size() == 3)
      pressed = PlatformErrorBox(Utf16ToUtf8(m_caption), text, {names[0], names[1], names[2]});
    // A box that returns no valid index gives the default button.
    result = pressed >= 0 && pressed < static_cast<int>(numbers.size()) ? numbers[pressed] : DefaultButton();
  }
  if (draw) {
    GuiTextureFree(back);
    for (RGuiTexture& t : buttons) GuiTextureFree(t);
  }
  ClearInput();
  // A result that was never set reports 0.
  return result < 0 ? 0 : result;
}

// An empty caption hides its button. Text and captions are first converted to their fonts'
// character sets.
int TMessageForm::MessageShow(const std::u16string& text, const std::u16string& b1, const std::u16string& b2,
                              const std::u16string& b3) {
  m_text = CharsetToFont(text, m_textFont.f_charset);
  const std::u16string* caps[3] = {&b1, &b2, &b3};
  for (int i = 0; i < 3; ++i) {
    m_buttons[i] = ParseButtonCaption(CharsetToFont(*caps[i], m_buttonFont.f_charset));
    m_visible[i] = !caps[i]->empty();
  }
  m_inputShown = false;
  return Run("message");
}

// Shows only the middle button, "OK", with the input line. The returned text is what the line held
// when the form closed, converted back, however it was closed.
std::u16string TMessageForm::MessageInput(const std::u16string& text, const std::u16string& def) {
  m_text = CharsetToFont(text, m_textFont.f_charset);
  m_buttons[0] = m_buttons[2] = RButtonCaption();
  m_buttons[1] = ParseButtonCaption(u"OK");
  m_visible[0] = m_visible[2] = false;
  m_visible[1] = true;
  m_inputShown = true;
  m_input = CharsetToFont(def, m_inputFont.f_charset);
  Run("input");
  m_inputShown = false;
  return CharsetFromFont(m_input, m_inputFont.f_charset);
}

TMessageForm& MessageForm() {
  TMessageForm*& f = FormPtr();
  if (!f) f = new TMessageForm();
  return *f;
}

// Replaces the shared form with a new one in its default state; a reference obtained earlier from
// MessageForm refers to the deleted form.
void MessageFormReset() {
  TMessageForm*& f = FormPtr();
  delete f;
  f = new TMessageForm();
}
