/*
 * Turns SDL events into virtual-key codes, typed characters, mouse buttons and wheel steps, and
 * hands them to the current CInputSink. PlatformInputBind installs PlatformInputHandleEvent, which
 * sends keys through VirtualKeyFor and DeliverKey, text through DeliverText and buttons through
 * ButtonFor; quit and close events only raise a counter. Keys sent by the game travel as a lazily
 * registered SDL user event and come back through the same handler, or are delivered at once when
 * nothing can be queued. PlatformKeyDirect skips events and scans SDL's keyboard state, mapping
 * each held scancode the same way.
 */
#include "platform/Platform_Input.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "data/Data_Text.h"
#include "platform/Platform_Window.h"

namespace {
// Default sink that ignores every event, so Sink() never has to test for null.
class CDroppedInput final : public CInputSink {
 public:
  void KeyDown(int) override {}
  void KeyUp(int) override {}
  void CharTyped(char16_t) override {}
  void ButtonDown(int) override {}
  void ButtonUp(int) override {}
  void Wheel(bool) override {}
};
CDroppedInput g_droppedInput;
// Never null: PlatformInputSetSink swaps a null argument for g_droppedInput.
CInputSink* g_inputSink = &g_droppedInput;
CInputSink& Sink() { return *g_inputSink; }
// Only ever grows; callers compare it with an earlier reading to notice a new close request.
uint64_t g_closeRequests = 0;
uint32_t g_sentKeyEvent = 0;  // SDL event type of keys sent by the game, 0 until registered

// Codes of keys whose meaning does not depend on the layout or Num Lock.
int FixedVirtualKey(int scancode) {
  // SDL numbers 1-9, F1-F12 and F13-F24 contiguously, so an offset gives the code: F5 is 112 + 4 =
  // 116, and F13 continues at 124.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return 112 + (scancode - SDL_SCANCODE_F1);
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) return 124 + (scancode - SDL_SCANCODE_F13);
  switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_CANCEL: return 3;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_CLEAR: return 12;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_RETURN2: case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return 16;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return 17;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: case SDL_SCANCODE_MODE: return 18;
    case SDL_SCANCODE_PAUSE: return 19;
    case SDL_SCANCODE_CAPSLOCK: return 20;
    case SDL_SCANCODE_LANG1: return 21;  // Kana / Hangul
    case SDL_SCANCODE_LANG2: return 25;  // Hanja / Kanji
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_SPACE: return 32;
    case SDL_SCANCODE_PAGEUP: return 33;
    case SDL_SCANCODE_PAGEDOWN: return 34;
    case SDL_SCANCODE_END: return 35;
    case SDL_SCANCODE_HOME: return 36;
    case SDL_SCANCODE_LEFT: return 37;
    case SDL_SCANCODE_UP: return 38;
    case SDL_SCANCODE_RIGHT: return 39;
    case SDL_SCANCODE_DOWN: return 40;
    case SDL_SCANCODE_SELECT: return 41;
    case SDL_SCANCODE_EXECUTE: return 43;
    case SDL_SCANCODE_PRINTSCREEN: case SDL_SCANCODE_SYSREQ: return 44;
    case SDL_SCANCODE_INSERT: return 45;
    case SDL_SCANCODE_DELETE: return 46;
    case SDL_SCANCODE_HELP: return 47;
    case SDL_SCANCODE_LGUI: return 91;
    case SDL_SCANCODE_RGUI: return 92;
    case SDL_SCANCODE_APPLICATION: case SDL_SCANCODE_MENU: return 93;
    case SDL_SCANCODE_SLEEP: return 95;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_COMMA: case SDL_SCANCODE_SEPARATOR: return 108;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
    case SDL_SCANCODE_SCROLLLOCK: return 145;
    case SDL_SCANCODE_AC_BACK: return 166;
    case SDL_SCANCODE_AC_FORWARD: return 167;
    case SDL_SCANCODE_AC_REFRESH: return 168;
    case SDL_SCANCODE_AC_STOP: return 169;
    case SDL_SCANCODE_AC_SEARCH: return 170;
    case SDL_SCANCODE_AC_BOOKMARKS: return 171;
    case SDL_SCANCODE_AC_HOME: case SDL_SCANCODE_WWW: return 172;
    case SDL_SCANCODE_MUTE: case SDL_SCANCODE_AUDIOMUTE: return 173;
    case SDL_SCANCODE_VOLUMEDOWN: return 174;
    case SDL_SCANCODE_VOLUMEUP: return 175;
    case SDL_SCANCODE_AUDIONEXT: return 176;
    case SDL_SCANCODE_AUDIOPREV: return 177;
    case SDL_SCANCODE_AUDIOSTOP: return 178;
    case SDL_SCANCODE_AUDIOPLAY: return 179;
    case SDL_SCANCODE_MAIL: return 180;
    case SDL_SCANCODE_MEDIASELECT: return 181;
    case SDL_SCANCODE_COMPUTER: return 182;
    case SDL_SCANCODE_CALCULATOR: return 183;
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: return 220;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_NONUSBACKSLASH: return 226;
    case SDL_SCANCODE_CRSEL: return 247;
    case SDL_SCANCODE_EXSEL: return 248;
    default: return -1;
  }
}

