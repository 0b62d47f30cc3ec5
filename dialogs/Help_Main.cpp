/*
 * Shows the game information and the splash screens (image, text, video and web page), and
 * registers their script functions. Documents are read as rich text, laid out once for each width
 * into positioned pieces, and drawn with ImGui by a frame callback. That callback runs modally
 * through GuiRun, beside the game through GuiShowBeside, or once for the log when no one
 * interacts. Shared state lives in function-local singletons: RHelp for the info and its parsed
 * document, RSplash for the showing and close-request flags, and RSplashSettings for the splash
 * options. Close requests are flags that the next frame reads. HelpInstall connects all of this to
 * the step and input-overlay hooks.
 */
#include "dialogs/Help_Main.h"

#include <imgui.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "data/Data_Text.h"
#include "datafiles/File_Secure.h"
#include "dialogs/Dialog_Answer.h"
#include "dialogs/Dialog_Gui.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_MessageBox.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_Process.h"
#include "script/Code_Operator.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"
#include "world/Input_State.h"
#include "world/Step_Main.h"

namespace fs = std::filesystem;

namespace {

// Files larger than this are not read as documents (a splash text or the
// game information is a page or two; a huge file must not stall the game).
constexpr uintmax_t kMaxDocumentBytes = 16u << 20;

// info holds the stored values and doc the parsed document; GameInfoLoad can replace doc alone.
// shown blocks a second showing, and closeRequest, set by GameInfoClose, is read by the next
// frame.
struct RHelp {
  RGameInfo info;
  RRtfDocument doc;
  bool shown = false;
  bool closeRequest = false;
};
RHelp& Help() {
  static RHelp h;
  return h;
}

// showing lasts from RunSplash until a frame closes the splash; beside is read by the
// input-overlay hook.
struct RSplash {
  bool showing = false;
  bool beside = false;  // in a window beside the running game
  bool closeRequest = false;
};
RSplash& Splash() {
  static RSplash s;
  return s;
}

// Returns false for a missing, non-regular or unreadable file, or one over 16 MiB; out is filled
// only on success.
bool ReadFileBytes(const std::string& path, std::string& out) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  uintmax_t size = fs::file_size(path, ec);
  if (ec || size > kMaxDocumentBytes) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Feeds the raw bytes of the stored stream to RtfRead with the same default font and size as the
// file loaders.
RRtfDocument DocumentFromStream(const CStream& text) {
  const std::vector<uint8_t>& b = text.s_data;
  return RtfRead(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), u"Arial", 24);
}

// ---- drawing rich text ----

int StyleOf(const RRtfRun& r) { return (r.r_bold ? 1 : 0) | (r.r_italic ? 2 : 0); }
// Halves r_size, rounding up, with a floor of 1: 25 gives 13 and 24 gives 12.
int PointsOf(const RRtfRun& r) { return std::max(1, (r.r_size + 1) / 2); }
// An out-of-range font index falls back to the first font, so d_fonts must hold at least one
// entry.
const std::u16string& FontNameOf(const RRtfDocument& d, const RRtfRun& r) {
  return r.r_font >= 0 && r.r_font < static_cast<int>(d.d_fonts.size()) ? d.d_fonts[r.r_font] : d.d_fonts[0];
}

// Fonts are made before the frames that use them.
void PrepareFonts(const RRtfDocument& d) {
  for (const RRtfParagraph& p : d.d_paragraphs)
    for (const RRtfRun& r : p.p_runs) GuiFont(FontNameOf(d, r), PointsOf(r), StyleOf(r));
}

// One word plus the spaces after it. x includes the alignment shift, y and lineH are filled when
// the line is flushed, and w is also the underline length.
struct RPiece {
  ImFont* font;
  float px;
  std::string text;
  float x, y, w;  // y: top of the piece's line box
  float lineH;
  unsigned colour;
  bool underline;
};

