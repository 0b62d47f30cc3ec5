#pragma once
// Keyboard and mouse from SDL into the input state. Games name keys by
// Windows virtual-key codes (the vk_ constants), so every SDL key is turned
// into that code here; nothing else of SDL's input reaches the game.
#include <cstdint>

union SDL_Event;

// Where translated input goes. The world's input state is one; the platform
// layer knows it only through this interface, so input flows up without the
// platform depending on the game.
class CInputSink {
 public:
  virtual ~CInputSink() = default;
  virtual void KeyDown(int vk) = 0;
  virtual void KeyUp(int vk) = 0;
  virtual void CharTyped(char16_t ch) = 0;
  // Buttons are 1 left, 2 right, 3 middle.
  virtual void ButtonDown(int button) = 0;
  virtual void ButtonUp(int button) = 0;
  virtual void Wheel(bool up) = 0;
};
// Sets the receiver of input events; with none set, events are dropped.
void PlatformInputSetSink(CInputSink* sink);

// The virtual-key code of a key, or -1 for keys that have none.
//
// Positions, not characters, decide most codes, as they do on the desktop the
// codes come from: digits, punctuation (the OEM codes 186-192, 219-222, 226
// at their US-layout places), function keys F1-F24 (112-135), navigation and
// editing keys. Letters follow the layout (the key that types "a" is 65); a
// letter place typing punctuation gets that punctuation's OEM code, and one
// typing no Latin character (Cyrillic, Greek...) keeps its position.
// The two keys of each modifier share the generic code: Shift 16, Ctrl 17,
// Alt 18 (AltGr too); the left/right codes 160-165 are seen only by the
// direct key query. The numeric keypad gives 96-105 and 110 (decimal) with
// Num Lock on, and the navigation codes (Insert 45, End 35, Down 40, Page
// Down 34, Left 37, Clear 12, Right 39, Home 36, Up 38, Page Up 33, Delete
// 46) with it off; / * - + are 111, 106, 109, 107 and keypad Enter is 13.
int VirtualKeyFor(int scancode, int keycode, bool numlock);

// Installs the event handler on the window's event pump. Idempotent.
void PlatformInputBind();
// Whether the game has the keyboard focus; the step clears input without it.
bool PlatformAppActive();
// What the pump calls for every event: keys, typed text, mouse, wheel.
void PlatformInputHandleEvent(const SDL_Event& event);

// How many close requests (window close, quit) the pump has seen; waits for
// input give up when this changes, so a closed window never hangs in one.
uint64_t PlatformCloseRequests();
// Counts a close request that did not come through the pump: a replayed one,
// so that waits end as they did in the recorded run.
void PlatformCountCloseRequest();
// True when something can deliver events at all; a wait without an event
// source would never end.
bool PlatformEventsAvailable();

// The key held right now, asked of SDL's keyboard state after fetching the
// pending events, independent of the input state. Also answers the mouse
// codes 1, 2, 4, 5, 6 and the left/right modifier codes 160-165.
bool PlatformKeyDirect(int vk);
bool PlatformNumLock();
// Turns the Num Lock toggle that the keypad mapping uses.
void PlatformSetNumLock(bool on);

// Queues a key going down or up. It arrives through the event pump like a
// real key, so a key sent during a step is seen by the next step.
void PlatformSendKey(int vk, bool down);
