/*
 * Implements the pop-up menu, the colour dialog and the file and folder dialogs, drawn with Dear
 * ImGui. Each dialog builds a frame lambda that draws one frame and returns true while the dialog
 * stays open. With a person present, GuiRun loops on that lambda. With a scripted answer, or with
 * nobody to ask, the frame is drawn at most once; the answer is then parsed from the script or
 * left at its default and logged with DialogLog. MenuParse and FileFilterParse turn "|"-separated
 * texts into items and filters, and FileMaskMatch and ListFolder filter what the file dialog
 * lists.
 */
#include "dialogs/Dialog_Choosers.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "data/Data_Text.h"
#include "dialogs/Dialog_Answer.h"
#include "dialogs/Dialog_Gui.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Path.h"
#include "world/Input_State.h"

namespace fs = std::filesystem;

namespace {

// Only ASCII is lower-cased; other characters compare unchanged, so menu keys and masks ignore
// case for ASCII letters only.
char16_t Lower(char16_t c) { return c < 128 ? static_cast<char16_t>(std::tolower(c)) : c; }
bool IsAlnum(char16_t c) { return c < 128 && std::isalnum(c); }

// Accepts only a whole decimal number: "12" gives 12, while "12x" and "" give nothing; strtoll
// also skips leading whitespace.
std::optional<long long> ParseInteger(const std::u16string& s) {
  std::string a = Utf16ToUtf8(s);
  if (a.empty()) return std::nullopt;
  char* end = nullptr;
  long long v = std::strtoll(a.c_str(), &end, 10);
  if (*end != '\0') return std::nullopt;
  return v;
}

}  // namespace

// ---- pop-up menu ----

std::vector<RMenuItem> MenuParse(const std::u16string& text) {
  std::vector<RMenuItem> items;
  size_t start = 0;
  int number = 0;
  while (true) {
    // Splits the text on "|": "Open|-|Quit" gives Open, a separator and Quit, and a trailing bar
    // gives an empty last item.
    size_t bar = text.find(u'|', start);
    std::u16string cap = text.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start);
    RMenuItem it;
    // Separators take no number, so the numbers count only the selectable items: in "Open|-|Quit",
    // Quit is number 1.
    if (cap == u"-") {
      it.m_separator = true;
    } else {
      for (size_t i = 0; i < cap.size(); ++i) {
        // "&" marks the next character as the key, but only the first mark counts. "&&" yields a
        // literal "&". In "&F&ile" the text is "File" and the key is f.
        if (cap[i] == u'&' && i + 1 < cap.size()) {
          ++i;
          if (cap[i] != u'&' && it.m_key == 0) {
            it.m_key = Lower(cap[i]);
            // The underline index is taken in the cleaned text, at the place where the marked
            // character is about to be appended.
            it.m_underline = static_cast<int>(it.m_text.size());
          }
        } else if (cap[i] == u'&') {
          // A lone "&" at the end of a caption is dropped.
          continue;
        }
        it.m_text += cap[i];
      }
      it.m_number = number++;
    }
    items.push_back(it);
    if (bar == std::u16string::npos) break;
    start = bar + 1;
  }
  // Accelerators for the items that name none: the first free letter.
  std::set<char16_t> used;
  // Explicit keys are reserved first so that automatic ones never repeat them. Each unkeyed item
  // then takes, in order, its first ASCII letter or digit not yet used: for "Save|Send", Save gets
  // s and Send gets e.
  for (const RMenuItem& it : items)
    if (it.m_key) used.insert(it.m_key);
  for (RMenuItem& it : items) {
    if (it.m_separator || it.m_key) continue;
    for (size_t i = 0; i < it.m_text.size(); ++i) {
      char16_t c = Lower(it.m_text[i]);
      if (IsAlnum(c) && !used.count(c)) {
        it.m_key = c;
        it.m_underline = static_cast<int>(i);
        used.insert(c);
        break;
      }
    }
  }
  return items;
}

