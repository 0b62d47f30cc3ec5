/*
 * Draws the debugger's form and its information windows with Dear ImGui. Each window is its own
 * SDL window with its own ImGui context, but all of them draw with the game's one GL context. The
 * shared state is one RDebugGui: DebugGuiOpen creates the main window and routes other windows'
 * SDL events to OnEvent, which feeds the event to its window's ImGui context and counts it.
 * DebugGuiFrame then draws one frame of the form, keeps the information windows in step with the
 * form's records, and returns the actions that were picked; DebugGuiQuery instead runs its own
 * frame loop until the prompt is answered. Each frame runs inside a CWindowScope, which saves the
 * game's GL and ImGui state and restores it afterwards.
 */
#include "debug/Debug_Gui.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <fstream>
#include <map>
#include <memory>

#include "data/Data_Text.h"
#include "debug/Debug_Window.h"
#include "dialogs/Dialog_Choosers.h"
#include "graphics/Font_Render.h"
#include "graphics/Graphics_Device.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_Window.h"

namespace {

// One desktop window with its own ImGui context, drawn with the game's GL context.
struct RGuiWindow {
  CPlatformWindow g_window;
  ImGuiContext* g_context = nullptr;
  uint32_t g_id = 0;
  int g_events = 0;  // events since the last frame
  // Set by a close event; the window is not destroyed here but left for DebugGuiFrame, InfoWindows
  // or DebugGuiQuery to act on.
  bool g_closeAsked = false;
};

struct RDebugGui {
  // Null while the debugger is closed; DebugGuiExists and every entry point test it.
  std::unique_ptr<RGuiWindow> main;
  // Information windows by the address of their record in the form.
  std::map<const RInfoWindow*, std::unique_ptr<RGuiWindow>> infos;
  // True while Frame draws. A nested Frame call returns at once, and onEvent is held back until
  // the frame ends.
  bool inFrame = false;
  // True for the whole DebugGuiQuery loop; onEvent is not called while it is set.
  bool inQuery = false;
  std::function<void()> onEvent;
  // Runs after the main window's draw data is rendered and before the swap, the only moment
  // DebugGuiReadPixels succeeds.
  std::function<void()> afterFrame;
  TBitmap32* readTarget = nullptr;
};

RDebugGui& Gui() {
  static RDebugGui g;
  return g;
}

// Switches ImGui and GL to a window for the life of the guard.
class CWindowScope {
 public:
  // The device is flushed first so that the game's pending drawing lands in its own framebuffer
  // before the context moves to this window. The framebuffers, viewport, clear colour and scissor
  // are saved because Frame changes all of them.
  explicit CWindowScope(RGuiWindow& w) {
    Device().Flush();
    i_ctx = SDL_GL_GetCurrentContext();
    i_win = SDL_GL_GetCurrentWindow();
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &i_draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &i_read);
    glGetIntegerv(GL_VIEWPORT, i_viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, i_clear);
    i_scissor = glIsEnabled(GL_SCISSOR_TEST);
    SDL_GL_MakeCurrent(w.g_window.Handle(), i_ctx);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    i_imgui = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(w.g_context);
  }
  // Puts back the ImGui context, the game's window and every GL setting saved by the constructor.
  ~CWindowScope() {
    ImGui::SetCurrentContext(i_imgui);
    SDL_GL_MakeCurrent(i_win, i_ctx);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, i_draw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, i_read);
    glViewport(i_viewport[0], i_viewport[1], i_viewport[2], i_viewport[3]);
    glClearColor(i_clear[0], i_clear[1], i_clear[2], i_clear[3]);
    if (i_scissor) glEnable(GL_SCISSOR_TEST);
    else glDisable(GL_SCISSOR_TEST);
  }

 private:
  SDL_GLContext i_ctx = nullptr;
  SDL_Window* i_win = nullptr;
  ImGuiContext* i_imgui = nullptr;
  GLint i_draw = 0, i_read = 0;
  GLint i_viewport[4] = {0, 0, 0, 0};
  GLfloat i_clear[4] = {0, 0, 0, 0};
  GLboolean i_scissor = GL_FALSE;
};

