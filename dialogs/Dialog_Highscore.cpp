/*
 * Keeps a top-ten score table per game in the registry store, one encoded string per rank, and
 * shows it as a dialog in which a new score's holder types a name. HighscoreShow finds the place
 * with HighscorePlace, shifts the ranks below it down and stores an entry with an empty name,
 * reads the table back, then runs the ImGui loop or takes a scripted or headless answer. The typed
 * name is written last. g_gameId, set by HighscoreSetGameId, names the registry key and salts the
 * encoding, so it must be set before any read or write.
 */
#include "dialogs/Dialog_Highscore.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

#include "data/Data_Text.h"
#include "datafiles/Registry_Store.h"
#include "dialogs/Dialog_Answer.h"
#include "dialogs/Dialog_Gui.h"
#include "graphics/Background_Main.h"
#include "world/Input_State.h"

namespace {

// A table written under one id is found and decoded only under the same id.
int32_t g_gameId = 0;

std::u16string ScoresKey() { return u"\\Software\\Quillon\\Scores\\" + Utf8ToUtf16(std::to_string(g_gameId)); }
std::u16string RankName(int rank) { return u"Rank" + Utf8ToUtf16(std::to_string(rank)); }

// Keeps negative inputs in 0..255: -3 gives ((-3 % 256) + 256) % 256 = 253.
int Mod256(int64_t v) { return static_cast<int>(((v % 256) + 256) % 256); }

}  // namespace

RHighscoreSettings& HighscoreSettings() {
  static RHighscoreSettings s;
  return s;
}

void HighscoreSetGameId(int32_t id) { g_gameId = id; }

// The first 16 values are the score's four bytes, lowest first, then twelve zeros; each name
// character follows. The value at 1-based position k becomes (k + v + g) mod 256, written as two
// letters 'A'..'P', high nibble first. Score 5 with g 0 starts (1 + 5) = 6, giving "AG". Only the
// low byte of each name character is kept.
std::u16string HighscoreEncode(const std::u16string& name, int32_t score, int32_t g) {
  std::u16string cut = name.substr(0, HIGHSCORE_NAME_LIMIT);
  std::vector<int64_t> values(16, 0);
  uint32_t u = static_cast<uint32_t>(score);
  for (int i = 0; i < 4; ++i) values[i] = (u >> (8 * i)) & 0xFF;
  for (char16_t c : cut) values.push_back(c);
  std::u16string out;
  for (size_t k = 1; k <= values.size(); ++k) {
    int v = Mod256(static_cast<int64_t>(k) + values[k - 1] + g);
    out += static_cast<char16_t>(u'A' + v / 16);
    out += static_cast<char16_t>(u'A' + v % 16);
  }
  return out;
}

RHighscoreEntry HighscoreDecode(const std::u16string& text, int32_t g) {
  RHighscoreEntry e;
  std::vector<uint8_t> bytes;
  // Reverses the encoding pair by pair; a trailing odd character is ignored.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    int64_t v = 16 * (static_cast<int64_t>(text[i]) - u'A') + (static_cast<int64_t>(text[i + 1]) - u'A');
    int64_t k = static_cast<int64_t>(i / 2 + 1);
    bytes.push_back(static_cast<uint8_t>(Mod256(v - k - g)));
  }
  uint32_t u = 0;
  for (int i = 0; i < 4 && i < static_cast<int>(bytes.size()); ++i) u |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  e.h_score = static_cast<int32_t>(u);
  // Name characters exist only past the 32 letters of the header, so at least one full pair must
  // follow it.
  if (text.size() > 33)
    for (size_t i = 16; i < bytes.size(); ++i) e.h_name += static_cast<char16_t>(bytes[i]);
  return e;
}

RHighscoreEntry HighscoreGet(int rank) {
  // An out-of-range rank, a missing value or a non-string value reads as h_nobody with score 0.
  RHighscoreEntry e{HighscoreSettings().h_nobody, 0};
  if (rank < 1 || rank > 10) return e;
  std::optional<RRegistryValue> v = RegistryStore().Read(ROOT_CURRENT_USER, ScoresKey(), RankName(rank));
  if (!v || v->kind != RRegistryValue::KIND_STRING) return e;
  return HighscoreDecode(v->text, g_gameId);
}

void HighscoreSet(int rank, const RHighscoreEntry& entry) {
  if (rank < 1 || rank > 10) return;
  RegistryStore().Write(ROOT_CURRENT_USER, ScoresKey(), RankName(rank),
                        RRegistryValue::String(HighscoreEncode(entry.h_name, entry.h_score, g_gameId)));
}

// Finds the first rank whose stored score is strictly lower, so a tie goes below the existing
// entry. It gives 0 when the score beats none of the ten.
int HighscorePlace(int32_t score) {
  for (int i = 1; i <= 10; ++i)
    if (HighscoreGet(i).h_score < score) return i;
  return 0;
}

namespace {

// Moves ranks place ... 9 down one and puts the entry at place.
void InsertAt(int place, const RHighscoreEntry& entry) {
  // Index 0 is unused. All ranks are read before any write, because each write overwrites the
  // entry the next shift needs.
  RHighscoreEntry table[11];
  for (int i = 1; i <= 10; ++i) table[i] = HighscoreGet(i);
  // Rank 10's old entry drops off the table.
  for (int i = 10; i > place; --i) {
    table[i] = table[i - 1];
    HighscoreSet(i, table[i]);
  }
  HighscoreSet(place, entry);
}

}  // namespace