int MenuShow(int x, int y, const std::u16string& text, int def) {
  std::vector<RMenuItem> items = MenuParse(text);
  // count holds the selectable items only; a scripted number outside 0..count-1 falls back to def.
  int count = 0;
  for (const RMenuItem& it : items)
    if (!it.m_separator) ++count;
  int result = def;
  bool chosen = false;
  auto frame = [&]() -> bool {
    int cx, cy, cw, ch;
    GameWindow().CurrentClient(cx, cy, cw, ch);
    // The menu is placed at x,y minus the client origin reported by CurrentClient.
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(x - cx), static_cast<float>(y - cy)));
    ImGui::SetNextWindowFocus();
    ImGui::Begin("##quillon_menu", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    for (size_t i = 0; i < items.size(); ++i) {
      const RMenuItem& it = items[i];
      if (it.m_separator) {
        ImGui::Separator();
        continue;
      }
      ImGui::PushID(static_cast<int>(i));
      // The position is read before the Selectable so the underline can be drawn under this item's
      // text.
      ImVec2 p = ImGui::GetCursorScreenPos();
      std::string label = Utf16ToUtf8(it.m_text);
      if (ImGui::Selectable(label.c_str())) {
        result = it.m_number;
        chosen = true;
      }
      if (it.m_underline >= 0) {
        std::string before = Utf16ToUtf8(it.m_text.substr(0, it.m_underline));
        std::string key = Utf16ToUtf8(it.m_text.substr(it.m_underline, 1));
        float x0 = p.x + ImGui::CalcTextSize(before.c_str()).x;
        float w = ImGui::CalcTextSize(key.c_str()).x;
        // The underline starts after the width of the text before the key and spans the key
        // character's width, one line height below the item's top.
        float yl = p.y + ImGui::GetTextLineHeight();
        ImGui::GetWindowDrawList()->AddLine(ImVec2(x0, yl), ImVec2(x0 + w, yl), ImGui::GetColorU32(ImGuiCol_Text));
      }
      ImGui::PopID();
    }
    // Read before End, while the menu is still the current window; the flag keeps it true while a
    // button is held on an item.
    bool hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    ImGui::End();
    // A typed character picks the first item whose key matches it without regard to case; the
    // chosen check stops later matches from replacing it.
    if (!chosen)
      for (char16_t c : GuiTypedText())
        for (const RMenuItem& it : items)
          if (!chosen && !it.m_separator && it.m_key == Lower(c)) {
            result = it.m_number;
            chosen = true;
          }
    // A click outside the menu or Escape dismisses it.
    if (!chosen && (GuiKeyPressed(GUI_KEY_ESCAPE) || GuiCloseRequested() ||
                    (!hovered && (ImGui::IsMouseClicked(0) || ImGui::IsMouseClicked(1))))) {
      result = def;
      return false;
    }
    return !chosen;
  };
  // A scripted answer is taken even when a person could be asked.
  std::optional<std::u16string> scripted = DialogScriptedAnswer();
  if (scripted || !GuiInteractive()) {
    // A single frame is drawn only when drawing is possible, so the screen shows the menu that was
    // answered.
    if (GuiCanDraw() && GuiAfterFrame()) GuiDrawOnce([&] { frame(); });
    result = def;
    if (scripted) {
      std::optional<long long> n = ParseInteger(*scripted);
      // "-1", "esc", any non-number and any out-of-range number leave def. With "A|-|B", count is
      // 2: "1" picks B and "2" gives def.
      if (n && *n >= 0 && *n < count) result = static_cast<int>(*n);
    }
    DialogLog("menu", text, Utf8ToUtf16(std::to_string(result)));
  } else {
    GuiRun(frame);
  }
  ClearInput();
  return result;
}

// ---- colour dialog ----