// Returns null without a graphics device or a current GL context, since every window draws with
// the game's context.
std::unique_ptr<RGuiWindow> OpenWindow(const std::u16string& caption, int x, int y, int w, int h) {
  if (!Device().Exists() || !SDL_GL_GetCurrentContext()) return nullptr;
  auto win = std::make_unique<RGuiWindow>();
  if (!win->g_window.Create(caption, x, y, w, h)) return nullptr;
  win->g_window.SetClientRect(x, y, w, h);
  win->g_window.SetCaption(caption);
  win->g_window.SetStayOnTop(true);
  win->g_id = SDL_GetWindowID(win->g_window.Handle());
  ImGuiContext* outer = ImGui::GetCurrentContext();
  win->g_context = ImGui::CreateContext();
  ImGui::SetCurrentContext(win->g_context);
  ImGuiIO& io = ImGui::GetIO();
  // Null file names keep ImGui from writing layout or log files.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  std::string face = FontMatchFile(u"Arial", false, false);
  // The matched Arial face is used at 14 px; when none is found or it fails to load, ImGui's
  // built-in font is used.
  if (face.empty() || !io.Fonts->AddFontFromFileTTF(face.c_str(), 14.0f)) io.Fonts->AddFontDefault();
  ImGui::StyleColorsLight();
  ImGui::GetStyle().WindowRounding = 0;
  {
    // The SDL backend's setup may change the current GL window, so the caller's window is made
    // current again afterwards.
    SDL_GLContext ctx = SDL_GL_GetCurrentContext();
    SDL_Window* prev = SDL_GL_GetCurrentWindow();
    ImGui_ImplSDL2_InitForOpenGL(win->g_window.Handle(), ctx);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    SDL_GL_MakeCurrent(prev, ctx);
  }
  // The caller's ImGui context is restored, so opening a window never switches contexts.
  ImGui::SetCurrentContext(outer);
  win->g_window.SetVisible(true);
  return win;
}

// The backends are shut down inside the scope, while this window's context is current. If the
// destroyed context was the current one, it is not restored.
void CloseWindow(std::unique_ptr<RGuiWindow>& win) {
  if (!win) return;
  {
    CWindowScope scope(*win);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  ImGuiContext* outer = ImGui::GetCurrentContext();
  ImGui::DestroyContext(win->g_context);
  if (outer != win->g_context) ImGui::SetCurrentContext(outer);
  win->g_window.Destroy();
  win.reset();
}

RGuiWindow* WindowById(uint32_t id) {
  RDebugGui& g = Gui();
  if (g.main && g.main->g_id == id) return g.main.get();
  for (auto& [key, w] : g.infos)
    if (w && w->g_id == id) return w.get();
  return nullptr;
}

// Events with no window id, and events for windows that are not in this GUI, are left alone. A
// close event only sets g_closeAsked and is not passed to ImGui.
void OnEvent(const SDL_Event& e) {
  uint32_t id = 0;
  switch (e.type) {
    case SDL_WINDOWEVENT: id = e.window.windowID; break;
    case SDL_KEYDOWN: case SDL_KEYUP: id = e.key.windowID; break;
    case SDL_TEXTINPUT: id = e.text.windowID; break;
    case SDL_MOUSEMOTION: id = e.motion.windowID; break;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: id = e.button.windowID; break;
    case SDL_MOUSEWHEEL: id = e.wheel.windowID; break;
    default: return;
  }
  RGuiWindow* w = WindowById(id);
  if (!w) return;
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
    w->g_closeAsked = true;
  } else {
    ImGuiContext* outer = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(w->g_context);
    ImGui_ImplSDL2_ProcessEvent(&e);
    ImGui::SetCurrentContext(outer);
  }
  // Close events are counted too, so DebugGuiEventsPending reports them.
  ++w->g_events;
  RDebugGui& g = Gui();
  if (g.onEvent && !g.inFrame && !g.inQuery) g.onEvent();
}

