#include "dialogs/Dialog_Gui.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <map>
#include <vector>
#include <tuple>

#include "dialogs/Dialog_Answer.h"
#include "graphics/Font_Render.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Window.h"

namespace {

struct RGui {
  bool ready = false;
  bool failed = false;
  int depth = 0;          // nested loops
  bool inFrame = false;
  bool closeRequested = false;
  bool fontsDirty = false;
  std::map<std::tuple<std::u16string, int, int>, ImFont*> fonts;
  // A key pressed and released between two frames would never be seen as
  // pressed (this ImGui keeps only the key's state): its release waits for
  // the next frame.
  std::vector<SDL_Event> deferred;
  std::vector<int> downThisBatch;
  // The one window shown beside the running game, drawn at every present.
  std::function<bool()> modeless;
  bool modelessKeys = false;
};

RGui& Gui() {
  static RGui g;
  return g;
}

bool EnsureInit() {
  RGui& g = Gui();
  if (g.ready) return true;
  if (g.failed) return false;
  if (!Device().Exists() || !PlatformWindow().Exists()) return false;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // dialogs place themselves; nothing is remembered
  io.LogFilename = nullptr;
  // The dialogs' own face is the desktop's sans serif, not ImGui's bitmap font.
  std::string face = FontMatchFile(u"Arial", false, false);
  if (face.empty() || !io.Fonts->AddFontFromFileTTF(face.c_str(), 15.0f)) io.Fonts->AddFontDefault();
  if (!ImGui_ImplSDL2_InitForOpenGL(PlatformWindow().Handle(), SDL_GL_GetCurrentContext()) ||
      !ImGui_ImplOpenGL3_Init("#version 330 core")) {
    g.failed = true;
    return false;
  }
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 4.0f;
  style.FrameRounding = 3.0f;
  style.WindowTitleAlign = ImVec2(0.5f, 0.5f);
  g.ready = true;
  return true;
}

void RebuildFonts() {
  RGui& g = Gui();
  if (!g.fontsDirty) return;
  g.fontsDirty = false;
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ImGui::GetIO().Fonts->Build();
  ImGui_ImplOpenGL3_CreateFontsTexture();
}

void Present() {
  std::function<void(int, int)> outer = std::move(Device().d_overlay);
  Device().d_overlay = [](int, int) { ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData()); };
  Device().RepeatPresent();
  Device().d_overlay = std::move(outer);
  if (GuiAfterFrame()) GuiAfterFrame()();
}

// ---- the window beside the game ----

// Events go to the window and, unless it takes them (it has the keyboard, or
// the mouse is over it), on to the game.
bool ModelessFilter(const SDL_Event& e) {
  RGui& g = Gui();
  if (!g.modeless) return false;
  if (e.type == SDL_KEYDOWN) g.downThisBatch.push_back(e.key.keysym.scancode);
  if (e.type == SDL_KEYUP && std::find(g.downThisBatch.begin(), g.downThisBatch.end(),
                                       static_cast<int>(e.key.keysym.scancode)) != g.downThisBatch.end()) {
    g.deferred.push_back(e);  // after the next frame, which sees the key down
    return g.modelessKeys;
  }
  ImGui_ImplSDL2_ProcessEvent(&e);
  switch (e.type) {
    case SDL_KEYDOWN: case SDL_KEYUP: case SDL_TEXTINPUT: return g.modelessKeys;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEWHEEL:
      return ImGui::GetIO().WantCaptureMouse;
    default: return false;
  }
}

// Runs at every present of the game while the window is open.
void ModelessOverlay(int, int) {
  RGui& g = Gui();
  if (!g.modeless || g.inFrame || g.depth > 0) return;
  RebuildFonts();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  g.inFrame = true;
  bool open = g.modeless();
  g.inFrame = false;
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  std::vector<SDL_Event> late;
  late.swap(g.deferred);
  g.downThisBatch.clear();
  for (SDL_Event& e : late) ImGui_ImplSDL2_ProcessEvent(&e);
  if (!open) {
    // The frame may own what it draws: it goes once this present is over.
    g.modeless = nullptr;
    g.modelessKeys = false;
    SetModalEventFilter(nullptr);
  }
}