// A document laid out for one width, kept while it is shown: a long text is
// measured once, and each frame draws only what is in view.
struct RDocLayout {
  // -1 matches no real width, so the first DrawDocument call always lays the document out.
  float width = -1;
  float height = 0;
  std::vector<RPiece> pieces;
};

// Greedy word wrap. Each paragraph starts on a new line, and a line ends at a newline, at overflow
// or at the end of the paragraph. A line is as tall as 1.2 times its largest pixel size.
void LayOut(const RRtfDocument& d, float width, int textColour, RDocLayout& out) {
  out.width = width;
  out.pieces.clear();
  float y = 0;
  const float tabW = 48;
  for (const RRtfParagraph& p : d.d_paragraphs) {
    std::vector<RPiece> line;
    float x = 0, lineH = 0;
    float defaultPx = 16;
    auto flush = [&] {
      // An empty line takes 1.2 times the last run's pixel size, or 16 px when the paragraph has
      // no runs.
      float h = lineH > 0 ? lineH : defaultPx * 1.2f;
      float used = line.empty() ? 0 : line.back().x + line.back().w;
      // With width 400 and 300 used, centring shifts the line by 50 and right alignment by 100. An
      // overflowing line gets no shift.
      float shift = p.p_align == RTF_CENTER ? (width - used) / 2 : p.p_align == RTF_RIGHT ? width - used : 0;
      if (shift < 0) shift = 0;
      for (RPiece& pc : line) {
        pc.x += shift;
        pc.y = y;
        pc.lineH = h;
        out.pieces.push_back(std::move(pc));
      }
      y += h;
      line.clear();
      x = 0;
      lineH = 0;
    };
    for (const RRtfRun& r : p.p_runs) {
      ImFont* font = GuiFont(FontNameOf(d, r), PointsOf(r), StyleOf(r));
      // Points become pixels at 96 per 72, so 12 pt gives 16 px.
      float px = PointsOf(r) * 96.0f / 72.0f;
      defaultPx = px;
      // A negative run colour uses the caller's text colour.
      unsigned colour = GuiColour(r.r_color >= 0 ? r.r_color : textColour);
      size_t i = 0;
      const std::u16string& t = r.r_text;
      while (i < t.size()) {
        if (t[i] == u'\n') {
          lineH = std::max(lineH, px * 1.2f);
          flush();
          ++i;
          continue;
        }
        if (t[i] == u'\t') {
          // Moves to the next multiple of 48: x = 0 goes to 48, x = 50 to 96 and x = 48 to 96.
          x = (std::floor(x / tabW) + 1) * tabW;
          ++i;
          continue;
        }
        // One word with the spaces after it.
        size_t j = i;
        while (j < t.size() && t[j] != u' ' && t[j] != u'\n' && t[j] != u'\t') ++j;
        while (j < t.size() && t[j] == u' ') ++j;
        std::string word = Utf16ToUtf8(t.substr(i, j - i));
        float w = font->CalcTextSizeA(px, 1e9f, 0.0f, word.c_str()).x;
        // The x > 0 test keeps a word wider than the line on a line of its own, rather than
        // flushing an empty line first.
        if (x > 0 && x + w > width) {
          // Trailing spaces may hang over the edge; the word itself may not.
          std::string bare = word;
          while (!bare.empty() && bare.back() == ' ') bare.pop_back();
          float bw = font->CalcTextSizeA(px, 1e9f, 0.0f, bare.c_str()).x;
          // Only the word without its trailing spaces decides the wrap.
          if (x + bw > width) flush();
        }
        // y and lineH stay 0 until flush sets them.
        line.push_back(RPiece{font, px, std::move(word), x, 0, w, 0, colour, r.r_underline});
        x += w;
        lineH = std::max(lineH, px * 1.2f);
        i = j;
      }
    }
    // The final flush runs even with no pieces, so every paragraph takes at least one line.
    flush();
  }
  out.height = y;
}