// One frame of a window: `body` draws into a window filling the client area.
void Frame(RGuiWindow& w, const std::function<void()>& body) {
  RDebugGui& g = Gui();
  if (g.inFrame) return;
  CWindowScope scope(w);
  g.inFrame = true;
  w.g_events = 0;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  body();
  ImGui::Render();
  int cw = 0, ch = 0;
  // The drawable size is in pixels and can differ from the window size on high-density displays.
  SDL_GL_GetDrawableSize(w.g_window.Handle(), &cw, &ch);
  glViewport(0, 0, cw, ch);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.94f, 0.94f, 0.94f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (g.afterFrame && &w == g.main.get()) g.afterFrame();
  int interval = SDL_GL_GetSwapInterval();
  // With an interval of 0 the swap doesn't wait for vertical sync; the game's own interval is
  // restored right after.
  if (interval != 0) SDL_GL_SetSwapInterval(0);  // the game keeps its own pace
  SDL_GL_SwapWindow(w.g_window.Handle());
  if (interval != 0) SDL_GL_SetSwapInterval(interval);
  g.inFrame = false;
}

constexpr ImGuiWindowFlags kFill = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;

// Covers the whole client area with an undecorated window; the caller must close it with
// ImGui::End.
void BeginFill(const char* name, ImGuiWindowFlags extra = 0) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin(name, nullptr, kFill | extra);
}

// "&Run" -> "Run".
std::string Plain(const char* caption) {
  std::string s;
  for (const char* p = caption; *p; ++p)
    if (*p != '&') s += *p;
  return s;
}

// Letters are matched by the scancode that produces them in the current layout, and repeats are
// ignored. Ctrl+Alt+S steps while Ctrl+S saves the watches, Delete counts only when no text field
// wants input, and actions such as DA_SPEED have no key here.
bool Shortcut(EDebugAction a) {
  const ImGuiIO& io = ImGui::GetIO();
  auto key = [](char c) { return ImGui::IsKeyPressed(SDL_GetScancodeFromKey(c), false); };
  switch (a) {
    case DA_RUN: return io.KeyCtrl && io.KeyAlt && key('r');
    case DA_PAUSE: return io.KeyCtrl && io.KeyAlt && key('p');
    case DA_STEP: return io.KeyCtrl && io.KeyAlt && key('s');
    case DA_RESTART: return io.KeyCtrl && io.KeyAlt && key('n');
    case DA_STOP: return io.KeyAlt && ImGui::IsKeyPressed(SDL_SCANCODE_F4, false);
    case DA_WATCH_ADD: return io.KeyCtrl && !io.KeyAlt && key('a');
    case DA_WATCH_CHANGE: return io.KeyCtrl && !io.KeyAlt && key('h');
    case DA_WATCH_DELETE: return !io.WantTextInput && ImGui::IsKeyPressed(SDL_SCANCODE_DELETE, false);
    case DA_WATCH_CLEAR: return io.KeyCtrl && !io.KeyAlt && key('c');
    case DA_WATCH_LOAD: return io.KeyCtrl && !io.KeyAlt && key('l');
    case DA_WATCH_SAVE: return io.KeyCtrl && !io.KeyAlt && key('s');
    case DA_EXECUTE: return io.KeyCtrl && !io.KeyAlt && key('e');
    default: return false;
  }
}

