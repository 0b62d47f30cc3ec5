/*
 * Turns engine values into the fixed-width text the debug window shows. A real goes through Real,
 * which picks how many decimals to show, then Fixed, which caps it at ten significant digits, then
 * WithSeparator for the locale's decimal point. Built-ins are read through their registered
 * getters, on a throwaway instance or on a live instance of the current room. Each value becomes
 * one padded DebugLine. The instance lookups skip null and marked instances.
 */
#include "debug/Debug_Text.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

#include "graphics/Resource_Main.h"
#include "graphics/Sprite_Main.h"
#include "script/Code_Value.h"
#include "script/Code_Variable.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"
#include "world/World_Game.h"

namespace {

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// True when a lies within 1e-12 of the nearest integer; false for infinities and NaN, because
// their difference is NaN.
bool Whole(double a) { return std::fabs(a - std::round(a)) < 1e-12; }

// |a| in fixed notation with k decimals, rounded to k decimals or to 10
// significant digits, whichever is coarser; digits past the tenth are zeros.
std::string Fixed(double a, int k) {
  char buf[64];
  // %.9e yields exactly ten significant digits and the decimal exponent; for example,
  // 123456.7891234 becomes 1.234567891e+05, so exp is 5.
  std::snprintf(buf, sizeof buf, "%.9e", a);
  std::string s(buf);
  size_t e = s.find('e');
  int exp = std::stoi(s.substr(e + 1));
  // When the integer digits (exp + 1) plus k decimals come to fewer than ten, printf's own
  // rounding stays within the cap; for example, 0.125 with k 4 gives 0.1250.
  if (exp + 1 + k < 10) {
    std::snprintf(buf, sizeof buf, "%.*f", k, a);
    return buf;
  }
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);  // ten digits
  std::string whole, frac;
  // Otherwise the ten digits are split at the exponent. With exp 5 and k 10 they split into 123456
  // and 7891, and the fraction is padded to 7891000000. An exponent of 10 or more pads the whole
  // part with zeros. A negative exponent puts -exp - 1 zeros after the point.
  if (exp >= 0) {
    if (exp + 1 <= 10) {
      whole = digits.substr(0, exp + 1);
      frac = digits.substr(exp + 1);
    } else {
      whole = digits + std::string(exp + 1 - 10, '0');
    }
  } else {
    whole = "0";
    frac = std::string(-exp - 1, '0') + digits;
  }
  if (static_cast<int>(frac.size()) < k) frac += std::string(k - frac.size(), '0');
  frac.resize(k);
  return whole + "." + frac;
}

std::u16string WithSeparator(std::string text) {
  // The point is replaced by the current C locale's decimal_point only when that is a non-empty
  // string other than '.'.
  const char* sep = std::localeconv()->decimal_point;
  size_t dot = text.find('.');
  if (dot != std::string::npos && sep && *sep && *sep != '.') text.replace(dot, 1, sep);
  return Ascii(text);
}

std::u16string Real(double a) {
  // Whole values print with no decimals, and r == 0 turns a rounded -0 into 0. The 400-byte buffer
  // holds the widest %.0f of a double.
  if (Whole(a)) {
    char buf[400];
    double r = std::round(a);
    std::snprintf(buf, sizeof buf, "%.0f", r == 0 ? 0.0 : r);
    return Ascii(buf);
  }
  if (!std::isfinite(a)) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%f", a);
    return Ascii(buf);
  }
  int k = 10;
  // Takes the first of 2, 4, 6 or 8 decimals that makes the value whole, so 2.5 shows as 2.50 and
  // 0.125 as 0.1250; 1/3 matches none and keeps 10.
  for (int d : {2, 4, 6, 8}) {
    if (Whole(a * std::pow(10.0, d))) {
      k = d;
      break;
    }
  }
  std::string text = Fixed(std::fabs(a), k);
  // Fixed works on |a|, so the minus is put back only when a non-zero digit remains; -1e-11 with k
  // 10 prints 0.0000000000 with no sign.
  if (a < 0 && text.find_first_not_of("0.") != std::string::npos) text.insert(0, "-");
  return WithSeparator(text);
}

RValue Builtin(CInstance* self, const std::u16string& name) {
  RValue v(0.0);
  int32_t index = BuiltinVarFind(name);
  const RBuiltinVar* var = index < 0 ? nullptr : BuiltinVarGet(index);
  if (var && var->b_get) var->b_get(self, 0, v);
  return v;
}

std::u16string Lines(CInstance* self, std::initializer_list<const char16_t*> names) {
  std::u16string out;
  for (const char16_t* n : names) out += DebugLine(n, Builtin(self, n));
  return out;
}