// Draws the document at the cursor, wrapped to width, and advances the
// cursor past it (so a scrolling child window knows its height).
void DrawDocument(const RRtfDocument& d, float width, int textColour, RDocLayout& layout) {
  // A new layout is made only when the width changes; a different textColour alone keeps the old
  // colours.
  if (layout.width != width) LayOut(d, width, textColour, layout);
  ImVec2 origin = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImVec2 clip0 = dl->GetClipRectMin(), clip1 = dl->GetClipRectMax();
  for (const RPiece& pc : layout.pieces) {
    float top = origin.y + pc.y;
    // Pieces come in rising y order, so the loop skips those above the clip and stops at the first
    // below it.
    if (top + pc.lineH < clip0.y) continue;
    if (top > clip1.y) break;
    // Text sits at the bottom of its line box, so runs of different sizes on one line share a
    // bottom edge.
    ImVec2 at(origin.x + pc.x, top + pc.lineH - pc.px * 1.2f);
    dl->AddText(pc.font, pc.px, at, pc.colour, pc.text.c_str());
    if (pc.underline) {
      float uy = at.y + pc.px * 1.05f;
      dl->AddLine(ImVec2(at.x, uy), ImVec2(at.x + pc.w, uy), pc.colour);
    }
  }
  // Reserves the laid-out size so the cursor moves past the document and the scrolling child knows
  // its extent.
  ImGui::Dummy(ImVec2(width, layout.height));
}

}  // namespace

// ---- game information ----

void GameInfoSet(const RGameInfo& info) {
  // Copies the fields and reparses doc from i_text, replacing any document an earlier GameInfoLoad
  // put there.
  RHelp& h = Help();
  h.info.Clear();
  h.info.i_color = info.i_color;
  h.info.i_embedded = info.i_embedded;
  h.info.i_caption = info.i_caption;
  h.info.i_left = info.i_left;
  h.info.i_top = info.i_top;
  h.info.i_width = info.i_width;
  h.info.i_height = info.i_height;
  h.info.i_border = info.i_border;
  h.info.i_sizeable = info.i_sizeable;
  h.info.i_stayontop = info.i_stayontop;
  h.info.i_modal = info.i_modal;
  h.info.i_text = info.i_text;
  h.doc = DocumentFromStream(info.i_text);
}

const RGameInfo& GameInfo() { return Help().info; }
const RRtfDocument& GameInfoDocument() { return Help().doc; }

// Replaces only the document; caption, window fields and i_text stay. On failure the current
// document is kept.
bool GameInfoLoad(const std::u16string& fname) {
  std::string bytes;
  if (!ReadFileBytes(PathFromGame(fname), bytes)) return false;
  Help().doc = RtfRead(bytes, u"Arial", 24);
  return true;
}

// The size is clamped to between 1 and the screen size, and a negative position centres. On an
// 800-wide screen, width 600 with left -1 gives x = 100.
void GameInfoPlace(const RGameInfo& info, int screenW, int screenH, int& x, int& y, int& w, int& h) {
  w = std::min(std::max(info.i_width, 1), screenW);
  h = std::min(std::max(info.i_height, 1), screenH);
  x = info.i_left < 0 ? (screenW - w) / 2 : info.i_left;
  y = info.i_top < 0 ? (screenH - h) / 2 : info.i_top;
}

bool GameInfoShown() { return Help().shown; }
void GameInfoClose() { Help().closeRequest = true; }

