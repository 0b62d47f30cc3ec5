/*
 * Turns an event's numeric type and subtype, and key codes, into readable text. EventName switches
 * on the type and builds its text from StepEventPrefix, KeyName, MouseEventName or OtherEventName.
 * For collision and trigger events it takes the name from ObjectGetName or TriggerGetName instead.
 * Codes that no branch covers give "<unknown>" text rather than failing.
 */
#include "world/Event_Name.h"

#include "world/World_Game.h"

namespace {
// Widens each byte to one char16_t. This is enough here because every input is a literal name or
// the digits from to_string.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::u16string Decimal(int64_t v) { return U(std::to_string(v)); }

std::u16string StepEventPrefix(int32_t subtype) {
  switch (subtype) {
    // Subtype 0 gives an empty prefix, so EventName yields " Step Event" with a leading space;
    // subtype 1 gives "Begin Step Event".
    case 0: return u"";
    case 1: return u"Begin";
    case 2: return u"End";
    default: return u"<unknown>";
  }
}
}  // namespace

// Named special codes are tried first; the ranges below cover digits, letters, keypad digits and
// function keys.
std::u16string KeyName(int32_t code) {
  switch (code) {
    case 0: return u"<no key>";
    case 1: return u"<any key>";
    case 8: return u"<Backspace>";
    case 9: return u"<Tab>";
    case 13: return u"<Enter>";
    case 16: return u"<Shift>";
    case 17: return u"<Ctrl>";
    case 18: return u"<Alt>";
    case 27: return u"<Escape>";
    case 32: return u"<Space>";
    case 33: return u"<Page Up>";
    case 34: return u"<Page Down>";
    case 35: return u"<End>";
    case 36: return u"<Home>";
    case 37: return u"<Left>";
    case 38: return u"<Up>";
    case 39: return u"<Right>";
    case 40: return u"<Down>";
    case 45: return u"<Insert>";
    case 46: return u"<Delete>";
    case 106: return u"Keypad *";
    case 107: return u"Keypad +";
    case 109: return u"Keypad -";
    case 110: return u"Keypad .";
    case 111: return u"Keypad /";
    default: break;
  }
  // The code itself becomes the single character, followed by "-key". In EventName, code 65 gives
  // "Keyboard Event for " plus that character plus "-key Key".
  if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) return std::u16string(1, char16_t(code)) + u"-key";
  // 96..105 map to keypad digits 0..9, so 100 gives "Keypad 4".
  if (code >= 96 && code <= 105) return u"Keypad " + Decimal(code - 96);
  // 112..123 map to F1..F12: for 112, 112 - 111 = 1 gives "F1".
  if (code >= 112 && code <= 123) return u"F" + Decimal(code - 111);
  return u"<unknown>";
}

std::u16string MouseEventName(int32_t s) {
  static const char* const kFirst[] = {"Left Button",   "Right Button",   "Middle Button",   "No Button",
                                       "Left Pressed",  "Right Pressed",  "Middle Pressed",  "Left Released",
                                       "Right Released", "Middle Released", "Mouse Enter",   "Mouse Leave"};
  static const char* const kGlobal[] = {"Glob Left Button",   "Glob Right Button",   "Glob Middle Button",
                                        "Glob Left Pressed",  "Glob Right Pressed",  "Glob Middle Pressed",
                                        "Glob Left Released", "Glob Right Released", "Glob Middle Released"};
  static const char* const kDir[] = {"Left", "Right", "Up", "Down"};
  // 0..11 index the 12 entries of kFirst directly.
  if (s >= 0 && s <= 11) return U(kFirst[s]);
  // 16..19 index kDir, so 18 gives "Joystick 1 Up". Code 20 falls through to "<unknown>".
  if (s >= 16 && s <= 19) return u"Joystick 1 " + U(kDir[s - 16]);
  // 21..28 give buttons 1..8, since 21 - 20 = 1.
  if (s >= 21 && s <= 28) return u"Joystick 1 Button " + Decimal(s - 20);
  if (s >= 31 && s <= 34) return u"Joystick 2 " + U(kDir[s - 31]);
  // 36..43 give buttons 1..8 of joystick 2, since 36 - 35 = 1.
  if (s >= 36 && s <= 43) return u"Joystick 2 Button " + Decimal(s - 35);
  // 50..58 index the 9 entries of kGlobal, so 50 gives "Glob Left Button".
  if (s >= 50 && s <= 58) return U(kGlobal[s - 50]);
  if (s == 60) return u"Mouse Wheel Up";
  if (s == 61) return u"Mouse Wheel Down";
  return u"<unknown>";
}

std::u16string OtherEventName(int32_t s) {
  static const char* const kFirst[] = {"Outside Room", "Intersect Boundary", "Game Start",    "Game End",
                                       "Room Start",   "Room End",           "No More Lives", "Animation End",
                                       "End Of Path",  "No More Health"};
  if (s >= 0 && s <= 9) return U(kFirst[s]);
  // 10..25 give user events 0..15, so 12 gives "User Defined 2".
  if (s >= 10 && s <= 25) return u"User Defined " + Decimal(s - 10);
  if (s == 30) return u"Close Button";
  // 40..47 and, on the next branch, 50..57 give view numbers 0..7.
  if (s >= 40 && s <= 47) return u"Outside View " + Decimal(s - 40);
  if (s >= 50 && s <= 57) return u"Boundary View " + Decimal(s - 50);
  return u"<unknown>";
}

std::u16string EventName(int32_t type, int32_t subtype) {
  switch (type) {
    case 0: return u"Create Event";
    case 1: return u"Destroy Event";
    // The alarm number is printed as given, without a range check.
    case 2: return u"Alarm Event for alarm " + Decimal(subtype);
    case 3: return StepEventPrefix(subtype) + u" Step Event";
    // For collisions the subtype is an object index, named through ObjectGetName.
    case 4: return u"Collision Event with object " + ObjectGetName(subtype);
    case 5: return u"Keyboard Event for " + KeyName(subtype) + u" Key";
    case 6: return u"Mouse Event for " + MouseEventName(subtype);
    case 7: return u"Other Event: " + OtherEventName(subtype);
    case 8: return u"Draw Event";
    case 9: return u"Key Press Event for " + KeyName(subtype) + u" Key";
    case 10: return u"Key Release Event for " + KeyName(subtype) + u" Key";
    case 11: return u"Trigger Event: " + TriggerGetName(subtype);
    // Any type outside 0..11 gives this text.
    default: return u"<Unknown Event>";
  }
}