std::u16string VariableLines(const CVariableList& vars) {
  std::u16string out;
  for (int32_t i = 0; i < vars.Count(); ++i) out += DebugLine(VarNameString(vars.At(i).ind), vars.At(i).simplevalue);
  return out;
}

}  // namespace

std::u16string FormatDebugValue(const RValue& value) {
  if (value.IsString()) return value.Text();
  return Real(value.val);
}

std::u16string DebugLine(const std::u16string& name, const RValue& value) {
  std::u16string line = name + u":";
  // Pads the name and colon to 20 characters, so "x:" gets 18 spaces and every value starts in
  // column 21; longer names get no padding and push the value right.
  if (line.size() < 20) line.append(20 - line.size(), u' ');
  line += FormatDebugValue(value);
  std::u16string out;
  out.reserve(line.size() + 2);
  for (char16_t c : line)
    if (c != 0) out += c;
  return out + u"\r\n";
}

std::u16string DebugSeparator() { return std::u16string(32, u'_') + u"\r\n"; }

RValue DebugBuiltinValue(const std::u16string& name) {
  CInstance temp;
  temp.Create(0, 0, 0, 0);
  return Builtin(&temp, name);
}

std::u16string DebugGlobalText() {
  CInstance temp;
  temp.Create(0, 0, 0, 0);
  std::u16string out = Lines(&temp, {u"mouse_x", u"mouse_y", u"mouse_button", u"mouse_lastbutton", u"keyboard_key",
                                     u"keyboard_lastkey", u"keyboard_lastchar", u"keyboard_string"});
  out += DebugSeparator();
  out += Lines(&temp, {u"score", u"lives", u"health", u"room", u"room_width", u"room_height", u"room_speed",
                       u"room_persistent", u"cursor_sprite"});
  out += DebugSeparator();
  out += Lines(&temp, {u"working_directory", u"temp_directory", u"program_directory", u"secure_mode",
                       u"error_occurred", u"error_last"});
  out += DebugSeparator();
  out += VariableLines(GlobalVars());
  return out;
}

std::u16string DebugLocalText(int32_t id, const std::u16string& name) {
  CLiveRoom* room = CurrentRoom();
  CInstance* found = nullptr;
  if (room) {
    // Both the id and the object name are tested on each instance in room order, and the first
    // instance matching either one wins.
    for (CInstance* inst : room->r_instance) {
      if (!inst || inst->i_marked) continue;
      if (inst->i_id == id || ObjectGetName(inst->i_object_index) == name) {
        found = inst;
        break;
      }
    }
  }
  if (!found) return u"NO SUCH INSTANCE EXISTS";
  std::u16string out = Lines(found, {u"x", u"y", u"direction", u"speed", u"hspeed", u"vspeed", u"friction",
                                     u"gravity", u"gravity_direction"});
  out += DebugSeparator();
  out += Lines(found, {u"id", u"object_index", u"sprite_index", u"image_index", u"image_single", u"image_speed",
                       u"image_xscale", u"image_yscale", u"mask_index", u"solid", u"visible", u"persistent",
                       u"depth"});
  out += DebugSeparator();
  out += Lines(found, {u"path_index", u"path_position", u"path_orientation", u"path_scale"});
  out += DebugSeparator();
  out += VariableLines(found->i_vars);
  return out;
}

std::u16string DebugInstancesText() {
  std::u16string out = u"   Id     Object Name    Sprite Name\r\n" + std::u16string(36, u'_') + u"\r\n";
  CLiveRoom* room = CurrentRoom();
  if (!room) return out;
  // Right-aligns s in w columns; longer text is kept whole and pushes the later columns right.
  auto right = [](const std::u16string& s, size_t w) {
    return s.size() >= w ? s : std::u16string(w - s.size(), u' ') + s;
  };
  for (CInstance* inst : room->r_instance) {
    if (!inst || inst->i_marked) continue;
    out += right(Ascii(std::to_string(inst->i_id)), 6) + u" " + right(ObjectGetName(inst->i_object_index), 14) +
           u" " + right(Sprites().Name(inst->i_spriteindex), 14) + u"\r\n";
  }
  return out;
}

int32_t DebugMouseInstance() {
  CLiveRoom* room = CurrentRoom();
  if (!room) return -1;
  double x = DebugBuiltinValue(u"mouse_x").val, y = DebugBuiltinValue(u"mouse_y").val;
  int32_t id = -1;
  // Every unmarked instance is tested and id is overwritten on each hit, so the last instance in
  // room order that contains the point is returned.
  for (CInstance* inst : room->r_instance)
    if (inst && !inst->i_marked && inst->Collision_Point(true, x, y)) id = inst->i_id;
  return id;
}