int ColorDialog(int defcol) {
  // defcol packs red in the low byte, then green, then blue; each byte becomes a 0..1 float for
  // the picker, so 255 gives {1, 0, 0}.
  float rgb[3] = {(defcol & 0xFF) / 255.0f, ((defcol >> 8) & 0xFF) / 255.0f, ((defcol >> 16) & 0xFF) / 255.0f};
  int result = -1;
  bool done = false;
  auto frame = [&]() -> bool {
    int sw, sh;
    GuiWindowSize(sw, sh);
    ImGui::SetNextWindowPos(ImVec2(sw / 2.0f, sh / 2.0f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowFocus();
    ImGui::Begin("Color###quillon_color", nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
    ImGui::ColorPicker3("##picker", rgb, ImGuiColorEditFlags_DisplayRGB | ImGuiColorEditFlags_InputRGB);
    auto pick = [&] {
      // Rounds back to bytes: 0.5 gives 0.5*255+0.5 = 128.
      int r = static_cast<int>(rgb[0] * 255 + 0.5f), g = static_cast<int>(rgb[1] * 255 + 0.5f),
          b = static_cast<int>(rgb[2] * 255 + 0.5f);
      // Repacked in the same byte order as defcol; -1 stays the answer when the dialog is
      // cancelled.
      result = r | g << 8 | b << 16;
      done = true;
    };
    if (ImGui::Button("OK", ImVec2(90, 0))) pick();
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(90, 0))) done = true;
    ImGui::End();
    // Enter accepts like OK; Escape or closing the window cancels with -1.
    if (!done && GuiKeyPressed(GUI_KEY_ENTER)) pick();
    if (!done && (GuiKeyPressed(GUI_KEY_ESCAPE) || GuiCloseRequested())) done = true;
    return !done;
  };
  std::optional<std::u16string> scripted = DialogScriptedAnswer();
  if (scripted || !GuiInteractive()) {
    if (GuiCanDraw() && GuiAfterFrame()) GuiDrawOnce([&] { frame(); });
    // Without a person the dialog is accepted as it opened.
    result = defcol;
    if (scripted) {
      std::optional<long long> n = ParseInteger(*scripted);
      // Only the low 24 bits of a scripted number are kept, so 16777471 gives 255; "cancel" or any
      // other non-number gives -1.
      result = n ? static_cast<int>(*n & 0xFFFFFF) : -1;
    }
    DialogLog("color", Utf8ToUtf16(std::to_string(defcol)), Utf8ToUtf16(std::to_string(result)));
  } else {
    GuiRun(frame);
  }
  ClearInput();
  return result;
}

// ---- files and folders ----

std::vector<RFileFilter> FileFilterParse(const std::u16string& filter) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (true) {
    size_t bar = filter.find(u'|', start);
    // Parts pair up as description and masks: "Images|*.png;*.bmp|All|*.*" gives two filters, and
    // an odd last part without masks is dropped.
    parts.push_back(filter.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start));
    if (bar == std::u16string::npos) break;
    start = bar + 1;
  }
  std::vector<RFileFilter> out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    RFileFilter f;
    f.f_description = parts[i];
    size_t s = 0;
    const std::u16string& m = parts[i + 1];
    while (true) {
      size_t semi = m.find(u';', s);
      // Masks are separated by ";" and trimmed of spaces. Empty ones are skipped, so a filter can
      // end up with no masks, and then ListFolder lists every file.
      std::u16string one = m.substr(s, semi == std::u16string::npos ? std::u16string::npos : semi - s);
      while (!one.empty() && one.front() == u' ') one.erase(0, 1);
      while (!one.empty() && one.back() == u' ') one.pop_back();
      if (!one.empty()) f.f_masks.push_back(one);
      if (semi == std::u16string::npos) break;
      s = semi + 1;
    }
    out.push_back(f);
  }
  return out;
}