void GameInfoShow() {
  RHelp& h = Help();
  // A second call while the info is shown does nothing.
  if (h.shown) return;
  h.shown = true;
  h.closeRequest = false;
  bool draw = GuiCanDraw();
  if (draw) PrepareFonts(h.doc);
  // Without "pause the game" a window of its own stays beside the running game.
  bool beside = !h.info.i_embedded && !h.info.i_modal;
  // Held through shared_ptr so that every copy of the frame lambda, including one GuiShowBeside
  // keeps after this returns, shares one layout and flag.
  auto layout = std::make_shared<RDocLayout>();
  auto first = std::make_shared<bool>(true);
  auto frame = [layout, first, beside]() -> bool {
    RHelp& h = Help();
    int cx, cy, cw, ch;
    // The position is recomputed each frame from the current client area, so it follows changes to
    // the game window.
    GameWindow().CurrentClient(cx, cy, cw, ch);
    int x = 0, y = 0, w = cw, hgt = ch;
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    if (h.info.i_embedded) {
      flags |= ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove;
    } else {
      // Stored positions are on the desktop; the window is drawn in the game's.
      RGameInfo local;
      // Desktop coordinates become window-local ones; a negative value stays -1 and means centre.
      local.i_left = h.info.i_left >= 0 ? h.info.i_left - cx : -1;
      local.i_top = h.info.i_top >= 0 ? h.info.i_top - cy : -1;
      local.i_width = h.info.i_width;
      local.i_height = h.info.i_height;
      GameInfoPlace(local, cw, ch, x, y, w, hgt);
      // Keeps the window inside the game window when the stored position would push it out.
      x = std::clamp(x, 0, std::max(0, cw - w));
      y = std::clamp(y, 0, std::max(0, ch - hgt));
      if (!h.info.i_border) flags |= ImGuiWindowFlags_NoTitleBar;
      if (!h.info.i_sizeable) flags |= ImGuiWindowFlags_NoResize;
    }
    // ImGuiCond_Appearing applies only when the window appears, so a user's later move or resize
    // sticks.
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(x), static_cast<float>(y)), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(w), static_cast<float>(hgt)), ImGuiCond_Appearing);
    // When embedded, these calls override the earlier ones every frame so the window always fills
    // the client area.
    if (h.info.i_embedded) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(static_cast<float>(cw), static_cast<float>(ch)));
    }
    // A modal window takes focus every frame; a beside window takes it only on its first frame.
    if (!beside || *first) ImGui::SetNextWindowFocus();
    *first = false;
    ImGui::PushStyleColor(ImGuiCol_WindowBg, GuiColour(h.info.i_color));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, GuiColour(h.info.i_color));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    // The "###" suffix fixes the ImGui identity, so a changed caption keeps the same window state.
    std::string title = Utf16ToUtf8(h.info.i_caption) + "###quillon_info";
    bool open = true;
    // Only a beside window gets a close button.
    ImGui::Begin(title.c_str(), beside ? &open : nullptr, flags);
    bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    ImGui::BeginChild("doc", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
    DrawDocument(h.doc, ImGui::GetContentRegionAvail().x - 4, 0, *layout);
    ImGui::EndChild();
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
    // The beside path clears shown itself, because GameInfoShow has already returned and never
    // reaches its own reset.
    if (beside) {
      GuiBesideTakesKeys(focused);
      if (!open || h.closeRequest || (focused && GuiKeyPressed(GUI_KEY_ESCAPE))) {
        h.shown = false;
        return false;
      }
      return true;
    }
    // Returning false ends GuiRun: Escape, a window close request or GameInfoClose all close the
    // window.
    return !(GuiKeyPressed(GUI_KEY_ESCAPE) || GuiCloseRequested() || h.closeRequest);
  };
  // With no one interacting, one frame is drawn if possible, and a plain-text excerpt is logged.
  if (!GuiInteractive()) {
    if (draw && GuiAfterFrame()) GuiDrawOnce([&] { frame(); });
    std::u16string text = h.doc.PlainText();
    // Longer text is cut to its first 120 characters followed by "...".
    if (text.size() > 120) text = text.substr(0, 120) + u"...";
    DialogLog("info", h.info.i_caption + u": " + text, u"closed");
  } else if (beside) {
    GuiShowBeside(frame);
    return;
  } else {
    GuiRun(frame);
  }
  h.shown = false;
  // Clears the input state so the key that closed the window does not also reach the game.
  ClearInput();
}

// ---- splash screens ----

RSplashSettings& SplashSettings() {
  static RSplashSettings s;
  return s;
}

