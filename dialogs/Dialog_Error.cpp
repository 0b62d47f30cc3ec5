#include "dialogs/Dialog_Error.h"

#include <imgui.h>

#include <cstdio>

#include "data/Data_LineEnds.h"
#include "data/Data_Text.h"
#include "dialogs/Dialog_Answer.h"
#include "dialogs/Dialog_Gui.h"
#include "platform/Platform_MessageBox.h"
#include "platform/Platform_System.h"
#include "script/Code_Error.h"
#include "world/Input_State.h"

namespace {

struct RErrorButton {
  const char* e_label;  // ImGui label, "&" removed, short key underlined by us
  const char* e_caption;
  const char* e_hint;
  char e_key;
};
constexpr RErrorButton kButtons[4] = {
    {"Abort", "&Abort", "Abort the execution of the game", 'a'},
    {"Ignore", "&Ignore", "Ignore the error and continue the game", 'i'},
    {"Clear", "C&lear", "Clear the list of error messages", 'l'},
    {"Copy", "&Copy", "Copy the error messages to the clipboard", 'c'},
};
enum { BUTTON_ABORT, BUTTON_IGNORE, BUTTON_CLEAR, BUTTON_COPY };

bool ShowThroughForm(const std::u16string& message, bool allowignore) {
  return ErrorForm().Show(message, allowignore);
}

}  // namespace

void TErrorForm::Append(const std::u16string& message) {
  // An empty line, a rule of 43 underscores, then the message's lines (line
  // feeds dropped, carriage returns break lines).
  if (!e_text.empty()) e_text += u'\n';
  e_text += u'\n';
  e_text += std::u16string(43, u'_');
  e_text += u'\n';
  for (char16_t c : message) {
    if (c == u'\n') continue;
    e_text += c == u'\r' ? u'\n' : c;
  }
}

bool TErrorForm::Show(const std::u16string& message, bool allowignore) {
  Append(message);
  // Scripted answers: clear and copy act and wait for the next line.
  bool answered = false;
  bool abort = true;
  while (std::optional<std::u16string> a = DialogScriptedAnswer()) {
    std::string s = Utf16ToUtf8(*a);
    if (s == "clear") { ClearText(); continue; }
    if (s == "copy") { ClipboardSetText(e_text); continue; }
    answered = true;
    abort = !(allowignore && s == "ignore");
    break;
  }
  if (answered || DialogHeadless()) {
    // Without a person the game goes on: the headless runs that play games
    // (tests, tools) must see every error and still finish.
    if (!answered) abort = !allowignore;
    // One message per error, with the terminal's line ends: the runner's
    // standard error is what headless game runs are checked against.
    std::fprintf(stderr, "%s\n", TextWithPlatformLineEnds(message).c_str());
    std::fflush(stderr);
    ClearInput();
    return abort;
  }
  if (!GuiInteractive()) {
    // No game window to draw in (errors while loading): the desktop's box.
    std::string text = TextWithPlatformLineEnds(message);
    int pressed = allowignore ? PlatformErrorBox("Error Messages", text, {"Abort", "Ignore"})
                              : PlatformErrorBox("Error Messages", text, {"Abort"});
    return !(allowignore && pressed == 1);
  }

  ImFont* mono = GuiFont(u"Courier New", 10, 0);
  ImFont* ui = GuiFont(u"Arial", 9, 0);
  bool scrollToEnd = true;
  int chosen = -1;
  std::string buffer;
  auto frame = [&]() -> bool {
    int sw, sh;
    GuiWindowSize(sw, sh);
    float w = sw < 520 ? static_cast<float>(sw) : 520.0f;
    float h = sh < 360 ? static_cast<float>(sh) : 360.0f;
    ImGui::SetNextWindowPos(ImVec2((sw - w) / 2, (sh - h) / 2));
    ImGui::SetNextWindowSize(ImVec2(w, h));
    ImGui::SetNextWindowFocus();
    ImGui::PushFont(ui);
    ImGui::Begin("Error Messages###quillon_errors", nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
    float buttonsH = ImGui::GetFrameHeightWithSpacing() + 4;
    ImGui::PushFont(mono);
    ImGui::BeginChild("text", ImVec2(0, -buttonsH), true, ImGuiWindowFlags_AlwaysVerticalScrollbar);
    buffer = Utf16ToUtf8(e_text);
    ImGui::TextUnformatted(buffer.c_str(), buffer.c_str() + buffer.size());
    if (scrollToEnd) ImGui::SetScrollHereY(1.0f);
    scrollToEnd = false;
    ImGui::EndChild();
    ImGui::PopFont();
    for (int i = 0; i < 4; ++i) {
      if (i == BUTTON_IGNORE && !allowignore) continue;
      if (i > 0) ImGui::SameLine();
      ImGui::PushID(i);
      ImVec2 pos = ImGui::GetCursorScreenPos();
      if (ImGui::Button(kButtons[i].e_label, ImVec2(90, 0))) chosen = i;
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", kButtons[i].e_hint);
      // Underline the short key below its letter.
      const char* label = kButtons[i].e_label;
      const char* amp = kButtons[i].e_caption;
      int at = 0;
      for (int k = 0; amp[k]; ++k)
        if (amp[k] == '&') { at = k; break; }
      ImVec2 full = ImGui::CalcTextSize(label);
      float x0 = pos.x + (90 - full.x) / 2 + ImGui::CalcTextSize(label, label + at).x;
      float cw = ImGui::CalcTextSize(label + at, label + at + 1).x;
      float y = pos.y + ImGui::GetStyle().FramePadding.y + full.y;
      ImGui::GetWindowDrawList()->AddLine(ImVec2(x0, y), ImVec2(x0 + cw, y), ImGui::GetColorU32(ImGuiCol_Text));
      ImGui::PopID();
    }
    ImGui::End();
    ImGui::PopFont();
    if (chosen < 0 && GuiKeyPressed(GUI_KEY_ENTER)) chosen = BUTTON_ABORT;
    if (chosen < 0 && GuiKeyPressed(GUI_KEY_ESCAPE)) chosen = BUTTON_ABORT;
    if (chosen < 0 && GuiCloseRequested()) chosen = BUTTON_ABORT;
    if (chosen < 0)
      if (char16_t k = GuiAltKey())
        for (int i = 0; i < 4; ++i)
          if (k == kButtons[i].e_key && (i != BUTTON_IGNORE || allowignore)) chosen = i;
    if (chosen == BUTTON_CLEAR) {
      ClearText();
      chosen = -1;
    } else if (chosen == BUTTON_COPY) {
      ClipboardSetText(e_text);
      chosen = -1;
    }
    return chosen < 0;
  };
  GuiRun(frame);
  ClearInput();
  return !(allowignore && chosen == BUTTON_IGNORE);
}

TErrorForm& ErrorForm() {
  static TErrorForm form;
  return form;
}

void ErrorDialogInstall() {
  // A dialog installed before (a test's, a tool's) stays in charge.
  if (!ErrorHooks().h_dialog) ErrorHooks().h_dialog = ShowThroughForm;
}