void HighscoreInsert(const std::u16string& name, int32_t score) {
  int place = HighscorePlace(score);
  if (place == 0) return;
  InsertAt(place, RHighscoreEntry{name, score});
}

void HighscoreClear() {
  for (int i = 1; i <= 10; ++i) HighscoreSet(i, RHighscoreEntry{HighscoreSettings().h_nobody, 0});
}

void HighscoreShow(int32_t numb) {
  RHighscoreSettings& s = HighscoreSettings();
  int place = HighscorePlace(numb);
  if (place > 0) InsertAt(place, RHighscoreEntry{u"", numb});
  RHighscoreEntry table[11];
  for (int i = 1; i <= 10; ++i) table[i] = HighscoreGet(i);
  std::u16string typed;

  ImFont* font = nullptr;
  RGuiTexture back;
  bool draw = GuiCanDraw();
  if (draw) {
    font = GuiFont(s.h_fontName, s.h_fontSize, s.h_fontStyle);
    if (Backgrounds().Exists(s.h_background))
      if (auto bm = Backgrounds().Get(s.h_background)->GetBitmap()) back = GuiTexture(*bm);
  }
  bool done = false;
  auto frame = [&]() -> bool {
    // Converts points to pixels at 96 dots per inch, as GuiFont does: 12 pt gives 16 px.
    float px = static_cast<float>(s.h_fontSize > 0 ? s.h_fontSize : 12) * 96.0f / 72.0f;
    const float cw = 360, ch = 400;
    int left, top;
    // The title bar's height is added so the drawn area stays 360 by 400.
    float titleH = s.h_border ? ImGui::GetFontSize() + ImGui::GetStyle().FramePadding.y * 2 : 0;
    GuiPlace(-1, -1, static_cast<int>(cw), static_cast<int>(ch + titleH), left, top);
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(left), static_cast<float>(top)));
    ImGui::SetNextWindowSize(ImVec2(cw, ch + titleH));
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                             ImGuiWindowFlags_NoBackground;
    if (!s.h_border) flags |= ImGuiWindowFlags_NoTitleBar;
    std::string title = Utf16ToUtf8(s.h_caption) + "###quillon_highscores";
    ImGui::Begin(title.c_str(), nullptr, flags);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 o = ImGui::GetCursorScreenPos();
    dl->AddRectFilled(o, ImVec2(o.x + cw, o.y + ch), GuiColour(s.h_backColor));
    if (back.t_name) dl->AddImage(back.t_name, o, ImVec2(o.x + cw, o.y + ch), ImVec2(0, 0), ImVec2(back.t_u1, back.t_v1));
    auto text = [&](float x, float y, float w, bool right, const std::u16string& t, unsigned col) {
      std::string u = Utf16ToUtf8(t);
      float tw = font->CalcTextSizeA(px, 10000.0f, 0.0f, u.c_str()).x;
      float at = right ? x + w - tw : x;
      // Clips to the column's width and one 25-pixel row, so long names do not spill into the
      // score column.
      dl->PushClipRect(ImVec2(o.x + x, o.y + y), ImVec2(o.x + x + w, o.y + y + 25), true);
      dl->AddText(font, px, ImVec2(o.x + at, o.y + y), col, u.c_str());
      dl->PopClipRect();
    };
    for (int i = 1; i <= 10; ++i) {
      // Rows sit 32 px apart from 48 down, so rank 10 is drawn at 336.
      float y = 48.0f + (i - 1) * 32.0f;
      unsigned col = GuiColour(i == place ? s.h_newColor : s.h_otherColor);
      // A "|" after the typed text serves as the cursor.
      std::u16string name = i == place ? typed + u"|" : table[i].h_name;
      text(8, y, 33, true, Utf8ToUtf16(std::to_string(i)) + u".", col);
      text(48, y, 209, false, name, col);
      text(264, y, 73, true, Utf8ToUtf16(std::to_string(table[i].h_score)), col);
    }
    text(112, 376, 248, false, s.h_escape, GuiColour(s.h_otherColor));
    ImGui::End();
    ImGui::PopStyleVar(2);
    if (GuiKeyPressed(GUI_KEY_ENTER) || GuiKeyPressed(GUI_KEY_ESCAPE) || GuiCloseRequested()) done = true;
    if (place > 0 && !done) {
      if (GuiKeyPressed(GUI_KEY_BACKSPACE) && !typed.empty()) typed.pop_back();
      for (char16_t c : GuiTypedText())
        if (c >= 32) typed += c;
    }
    return !done;
  };

  // A scripted answer is taken only when there is a new name to enter.
  std::optional<std::u16string> scripted = place > 0 ? DialogScriptedAnswer() : std::nullopt;
  if (scripted || !GuiInteractive()) {
    if (scripted) typed = *scripted;
    // One frame is drawn only when a screenshot hook is set.
    if (draw && GuiAfterFrame()) GuiDrawOnce([&] { frame(); });
    DialogLog("highscore", s.h_caption + u" (new score " + Utf8ToUtf16(std::to_string(numb)) + u")", typed);
  } else if (draw) {
    GuiRun(frame);
  }
  if (draw) GuiTextureFree(back);
  // The name is stored even when empty.
  if (place > 0) HighscoreSet(place, RHighscoreEntry{typed, numb});
  ClearInput();
}