void MenuItem(TDebugForm& form, EDebugAction a, RDebugGuiInput& in) {
  const RDebugActionInfo& info = DebugActionInfo(a);
  // The shortcut text is only shown; the keys themselves are handled through Shortcut in DrawForm.
  if (ImGui::MenuItem(Plain(info.a_caption).c_str(), info.a_shortcut, false, form.Enabled(a))) in.g_actions.push_back(a);
  if (*info.a_hint && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", info.a_hint);
}

void ToolButton(TDebugForm& form, EDebugAction a, const char* label, RDebugGuiInput& in) {
  const RDebugActionInfo& info = DebugActionInfo(a);
  bool enabled = form.Enabled(a);
  if (!enabled) ImGui::BeginDisabled();
  if (ImGui::Button(label)) in.g_actions.push_back(a);
  if (!enabled) ImGui::EndDisabled();
  // AllowWhenDisabled lets the hint show on a disabled button too; SameLine keeps the buttons in
  // one row with a 2 px gap.
  if (*info.a_hint && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", info.a_hint);
  ImGui::SameLine(0, 2);
}

// The menu, the shortcut keys and the tool bar all push into in.g_actions in drawing order; the
// caller carries the actions out after the frame.
void DrawForm(TDebugForm& form, RDebugGuiInput& in) {
  BeginFill("Debug Information", ImGuiWindowFlags_MenuBar);
  if (ImGui::BeginMenuBar()) {
    if (ImGui::BeginMenu("Run")) {
      for (EDebugAction a : {DA_RUN, DA_PAUSE, DA_STEP, DA_RESTART, DA_STOP}) MenuItem(form, a, in);
      ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Watch")) {
      for (EDebugAction a : {DA_WATCH_ADD, DA_WATCH_CHANGE, DA_WATCH_DELETE, DA_WATCH_CLEAR, DA_WATCH_LOAD,
                             DA_WATCH_SAVE})
        MenuItem(form, a, in);
      ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Tools")) {
      for (EDebugAction a : {DA_EXECUTE, DA_SPEED, DA_SHOW_GLOBAL, DA_SHOW_LOCAL, DA_SHOW_INSTANCES,
                             DA_SHOW_MESSAGES})
        MenuItem(form, a, in);
      ImGui::EndMenu();
    }
    ImGui::EndMenuBar();
  }
  // Only enabled actions answer their keys.
  for (int a = 0; a < DA_COUNT; ++a)
    if (form.Enabled(static_cast<EDebugAction>(a)) && Shortcut(static_cast<EDebugAction>(a))) in.g_actions.push_back(a);
  // Tool bar.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 2));
  ToolButton(form, DA_RUN, ">", in);
  ToolButton(form, DA_PAUSE, "||", in);
  ToolButton(form, DA_STEP, ">|", in);
  ToolButton(form, DA_RESTART, "<<", in);
  ToolButton(form, DA_STOP, "[]", in);
  ImGui::SameLine(0, 8);
  ToolButton(form, DA_WATCH_ADD, "+", in);
  ToolButton(form, DA_WATCH_CHANGE, "~", in);
  ToolButton(form, DA_WATCH_DELETE, "-", in);
  ToolButton(form, DA_WATCH_CLEAR, "x", in);
  ImGui::NewLine();
  ImGui::PopStyleVar();
  // The watch grid: header, watches, the empty row for adding.
  float status = ImGui::GetFrameHeightWithSpacing();
  ImVec2 avail = ImGui::GetContentRegionAvail();
  ImGuiTableFlags tf = ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY | ImGuiTableFlags_Resizable;
  if (ImGui::BeginTable("WatchGrid", 2, tf, ImVec2(avail.x, avail.y - status))) {
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Expression", ImGuiTableColumnFlags_WidthFixed, 100.0f);
    ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableHeadersRow();
    CDebugWatches& grid = form.WatchGrid;
    // Row 0 is the header, so grid row `row` shows watch row-1; the add row shows nothing.
    for (int row = 1; row < grid.RowCount(); ++row) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ImGui::PushID(row);
      std::string expr = grid.IsAddRow(row) ? "" : Utf16ToUtf8(grid.Watch(row - 1).w_expression);
      if (ImGui::Selectable(expr.empty() ? " " : expr.c_str(), grid.w_selected == row,
                           ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
        grid.w_selected = row;
        // The double click is handed to the caller; the selection is stored in the grid at once.
        if (ImGui::IsMouseDoubleClicked(0)) in.g_doubleClick = true;
      }
      ImGui::PopID();
      ImGui::TableSetColumnIndex(1);
      if (!grid.IsAddRow(row)) ImGui::TextUnformatted(Utf16ToUtf8(grid.Watch(row - 1).w_value).c_str());
    }
    ImGui::EndTable();
  }
  // Status bar: three panels.
  float w = ImGui::GetContentRegionAvail().x;
  for (int i = 0; i < 3; ++i) {
    // Each of the three panels starts at one third of the width, e.g. 0, w/3 and 2w/3 plus the
    // padding.
    if (i > 0) ImGui::SameLine(w * i / 3.0f + ImGui::GetStyle().WindowPadding.x);
    ImGui::TextUnformatted(Utf16ToUtf8(form.d_status[i]).c_str());
  }
  ImGui::End();
}

void SaveInfo(const RInfoWindow& info) {
  // A cancelled dialog gives an empty path, and nothing is written.
  std::u16string path = FileBrowse(BROWSE_SAVE, u"", u"Text Files|*.txt|All Files|*.*", u"");
  if (path.empty()) return;
  std::ofstream out(PathFromGame(path), std::ios::binary | std::ios::trunc);
  out << TextToFileBytes(info.i_text);
}

// Sets `save` instead of saving, so the file dialog opens only after Frame has ended.
void DrawInfo(RInfoWindow& info, bool& save) {
  BeginFill("Info");
  if (ImGui::Button("Save")) save = true;
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Save the information");
  ImGui::SameLine();
  ImGui::BeginDisabled();  // no printer is reached from here
  ImGui::Button("Print");
  ImGui::EndDisabled();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("Print the information");
  ImGui::BeginChild("InfoMemo", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
  std::string text;
  for (char16_t c : info.i_text)
    if (c != u'\r') text += Utf16ToUtf8(std::u16string(1, c));
  ImGui::TextUnformatted(text.c_str());
  // A one-shot request: it scrolls to the bottom once and then clears itself.
  if (info.i_scrollToEnd) {
    ImGui::SetScrollHereY(1.0f);
    info.i_scrollToEnd = false;
  }
  // The caret stands at the end while the view shows the last line.
  info.i_follow = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0f;
  ImGui::EndChild();
  ImGui::End();
}

// The information windows of the form: each shown one has a desktop window.
void InfoWindows(TDebugForm& form) {
  RDebugGui& g = Gui();
  std::vector<RInfoWindow*> all = {&form.d_global, &form.d_instances, &form.d_messages};
  for (RInfoRec& r : form.d_locals) all.push_back(&r.LocalInfoForm);
  for (auto it = g.infos.begin(); it != g.infos.end();) {
    bool keep = false;
    for (RInfoWindow* w : all)
      if (w == it->first && w->i_visible) keep = true;
    if (!keep) {
      CloseWindow(it->second);
      it = g.infos.erase(it);
    } else {
      ++it;
    }
  }
  int n = 0;
  for (RInfoWindow* w : all) {
    if (!w->i_visible) continue;
    std::unique_ptr<RGuiWindow>& win = g.infos[w];
    // A failed open leaves a null entry, and the open is tried again on the next call.
    if (!win) win = OpenWindow(w->i_caption, 280 + 20 * (n % 10), 10 + 20 * (n % 10), 296, 518);
    ++n;
    if (!win) continue;
    if (win->g_closeAsked) {
      win->g_closeAsked = false;
      // The record is hidden here, and the next call's first pass closes its window.
      w->i_visible = false;  // hiding only stops its refreshing
      continue;
    }
    win->g_window.SetCaption(w->i_caption);
    bool save = false;
    Frame(*win, [&] { DrawInfo(*w, save); });
    // Runs after Frame, outside the frame, so that the dialog can run its own events.
    if (save) SaveInfo(*w);
  }
}

}  // namespace

// Returns true at once if already open. Other windows' events go to OnEvent only while the GUI is
// open.
bool DebugGuiOpen() {
  RDebugGui& g = Gui();
  if (g.main) return true;
  g.main = OpenWindow(u"Debug Information", 10, 10, 260, 344);
  if (!g.main) return false;
  SetOtherWindowHandler(OnEvent);
  return true;
}

// The information windows are closed before the main window, and then the event routing is
// removed.
void DebugGuiClose() {
  RDebugGui& g = Gui();
  for (auto& [key, w] : g.infos) CloseWindow(w);
  g.infos.clear();
  CloseWindow(g.main);
  SetOtherWindowHandler(nullptr);
}

bool DebugGuiExists() { return static_cast<bool>(Gui().main); }

SDL_Window* DebugGuiWindow() { return Gui().main ? Gui().main->g_window.Handle() : nullptr; }

// True when any window had events since its last frame or has a close waiting, i.e. when a new
// frame is needed.
bool DebugGuiEventsPending() {
  RDebugGui& g = Gui();
  if (g.main && (g.main->g_events > 0 || g.main->g_closeAsked)) return true;
  for (auto& [key, w] : g.infos)
    if (w && (w->g_events > 0 || w->g_closeAsked)) return true;
  return false;
}

RDebugGuiInput DebugGuiFrame(TDebugForm& form) {
  RDebugGuiInput in;
  RDebugGui& g = Gui();
  // While closed or inside a frame this returns no input and draws nothing.
  if (!g.main || g.inFrame) return in;
  if (g.main->g_closeAsked) {
    g.main->g_closeAsked = false;
    // A close request is reported to the caller, who decides; the window is not closed here.
    in.g_close = true;
  }
  g.main->g_window.SetVisible(form.d_visible);
  // A hidden form is not drawn, but its information windows still are.
  if (form.d_visible) Frame(*g.main, [&] { DrawForm(form, in); });
  InfoWindows(form);
  return in;
}

std::optional<std::u16string> DebugGuiQuery(const std::u16string& caption, const std::u16string& prompt,
                                            const std::u16string& text) {
  RDebugGui& g = Gui();
  // Returns nothing while closed or inside a frame, the same as a cancel.
  if (!g.main || g.inFrame) return std::nullopt;
  std::string buffer = Utf16ToUtf8(text);
  // 1024 extra bytes let the typed text grow by up to 1023 bytes; InputText needs one for the
  // terminator.
  buffer.resize(buffer.size() + 1024);
  std::string title = Utf16ToUtf8(caption), label = Utf16ToUtf8(prompt);
  int result = 0;  // 1 confirmed, -1 cancelled
  bool first = true;
  // Sets inQuery for the whole loop and clears it on every way out.
  struct SQuery {
    SQuery() { Gui().inQuery = true; }
    ~SQuery() { Gui().inQuery = false; }
  } query;
  while (result == 0) {
    // Closing the main window cancels the query.
    if (g.main->g_closeAsked) {
      g.main->g_closeAsked = false;
      result = -1;
      break;
    }
    Frame(*g.main, [&] {
      BeginFill("Query");
      ImGui::TextUnformatted(title.c_str());
      ImGui::Separator();
      ImGui::TextWrapped("%s", label.c_str());
      if (first) ImGui::SetKeyboardFocusHere();
      ImGui::SetNextItemWidth(-1);
      if (ImGui::InputText("##text", buffer.data(), buffer.size(), ImGuiInputTextFlags_EnterReturnsTrue))
        result = 1;
      if (ImGui::Button("OK", ImVec2(80, 0))) result = 1;
      ImGui::SameLine();
      if (ImGui::Button("Cancel", ImVec2(80, 0)) || ImGui::IsKeyPressed(SDL_SCANCODE_ESCAPE, false)) result = -1;
      ImGui::End();
    });
    first = false;
    if (result == 0) {
      // Between frames the loop waits up to 50 ms for events, then pumps them so OnEvent feeds
      // this window.
      WaitForEvents(50);
      PumpMessages();
    }
  }
  if (result < 0) return std::nullopt;
  // The text ends at the first NUL, which drops the unused part of the buffer.
  return Utf8ToUtf16(std::string(buffer.c_str()));
}

// These return references, so the caller installs or clears the callbacks by assigning to them.
std::function<void()>& DebugGuiAfterFrame() { return Gui().afterFrame; }

std::function<void()>& DebugGuiOnEvent() { return Gui().onEvent; }

// `out` is cleared first, so a false result leaves it empty. This works only while the main window
// is framing, i.e. from afterFrame, while its drawable is bound.
bool DebugGuiReadPixels(TBitmap32& out) {
  RDebugGui& g = Gui();
  out.Clear();
  if (!g.main || !g.inFrame) return false;
  int cw = 0, ch = 0;
  SDL_GL_GetDrawableSize(g.main->g_window.Handle(), &cw, &ch);
  if (cw <= 0 || ch <= 0) return false;
  TBitmap32 rows(cw, ch);
  glReadPixels(0, 0, cw, ch, GL_BGRA, GL_UNSIGNED_BYTE, rows.s_data.data());
  out.Create(cw, ch);
  // GL rows run bottom-up, so they are flipped: with ch=3, out row 0 takes GL row 2.
  for (int r = 0; r < ch; ++r)
    std::copy_n(rows.s_data.begin() + static_cast<size_t>(ch - 1 - r) * cw, cw,
                out.s_data.begin() + static_cast<size_t>(r) * cw);
  return true;
}