void OneFrame(const std::function<bool()>& frame, bool& open) {
  RGui& g = Gui();
  RebuildFonts();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  g.inFrame = true;
  open = frame();
  g.inFrame = false;
  ImGui::Render();
  Present();
}

}  // namespace

// A dialog asked for while another one draws its frame (nothing does this
// today) answers without showing: ImGui frames do not nest.
bool GuiCanDraw() { return !Gui().inFrame && EnsureInit(); }

bool GuiInteractive() { return !DialogHeadless() && GameWindow().Visible() && GuiCanDraw(); }

bool GuiCloseRequested() { return Gui().closeRequested; }

bool GuiInFrame() { return Gui().inFrame; }

std::function<void()>& GuiAfterFrame() {
  static std::function<void()> f;
  return f;
}

void GuiRun(const std::function<bool()>& frame) {
  if (!GuiCanDraw()) return;
  RGui& g = Gui();
  bool outerClose = g.closeRequested;
  g.closeRequested = false;
  ++g.depth;
  SetModalEventFilter([](const SDL_Event& e) {
    RGui& g = Gui();
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
      g.closeRequested = true;
      return true;
    }
    if (e.type == SDL_KEYDOWN) g.downThisBatch.push_back(e.key.keysym.scancode);
    if (e.type == SDL_KEYUP && std::find(g.downThisBatch.begin(), g.downThisBatch.end(),
                                         static_cast<int>(e.key.keysym.scancode)) != g.downThisBatch.end()) {
      g.deferred.push_back(e);
      return true;
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
    // Window notifications (paint, size) still reach the window.
    return e.type != SDL_WINDOWEVENT;
  });
  bool open = true;
  // Two frames before waiting: ImGui lays a new window out in its first one.
  OneFrame(frame, open);
  while (open) {
    if (g.deferred.empty()) WaitForEvents(100);
    std::vector<SDL_Event> late;
    late.swap(g.deferred);
    g.downThisBatch.clear();
    for (SDL_Event& e : late) ImGui_ImplSDL2_ProcessEvent(&e);
    ProcessWindowMessages();
    OneFrame(frame, open);
  }
  for (SDL_Event& e : g.deferred) ImGui_ImplSDL2_ProcessEvent(&e);
  g.deferred.clear();
  g.downThisBatch.clear();
  --g.depth;
  if (g.depth == 0) {
    if (g.modeless) SetModalEventFilter(ModelessFilter);
    else SetModalEventFilter(nullptr);
  }
  g.closeRequested = outerClose;
}

void GuiDrawOnce(const std::function<void()>& frame) {
  if (!GuiCanDraw()) return;
  bool open = false;
  // The first frame of a new window only measures it; the second is drawn.
  for (int i = 0; i < 2; ++i)
    OneFrame(
        [&] {
          frame();
          return false;
        },
        open);
}

void GuiShowBeside(std::function<bool()> frame) {
  if (!GuiCanDraw()) return;
  RGui& g = Gui();
  g.modeless = std::move(frame);
  g.modelessKeys = false;
  if (g.depth == 0) SetModalEventFilter(ModelessFilter);
  Device().d_overlay = ModelessOverlay;
}

bool GuiBesideOpen() { return static_cast<bool>(Gui().modeless); }

void GuiBesideTakesKeys(bool keys) { Gui().modelessKeys = keys; }