// The OEM code of the key that types this punctuation on a US layout.
int PunctuationVirtualKey(int keycode) {
  switch (keycode) {
    case ';': case ':': return 186;
    case '=': case '+': return 187;
    case ',': case '<': return 188;
    case '-': case '_': return 189;
    case '.': case '>': return 190;
    case '/': case '?': return 191;
    case '`': case '~': return 192;
    case '[': case '{': return 219;
    case '\\': case '|': return 220;
    case ']': case '}': return 221;
    case '\'': case '"': return 222;
    default: return -1;
  }
}

// Keypad digits and the decimal key: their own codes with Num Lock on, the
// codes of the navigation keys printed on them with it off.
int KeypadVirtualKey(int scancode, bool numlock) {
  // Scancodes not in the table give -1, so the caller falls back to FixedVirtualKey; KP_1 gives 97
  // with Num Lock on and 35 (End) with it off.
  struct RKeypad { int scancode, on, off; };
  static const RKeypad kKeypad[] = {
      {SDL_SCANCODE_KP_0, 96, 45}, {SDL_SCANCODE_KP_1, 97, 35}, {SDL_SCANCODE_KP_2, 98, 40},
      {SDL_SCANCODE_KP_3, 99, 34}, {SDL_SCANCODE_KP_4, 100, 37}, {SDL_SCANCODE_KP_5, 101, 12},
      {SDL_SCANCODE_KP_6, 102, 39}, {SDL_SCANCODE_KP_7, 103, 36}, {SDL_SCANCODE_KP_8, 104, 38},
      {SDL_SCANCODE_KP_9, 105, 33}, {SDL_SCANCODE_KP_PERIOD, 110, 46},
  };
  for (const RKeypad& k : kKeypad)
    if (k.scancode == scancode) return numlock ? k.on : k.off;
  return -1;
}

// The left/right codes that only the direct query reports.
int SidedVirtualKey(int scancode) {
  // Tried by PlatformKeyDirect besides VirtualKeyFor, so a held left Shift answers both 16 and
  // 160.
  switch (scancode) {
    case SDL_SCANCODE_LSHIFT: return 160;
    case SDL_SCANCODE_RSHIFT: return 161;
    case SDL_SCANCODE_LCTRL: return 162;
    case SDL_SCANCODE_RCTRL: return 163;
    case SDL_SCANCODE_LALT: return 164;
    case SDL_SCANCODE_RALT: case SDL_SCANCODE_MODE: return 165;
    default: return -1;
  }
}

// Keys that also type a control character; SDL sends no text for them.
char16_t ControlCharacter(int vk) {
  // Backspace, Tab, Return and Escape, whose codes 8, 9, 13 and 27 equal their control characters.
  switch (vk) {
    case 8: case 9: case 13: case 27: return static_cast<char16_t>(vk);
    default: return 0;
  }
}