bool SplashShowing() { return Splash().showing; }
void SplashClose() { Splash().closeRequest = true; }

// A positive scale is used as given; otherwise the picture is fitted inside the panel, keeping its
// aspect ratio. A 400×300 panel and an 800×400 picture give s = 0.5, a 400×200 picture and
// position (0, 50).
void SplashPictureRect(int panelW, int panelH, int w, int h, double scale, int& x, int& y, int& pw, int& ph) {
  double s = scale > 0 ? scale : std::min(panelW / static_cast<double>(std::max(w, 1)),
                                          panelH / static_cast<double>(std::max(h, 1)));
  pw = static_cast<int>(std::nearbyint(w * s));
  ph = static_cast<int>(std::nearbyint(h * s));
  x = (panelW - pw) / 2;
  y = (panelH - ph) / 2;
}

namespace {

enum ESplashKind { SPLASH_IMAGE, SPLASH_TEXT };

// What one showing of the splash owns; a splash beside the game keeps it
// until it closes.
struct RSplashShowing {
  // The destructor frees the texture, which therefore lives as long as the last copy of the frame
  // lambda holding this struct.
  std::optional<TBitmap32> picture;
  std::optional<RRtfDocument> doc;
  RGuiTexture tex;
  RDocLayout layout;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  int delay = 0;
  bool beside = false;
  ~RSplashShowing() { GuiTextureFree(tex); }
};

// One frame of the splash; false when it closes.
bool SplashFrame(RSplashShowing& sh) {
  RSplashSettings& s = SplashSettings();
  RSplash& sp = Splash();
  const TBitmap32* picture = sh.picture ? &*sh.picture : nullptr;
  int cx, cy, cw, ch;
  GameWindow().CurrentClient(cx, cy, cw, ch);
  // The panel fills the game window, or is a window of its own placed and
  // sized by the settings (drawn inside the game window).
  bool own = !s.s_main && !s.s_fullscreen;
  int x = 0, y = 0, w = cw, h = ch;
  float titleH = 0;
  if (own) {
    w = s.s_width;
    h = s.s_height;
    // With adapt on, the panel takes the picture's size at the set scale, or the size that fits
    // the set width and height.
    if (picture && s.s_adapt) {
      int px, py;
      SplashPictureRect(w, h, picture->s_w, picture->s_h, s.s_scale, px, py, w, h);
    }
    w = std::min(w, cw);
    h = std::min(h, ch);
    // The title bar is added to the window height, so the content area keeps height h.
    if (s.s_border) titleH = ImGui::GetFontSize() + ImGui::GetStyle().FramePadding.y * 2;
    // A stored position is converted from desktop to window-local coordinates; a negative value
    // centres.
    x = s.s_left >= 0 ? s.s_left - cx : (cw - w) / 2;
    y = s.s_top >= 0 ? s.s_top - cy : (ch - h - static_cast<int>(titleH)) / 2;
    x = std::clamp(x, 0, std::max(0, cw - w));
    y = std::clamp(y, 0, std::max(0, ch - h - static_cast<int>(titleH)));
  }
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                           ImGuiWindowFlags_NoScrollWithMouse;
  if (!own || !s.s_border) flags |= ImGuiWindowFlags_NoTitleBar;
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(x), static_cast<float>(y)));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(w), h + titleH));
  if (!sh.beside) ImGui::SetNextWindowFocus();
  ImGui::PushStyleColor(ImGuiCol_WindowBg, GuiColour(s.s_color));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, GuiColour(s.s_color));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  std::string title = Utf16ToUtf8(s.s_caption) + "###quillon_splash";
  ImGui::Begin(title.c_str(), nullptr, flags);
  bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
  ImVec2 o = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The picture is drawn only when a texture was made, which needs drawing to be possible.
  if (sh.tex.t_name && picture) {
    int px, py, pw, ph;
    SplashPictureRect(w, h, picture->s_w, picture->s_h, s.s_scale, px, py, pw, ph);
    dl->AddImage(sh.tex.t_name, ImVec2(o.x + px, o.y + py), ImVec2(o.x + px + pw, o.y + py + ph), ImVec2(0, 0),
                 ImVec2(sh.tex.t_u1, sh.tex.t_v1));
  }
  if (sh.doc) {
    // The text child is inset 8 px, below any title bar.
    ImGui::SetCursorPos(ImVec2(8, titleH + 8));
    ImGui::BeginChild("text", ImVec2(w - 16.0f, h - 16.0f), false);
    DrawDocument(*sh.doc, w - 32.0f, 0, sh.layout);
    ImGui::EndChild();
  }
  bool closeClicked = false;
  if (s.s_closeButton) {
    // The close button is a 24-px square 2 px inside the panel's top-right corner.
    ImVec2 b0(o.x + w - 26, o.y + 2), b1(o.x + w - 2, o.y + 26);
    bool over = ImGui::IsMouseHoveringRect(b0, b1);
    dl->AddRectFilled(b0, b1, over ? IM_COL32(200, 60, 60, 230) : IM_COL32(60, 60, 60, 200), 3.0f);
    dl->AddLine(ImVec2(b0.x + 7, b0.y + 7), ImVec2(b1.x - 7, b1.y - 7), IM_COL32_WHITE, 2.0f);
    dl->AddLine(ImVec2(b1.x - 7, b0.y + 7), ImVec2(b0.x + 7, b1.y - 7), IM_COL32_WHITE, 2.0f);
    closeClicked = over && ImGui::IsMouseClicked(0);
  }
  // Read before End, while the splash is still the current window.
  bool clickedPanel = ImGui::IsWindowHovered() && ImGui::IsMouseClicked(0);
  ImGui::End();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  // Hides the cursor while it is over any ImGui window, not only the splash.
  if (!s.s_cursor && ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow)) ImGui::SetMouseCursor(ImGuiMouseCursor_None);
  if (sh.beside) GuiBesideTakesKeys(focused);
  auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sh.start).count();
  // A beside splash reacts to keys only while it has focus; a modal one always does.
  bool keys = !sh.beside || focused;
  // The delay is in milliseconds, and a delay of 0 or less never closes the splash by time.
  bool close = closeClicked || sp.closeRequest || (!sh.beside && GuiCloseRequested()) ||
               (sh.delay > 0 && elapsed >= sh.delay) || (s.s_stopKey && keys && GuiKeyPressed(GUI_KEY_ESCAPE)) ||
               (s.s_stopMouse && clickedPanel);
  // Cleared here because a beside splash never returns to RunSplash's reset.
  if (close) sp.showing = false;
  return !close;
}