ImFont* GuiFont(const std::u16string& name, int size, int style) {
  RGui& g = Gui();
  if (!EnsureInit()) return nullptr;
  if (size <= 0) size = 8;
  if (size > 72) size = 72;
  auto key = std::make_tuple(name, size, style & 3);
  auto it = g.fonts.find(key);
  if (it != g.fonts.end()) return it->second;
  ImFont* font = nullptr;
  // A document asking for ever more faces and sizes must not grow the font
  // atlas without end: past a limit the dialogs' own face stands in.
  constexpr size_t kMaxFonts = 32;
  std::string file = g.fonts.size() >= kMaxFonts ? std::string() : FontMatchFile(name.empty() ? u"Arial" : name, style & 1, style & 2);
  if (!file.empty() && !g.inFrame) {
    // Points at 96 dots per inch, as the desktop the sizes come from.
    float px = static_cast<float>(size) * 96.0f / 72.0f;
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    static const ImWchar ranges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000, 0x206F, 0x20A0, 0x20CF,
                                     0};
    font = ImGui::GetIO().Fonts->AddFontFromFileTTF(file.c_str(), px, &cfg, ranges);
    if (font) g.fontsDirty = true;
  }
  if (!font) font = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
  g.fonts[key] = font;
  return font;
}

RGuiTexture GuiTexture(const TBitmap32& bitmap) {
  RGuiTexture t;
  if (bitmap.IsEmpty() || !Device().Exists()) return t;
  t.t_id = TextureFromBitmap(&bitmap);
  if (t.t_id < 0) return t;
  t.t_name = reinterpret_cast<void*>(static_cast<uintptr_t>(TextureName(t.t_id)));
  t.t_u1 = static_cast<float>(TextureWidthFraction(t.t_id));
  t.t_v1 = static_cast<float>(TextureHeightFraction(t.t_id));
  t.t_w = bitmap.s_w;
  t.t_h = bitmap.s_h;
  return t;
}

void GuiTextureFree(RGuiTexture& tex) {
  if (tex.t_id >= 0) FreeTexture(tex.t_id);
  tex = RGuiTexture();
}

bool GuiKeyPressed(EGuiKey key) {
  if (!Gui().inFrame) return false;
  switch (key) {
    case GUI_KEY_ESCAPE: return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    case GUI_KEY_ENTER:
      return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
             ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    case GUI_KEY_SPACE: return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Space), false);
    case GUI_KEY_BACKSPACE: return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Backspace), true);
    case GUI_KEY_UP: return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow), true);
    case GUI_KEY_DOWN: return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow), true);
  }
  return false;
}

char16_t GuiAltKey() {
  if (!Gui().inFrame || !ImGui::GetIO().KeyAlt) return 0;
  for (char c = 'a'; c <= 'z'; ++c)
    if (ImGui::IsKeyPressed(SDL_GetScancodeFromKey(c), false)) return c;
  for (char c = '0'; c <= '9'; ++c)
    if (ImGui::IsKeyPressed(SDL_GetScancodeFromKey(c), false)) return c;
  return 0;
}

std::u16string GuiTypedText() {
  std::u16string s;
  if (!Gui().inFrame) return s;
  for (ImWchar c : ImGui::GetIO().InputQueueCharacters) s += static_cast<char16_t>(c);
  return s;
}

unsigned GuiColour(int col, int a) {
  return IM_COL32(col & 0xFF, (col >> 8) & 0xFF, (col >> 16) & 0xFF, a < 0 ? 0 : a > 255 ? 255 : a);
}

void GuiWindowSize(int& w, int& h) {
  int x, y;
  GameWindow().CurrentClient(x, y, w, h);
}

void GuiPlace(int fixedLeft, int fixedTop, int w, int h, int& left, int& top) {
  int cx, cy, cw, ch;
  GameWindow().CurrentClient(cx, cy, cw, ch);
  left = fixedLeft >= 0 ? fixedLeft - cx : (cw - w) / 2;
  top = fixedTop >= 0 ? fixedTop - cy : (ch - h) / 2;
  // A dialog never hides itself outside the window it is drawn in.
  if (left + w > cw) left = cw - w;
  if (top + h > ch) top = ch - h;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
}