bool FileMaskMatch(const std::u16string& mask, const std::u16string& name) {
  // Iterative glob with one back-tracking point: linear in practice, never
  // exponential for hostile masks.
  size_t m = 0, n = 0, star = std::u16string::npos, mark = 0;
  while (n < name.size()) {
    // "?" matches any one character; other characters compare without regard to case for ASCII
    // letters.
    if (m < mask.size() && (mask[m] == u'?' || Lower(mask[m]) == Lower(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == u'*') {
      // Remembers the star and the place in the name; the star first matches nothing.
      star = m++;
      mark = n;
    } else if (star != std::u16string::npos) {
      // On a mismatch after a star, the star takes one more character of the name and matching
      // resumes just after it.
      m = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  // "*.*" matches names without a dot too, as the desktop's dialogs do.
  if (m < mask.size() && mask.substr(m) == u".*") return true;
  return m == mask.size();
}

namespace {

struct REntry {
  std::string e_name;
  bool e_dir = false;
};

// Hides names that start with "."; folders are always listed; files are listed unless foldersOnly,
// and must match at least one mask when masks are given.
std::vector<REntry> ListFolder(const fs::path& dir, const std::vector<std::u16string>& masks, bool foldersOnly) {
  std::vector<REntry> out;
  std::error_code ec;
  // Any error ends the listing quietly with the entries read so far.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // An error here sets ec too, which ends the loop at the next check.
    bool isDir = it->is_directory(ec);
    if (!isDir && foldersOnly) continue;
    if (!isDir && !masks.empty()) {
      std::u16string n = Utf8ToUtf16(name);
      bool ok = false;
      for (const std::u16string& m : masks) ok = ok || FileMaskMatch(m, n);
      if (!ok) continue;
    }
    out.push_back({name, isDir});
    // Stops at 5000 entries, before sorting, so which entries appear in a larger folder depends on
    // the iteration order.
    if (out.size() >= 5000) break;  // a folder of millions stays usable
  }
  std::sort(out.begin(), out.end(), [](const REntry& a, const REntry& b) {
    // Folders sort before files; within each group names compare by bytes, so upper case comes
    // before lower case.
    if (a.e_dir != b.e_dir) return a.e_dir;
    return a.e_name < b.e_name;
  });
  return out;
}

}  // namespace

std::u16string FileBrowse(EBrowseKind kind, const std::u16string& caption, const std::u16string& filter,
                          const std::u16string& start) {
  std::error_code ec;
  // The current directory is both the starting folder and what gets restored before returning.
  fs::path saved = fs::current_path(ec);
  std::vector<RFileFilter> filters = FileFilterParse(filter);
  int filterIndex = 0;
  fs::path dir = saved;
  std::string name;
  // For a folder dialog, start names the first folder, used only if it exists. For open and save,
  // start prefills the file name and listing begins in the current directory.
  if (kind == BROWSE_FOLDER) {
    if (!start.empty()) {
      fs::path p = PathFromGame(start);
      if (fs::is_directory(p, ec)) dir = fs::absolute(p, ec);
    }
  } else {
    name = Utf16ToUtf8(start);
  }
  std::u16string result;
  bool done = false;
  std::vector<REntry> entries;
  bool reload = true;
  std::u16string title = !caption.empty() ? caption
                         : kind == BROWSE_OPEN ? u"Open"
                         : kind == BROWSE_SAVE ? u"Save As"
                                               : u"Select Folder";

  auto accept = [&](const fs::path& p) {
    // The answer is absolute and lexically normalised; a relative path is resolved against the
    // current directory.
    result = Utf8ToUtf16(fs::absolute(p, ec).lexically_normal().string());
    done = true;
  };
  auto frame = [&]() -> bool {
    // The folder is reread only after the folder or the filter changes, not on every frame.
    if (reload) {
      std::vector<std::u16string> masks;
      // With no filters the masks stay empty, so every file is listed.
      if (kind != BROWSE_FOLDER && filterIndex < static_cast<int>(filters.size())) masks = filters[filterIndex].f_masks;
      entries = ListFolder(dir, masks, kind == BROWSE_FOLDER);
      reload = false;
    }
    int sw, sh;
    GuiWindowSize(sw, sh);
    // 560 by 400, shrunk to fit the display, and centred.
    float w = std::min(560.0f, static_cast<float>(sw)), h = std::min(400.0f, static_cast<float>(sh));
    ImGui::SetNextWindowPos(ImVec2((sw - w) / 2, (sh - h) / 2));
    ImGui::SetNextWindowSize(ImVec2(w, h));
    ImGui::SetNextWindowFocus();
    std::string t = Utf16ToUtf8(title) + "###quillon_files";
    ImGui::Begin(t.c_str(), nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
    if (ImGui::Button("Up")) {
      // A root's parent_path is the root itself, so Up stops there.
      dir = dir.parent_path();
      reload = true;
    }
    ImGui::SameLine();
    ImGui::TextUnformatted(dir.string().c_str());
    // Reserves rows below the list: one for the folder dialog's buttons, three for name, type and
    // buttons.
    float bottom = ImGui::GetFrameHeightWithSpacing() * (kind == BROWSE_FOLDER ? 1 : 3) + 4;
    ImGui::BeginChild("list", ImVec2(0, -bottom), true);
    for (const REntry& e : entries) {
      std::string label = (e.e_dir ? "[" + e.e_name + "]" : e.e_name);
      // A file is highlighted while its name equals the typed name.
      if (ImGui::Selectable(label.c_str(), !e.e_dir && e.e_name == name, ImGuiSelectableFlags_AllowDoubleClick)) {
        if (e.e_dir) {
          // In the folder dialog only a double click enters a folder; in file dialogs a single
          // click does.
          if (ImGui::IsMouseDoubleClicked(0) || kind != BROWSE_FOLDER) {
            dir /= e.e_name;
            reload = true;
          }
        } else {
          name = e.e_name;
          // A single click copies the name into the field; a double click accepts the file at
          // once.
          if (ImGui::IsMouseDoubleClicked(0)) accept(dir / name);
        }
      }
    }
    ImGui::EndChild();
    if (kind != BROWSE_FOLDER) {
      ImGui::SetNextItemWidth(w - 120);
      bool enter = ImGui::InputText("File name", &name, ImGuiInputTextFlags_EnterReturnsTrue);
      if (!filters.empty()) {
        std::string preview = Utf16ToUtf8(filters[filterIndex].f_description);
        ImGui::SetNextItemWidth(w - 120);
        if (ImGui::BeginCombo("Type", preview.c_str())) {
          for (size_t i = 0; i < filters.size(); ++i) {
            std::string d = Utf16ToUtf8(filters[i].f_description);
            if (ImGui::Selectable(d.c_str(), static_cast<int>(i) == filterIndex)) {
              filterIndex = static_cast<int>(i);
              reload = true;
            }
          }
          ImGui::EndCombo();
        }
      }
      if ((enter || ImGui::Button(kind == BROWSE_OPEN ? "Open" : "Save")) && !name.empty()) {
        // The typed name goes through PathFromGame and, if relative, is taken from the listed
        // folder; naming a folder navigates into it instead of accepting.
        fs::path p = fs::path(PathFromGame(Utf8ToUtf16(name)));
        if (p.is_relative()) p = dir / p;
        if (fs::is_directory(p, ec)) {
          dir = p;
          name.clear();
          reload = true;
        } else if (kind == BROWSE_SAVE || fs::exists(p, ec)) {
          accept(p);
        }
      }
    } else if (ImGui::Button("OK")) {
      accept(dir);
    }
    ImGui::SameLine();
    // Cancel leaves the result empty, which is the cancelled answer.
    if (ImGui::Button("Cancel")) done = true;
    ImGui::End();
    if (!done && (GuiKeyPressed(GUI_KEY_ESCAPE) || GuiCloseRequested())) done = true;
    return !done;
  };

  const char* kindName = kind == BROWSE_OPEN ? "open" : kind == BROWSE_SAVE ? "save" : "folder";
  std::optional<std::u16string> scripted = DialogScriptedAnswer();
  if (scripted || !GuiInteractive()) {
    if (GuiCanDraw() && GuiAfterFrame()) GuiDrawOnce([&] { frame(); });
    // Without a person the dialog is cancelled.
    if (scripted && !scripted->empty()) {
      fs::path p = PathFromGame(*scripted);
      if (p.is_relative()) p = dir / p;
      accept(p);
    }
    DialogLog(kindName, title + u" " + start, result);
  } else {
    GuiRun(frame);
  }
  // Restores the working directory on both the scripted and the interactive path.
  fs::current_path(saved, ec);
  ClearInput();
  return result;
}