void RunSplash(ESplashKind kind, const std::u16string& what, std::optional<TBitmap32> picture,
               std::optional<RRtfDocument> doc, int delay) {
  RSplashSettings& s = SplashSettings();
  RSplash& sp = Splash();
  sp.showing = true;
  sp.closeRequest = false;
  auto sh = std::make_shared<RSplashShowing>();
  sh->picture = std::move(picture);
  sh->doc = std::move(doc);
  sh->delay = delay;
  // Without "interrupt" a window of its own runs beside the game.
  sh->beside = !s.s_interrupt && !s.s_main && !s.s_fullscreen;
  sp.beside = sh->beside;
  bool draw = GuiCanDraw();
  if (draw) {
    // The texture and fonts are made only when drawing is possible.
    if (sh->picture) sh->tex = GuiTexture(*sh->picture);
    if (sh->doc) PrepareFonts(*sh->doc);
  }
  // Captures the shared state by value so it outlives this call when the splash runs beside the
  // game.
  auto frame = [sh]() { return SplashFrame(*sh); };
  if (!GuiInteractive()) {
    if (draw && GuiAfterFrame()) GuiDrawOnce([&] { frame(); });
    DialogLog(kind == SPLASH_IMAGE ? "splash image" : "splash text", what, u"closed");
  } else if (sh->beside) {
    GuiShowBeside(frame);
    return;
  } else {
    GuiRun(frame);
  }
  sp.showing = false;
}