// A key going up sends only KeyUp; a key going down sends KeyDown and, for the four control keys,
// their character after it.
void DeliverKey(int vk, bool down) {
  if (!down) {
    Sink().KeyUp(vk);
    return;
  }
  Sink().KeyDown(vk);
  // The character follows its key, as a typed one would; it is the key's
  // own, whatever the key map makes of the key code.
  if (char16_t ch = ControlCharacter(vk)) Sink().CharTyped(ch);
}

void DeliverText(const char* utf8) {
  // Each char16_t of the converted text becomes one CharTyped call, in order.
  for (char16_t ch : Utf8ToUtf16(utf8)) Sink().CharTyped(ch);
}

// A null driver name, when no video is up, counts as not headless.
bool HeadlessDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Headless drivers have no pointer to ask, so the cursor they report is the
// one remembered from the last mouse event of the game window.
void NoteMousePosition(uint32_t windowId, int x, int y) {
  // Only headless runs track the pointer here, and only for events of the game window. SDL's x and
  // y are window-relative, so the client origin is added: (10, 20) in a client area at (100, 50)
  // becomes (110, 70).
  if (!HeadlessDriver() || !PlatformWindow().Exists()) return;
  if (windowId != SDL_GetWindowID(PlatformWindow().Handle())) return;
  int cx, cy, cw, ch;
  PlatformWindow().GetClientRect(cx, cy, cw, ch);
  CursorSetGlobal(cx + x, cy + y);
}

// Other SDL buttons give 0, and the caller drops them.
int ButtonFor(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
  }
}

void DeliverWheel(const SDL_MouseWheelEvent& w) {
  // Only the sign matters: a step of 3 upward sends one Wheel(true). Flipped devices are negated
  // first, so up stays up.
  int y = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -w.y : w.y;
  if (y > 0) Sink().Wheel(true);
  else if (y < 0) Sink().Wheel(false);
}

// False for codes that are not mouse codes; otherwise down is set from SDL's global button mask,
// with 4 the middle button and 5 and 6 the extra ones.
bool MouseCodeDirect(int vk, bool& down) {
  uint32_t mask;
  switch (vk) {
    case 1: mask = SDL_BUTTON_LMASK; break;
    case 2: mask = SDL_BUTTON_RMASK; break;
    case 4: mask = SDL_BUTTON_MMASK; break;
    case 5: mask = SDL_BUTTON_X1MASK; break;
    case 6: mask = SDL_BUTTON_X2MASK; break;
    default: return false;
  }
  down = (SDL_GetGlobalMouseState(nullptr, nullptr) & mask) != 0;
  return true;
}
}  // namespace

void PlatformInputSetSink(CInputSink* sink) { g_inputSink = sink ? sink : &g_droppedInput; }

int VirtualKeyFor(int scancode, int keycode, bool numlock) {
  // The layout comes first: a lowercase-letter keycode gives its capital, so the key typing q on
  // AZERTY's A place is 81.
  if (keycode >= 'a' && keycode <= 'z') return 'A' + (keycode - 'a');
  // A letter place whose keycode is neither a Latin letter nor mapped punctuation, as on a
  // Cyrillic layout, keeps its position's code: the D place gives 68.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    // A letter place that types punctuation (AZERTY's M place types ",")
    // takes that punctuation's code, so that no two keys share a letter.
    int vk = PunctuationVirtualKey(keycode);
    return vk >= 0 ? vk : 'A' + (scancode - SDL_SCANCODE_A);
  }
  // The keypad is checked first because its digits depend on Num Lock; the rest depends on
  // position only and may give -1.
  int vk = KeypadVirtualKey(scancode, numlock);
  return vk >= 0 ? vk : FixedVirtualKey(scancode);
}

void PlatformInputHandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keysym& k = e.key.keysym;
      // Num Lock is read from the event's own modifiers; keys that map to -1 are dropped.
      int vk = VirtualKeyFor(k.scancode, k.sym, (k.mod & KMOD_NUM) != 0);
      if (vk >= 0) DeliverKey(vk, e.type == SDL_KEYDOWN);
      break;
    }
    case SDL_TEXTINPUT: DeliverText(e.text.text); break;
    case SDL_MOUSEMOTION: NoteMousePosition(e.motion.windowID, e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      NoteMousePosition(e.button.windowID, e.button.x, e.button.y);
      int b = ButtonFor(e.button.button);
      if (b == 0) break;
      if (e.type == SDL_MOUSEBUTTONDOWN) Sink().ButtonDown(b);
      else Sink().ButtonUp(b);
      break;
    }
    case SDL_MOUSEWHEEL: DeliverWheel(e.wheel); break;
    // Quit and window close are only counted; the game notices them through PlatformCloseRequests.
    case SDL_QUIT: ++g_closeRequests; break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) ++g_closeRequests;
      break;
    default:
      // Keys sent by the game come back here: code holds the virtual key, and a non-null data1
      // means down, as PlatformSendKey packs them.
      if (g_sentKeyEvent != 0 && e.type == g_sentKeyEvent) DeliverKey(e.user.code, e.user.data1 != nullptr);
      break;
  }
}

void PlatformInputBind() {
  // The static flag makes later calls return at once, so the handler is installed and text input
  // started only once.
  static bool bound = false;
  if (bound) return;
  bound = true;
  SetInputHandler(PlatformInputHandleEvent);
  // Text events arrive only after SDL_StartTextInput, which needs the video subsystem.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

bool PlatformAppActive() {
  // Headless drivers never give a window the focus; they count as active.
  if (HeadlessDriver()) return true;
  return SDL_GetKeyboardFocus() != nullptr;
}

uint64_t PlatformCloseRequests() { return g_closeRequests; }
void PlatformCountCloseRequest() { ++g_closeRequests; }

bool PlatformEventsAvailable() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool PlatformKeyDirect(int vk) {
  // Pumping first brings SDL's keyboard and mouse state up to date with events still pending.
  if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_PumpEvents();
  bool down = false;
  if (MouseCodeDirect(vk, down)) return down;
  // Mouse codes are answered before this check; any code outside 0-255 is reported as not held.
  if (vk < 0 || vk > 255) return false;
  int count = 0;
  const uint8_t* keys = SDL_GetKeyboardState(&count);
  bool numlock = PlatformNumLock();
  // Each held scancode is mapped with the current layout and Num Lock, so two keys sharing a code,
  // such as both Shifts as 16, each answer it.
  for (int s = 0; s < count; ++s) {
    if (!keys[s]) continue;
    auto scancode = static_cast<SDL_Scancode>(s);
    if (VirtualKeyFor(s, SDL_GetKeyFromScancode(scancode), numlock) == vk || SidedVirtualKey(s) == vk) return true;
  }
  return false;
}

bool PlatformNumLock() { return (SDL_GetModState() & KMOD_NUM) != 0; }

void PlatformSetNumLock(bool on) {
  SDL_Keymod mod = SDL_GetModState();
  // Only the Num Lock bit of SDL's modifier state changes; PlatformNumLock and PlatformKeyDirect
  // read it back.
  SDL_SetModState(static_cast<SDL_Keymod>(on ? (mod | KMOD_NUM) : (mod & ~KMOD_NUM)));
}

void PlatformSendKey(int vk, bool down) {
  if (g_sentKeyEvent == 0 && PlatformEventsAvailable()) {
    // Registered once. SDL_RegisterEvents returns (Uint32)-1 when no event types are left;
    // g_sentKeyEvent then stays 0 and later calls try again.
    uint32_t type = SDL_RegisterEvents(1);
    if (type != static_cast<uint32_t>(-1)) g_sentKeyEvent = type;
  }
  if (g_sentKeyEvent != 0 && PlatformEventsAvailable()) {
    SDL_Event e;
    SDL_zero(e);
    e.type = g_sentKeyEvent;
    e.user.code = vk;
    // data1 carries only the direction, non-null for down, and PlatformInputHandleEvent reads it
    // back the same way.
    e.user.data1 = down ? reinterpret_cast<void*>(1) : nullptr;
    // SDL_PushEvent returns 1 when the event is queued; a filtered or failed push falls through to
    // direct delivery.
    if (SDL_PushEvent(&e) == 1) return;
  }
  // Nothing would ever deliver a queued event: hand it over at once.
  DeliverKey(vk, down);
}