// Videos and web pages go to the desktop's own player and browser, the
// target as one argument; nobody is asked in tests, so nothing is opened.
bool HandToDesktop(const char* kind, const std::u16string& target, const std::string& native) {
  // Without a person the call is only logged and reports success, so no error box follows.
  if (DialogHeadless()) {
    DialogLog(kind, target, u"not opened without a person");
    return true;
  }
  return ProcessOpenDocument(native);
}

}  // namespace

void SplashShowImage(const std::u16string& fname, int delay) {
  std::string path = PathFromGame(fname);
  std::error_code ec;
  // A missing file reports an error and shows nothing.
  if (!fs::is_regular_file(path, ec)) {
    ReportError("Image file not found.");
    return;
  }
  TBitmap32 picture;
  if (!picture.LoadFromImageFile(path)) {
    // An unreadable picture shows the splash's colour for its time.
    picture.Create(1, 1);
    picture.Fill(TColor32{0, 0, 0, 0});
  }
  RunSplash(SPLASH_IMAGE, fname, std::move(picture), std::nullopt, delay);
  ClearInput();
}

void SplashShowVideo(const std::u16string& fname, bool loop) {
  std::string path = PathFromGame(fname);
  std::error_code ec;
  // A name of 127 or more characters is rejected, just like a missing file.
  if (fname.size() >= 127 || !fs::is_regular_file(path, ec)) {
    ReportError("Video file not found (or name too long).");
    return;
  }
  (void)loop;  // the desktop's player decides how it repeats
  // Passes the absolute path; an error from fs::absolute is not checked here.
  HandToDesktop("splash video", fname, fs::absolute(path, ec).string());
  ClearInput();
}

void SplashShowText(const std::u16string& fname, int delay) {
  std::string path = PathFromGame(fname);
  std::string bytes;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    ReportError("Text file not found.");
    return;
  }
  // If the read fails, for example on a file over 16 MiB, bytes stays empty and an empty document
  // is shown.
  ReadFileBytes(path, bytes);
  RRtfDocument doc = RtfRead(bytes, u"Arial", 24);
  RunSplash(SPLASH_TEXT, fname, std::nullopt, std::move(doc), delay);
  ClearInput();
}

void SplashShowWeb(const std::u16string& url, int delay) {
  (void)delay;  // the page lives in the desktop's browser, beyond our timers
  // Secure mode refuses web pages before anything is opened.
  if (SecureMode()) {
    ReportError("In secure mode you cannot open webpages.");
    return;
  }
  // A failed hand-over shows a platform message box instead of a script error.
  if (!HandToDesktop("splash web", url, Utf16ToUtf8(url)))
    PlatformMessageBox("Error", "Failed to display the webpage");
  ClearInput();
}

// ---- functions ----

namespace {

#define FN QL_HANDLER
void Reg(const char* name, TRoutine routine, int argc) { FunctionRegisterAscii(name, routine, argc); }
double Real(const RValue* a, int i) { return a[i].IsString() ? 0.0 : a[i].val; }
int Int(const RValue* a, int i) { return RoundToInt(Real(a, i)); }
// Booleans of the splash settings are rounded first, then compared with 0.5.
bool Bool(const RValue* a, int i) { return IsTrue(RoundHalfEven(Real(a, i))); }
std::u16string Str(const RValue* a, int i) { return a[i].IsString() ? a[i].Text() : std::u16string(); }

// Argument 1 picks full screen or the main window, so these splashes never get a window of their
// own and never run beside the game. Both settings stay in effect for later splash calls.
void ShowFull(const RValue* a) {
  SplashSettings().s_fullscreen = Bool(a, 1);
  SplashSettings().s_main = !SplashSettings().s_fullscreen;
}

}  // namespace

void RegisterSplashFunctions() {
  Reg("splash_show_image", FN { SplashShowImage(Str(a, 0), Int(a, 1)); }, 2);
  Reg("splash_show_video", FN { SplashShowVideo(Str(a, 0), Bool(a, 1)); }, 2);
  Reg("splash_show_text", FN { SplashShowText(Str(a, 0), Int(a, 1)); }, 2);
  Reg("splash_show_web", FN { SplashShowWeb(Str(a, 0), Int(a, 1)); }, 2);
  Reg("show_image", FN {
    ShowFull(a);
    SplashShowImage(Str(a, 0), Int(a, 2));
  }, 3);
  Reg("show_video", FN {
    ShowFull(a);
    SplashShowVideo(Str(a, 0), Bool(a, 2));
  }, 3);
  // The colour given here also stays in effect for later splashes.
  Reg("show_text", FN {
    ShowFull(a);
    SplashSettings().s_color = Int(a, 2);
    SplashShowText(Str(a, 0), Int(a, 3));
  }, 4);
  Reg("show_info", FN { GameInfoShow(); }, 0);
  Reg("load_info", FN { r.SetReal(GameInfoLoad(Str(a, 0)) ? 1 : 0); }, 1);
  Reg("splash_set_caption", FN { SplashSettings().s_caption = Str(a, 0); }, 1);
  Reg("splash_set_fullscreen", FN { SplashSettings().s_fullscreen = Bool(a, 0); }, 1);
  Reg("splash_set_size", FN {
    SplashSettings().s_width = Int(a, 0);
    SplashSettings().s_height = Int(a, 1);
  }, 2);
  Reg("splash_set_position", FN {
    // A negative value keeps that coordinate.
    if (Int(a, 0) >= 0) SplashSettings().s_left = Int(a, 0);
    if (Int(a, 1) >= 0) SplashSettings().s_top = Int(a, 1);
  }, 2);
  Reg("splash_set_adapt", FN { SplashSettings().s_adapt = Bool(a, 0); }, 1);
  Reg("splash_set_border", FN { SplashSettings().s_border = Bool(a, 0); }, 1);
  Reg("splash_set_top", FN { SplashSettings().s_top_most = Bool(a, 0); }, 1);
  Reg("splash_set_color", FN { SplashSettings().s_color = Int(a, 0); }, 1);
  Reg("splash_set_main", FN { SplashSettings().s_main = Bool(a, 0); }, 1);
  Reg("splash_set_scale", FN { SplashSettings().s_scale = Real(a, 0); }, 1);
  Reg("splash_set_cursor", FN { SplashSettings().s_cursor = Bool(a, 0); }, 1);
  Reg("splash_set_interrupt", FN { SplashSettings().s_interrupt = Bool(a, 0); }, 1);
  Reg("splash_set_stop_key", FN { SplashSettings().s_stopKey = Bool(a, 0); }, 1);
  Reg("splash_set_stop_mouse", FN { SplashSettings().s_stopMouse = Bool(a, 0); }, 1);
  Reg("splash_set_close_button", FN { SplashSettings().s_closeButton = Bool(a, 0); }, 1);
}

// Registers the info window for the step hook, and the info and splash for the input overlay.
void HelpInstall() {
  StepHooks().h_show_info = GameInfoShow;
  RInputOverlayHooks& o = InputOverlayHooks();
  // Only what fills the game window keeps the game's input from it.
  o.h_gameInfoShown = [] { return GameInfoShown() && GameInfo().i_embedded; };
  o.h_gameInfoClose = GameInfoClose;
  // A splash running beside the game leaves the game its input.
  o.h_splashShowing = [] { return SplashShowing() && !Splash().beside; };
  o.h_splashKey = [](int key) {
    // Key 27 (Escape) closes the splash only when the stop-key setting is on.
    if (key == 27 && SplashSettings().s_stopKey) SplashClose();
  };
}
