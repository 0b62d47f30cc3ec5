#pragma once
// The script value: a real or a string. Text is kept as UTF-16 code units, the
// unit that every string function of the language counts in.
//
// Reals cost nothing beyond the struct: no allocation, no copying of text.
// Text is shared between copies through a single-threaded reference count, so
// copying a string value (into a variable, an argument, a result) never copies
// its characters. All script code runs on the game's one thread.
#include <cstdint>
#include <string>
#include <utility>

enum : int32_t { VALUE_REAL = 0, VALUE_STRING = 1 };

// Shared text of string values; changed in place only while it has one owner.
struct RText {
  int32_t t_refs;
  std::u16string t_str;
};

inline const std::u16string kEmptyText;

struct RValue {
  int32_t kind = VALUE_REAL;
  double val = 0.0;
  RText* txt = nullptr;  // keeps the last text even when kind is real

  RValue() = default;
  RValue(double v) : val(v) {}
  RValue(std::u16string s) : kind(VALUE_STRING), txt(new RText{1, std::move(s)}) {}
  RValue(const RValue& o) : kind(o.kind), val(o.val), txt(o.txt) {
    if (txt) ++txt->t_refs;
  }
  RValue(RValue&& o) noexcept : kind(o.kind), val(o.val), txt(o.txt) { o.txt = nullptr; }
  RValue& operator=(const RValue& o) {
    // Read everything from o before releasing: o may be this very value.
    RText* shared = o.txt;
    if (shared) ++shared->t_refs;
    const int32_t k = o.kind;
    const double v = o.val;
    Release();
    kind = k;
    val = v;
    txt = shared;
    return *this;
  }
  RValue& operator=(RValue&& o) noexcept {
    if (this != &o) {
      Release();
      kind = o.kind;
      val = o.val;
      txt = o.txt;
      o.txt = nullptr;
    }
    return *this;
  }
  ~RValue() { Release(); }

  // The surface that function libraries use: kind, val, IsReal, IsString,
  // Text, SetReal, SetString. The text storage behind it may change.
  const std::u16string& Text() const { return txt ? txt->t_str : kEmptyText; }
  bool IsReal() const { return kind == VALUE_REAL; }
  bool IsString() const { return kind == VALUE_STRING; }
  // Keeps the text field as it was: only the selected field carries meaning.
  void SetReal(double v) {
    kind = VALUE_REAL;
    val = v;
  }
  void SetString(std::u16string s) {
    kind = VALUE_STRING;
    if (txt && txt->t_refs == 1) {
      txt->t_str = std::move(s);
    } else {
      Release();
      txt = new RText{1, std::move(s)};
    }
  }
  // Text that this value alone owns, for appending in place. Makes the value a string.
  std::u16string& OwnText() {
    kind = VALUE_STRING;
    if (!txt) {
      txt = new RText{1, std::u16string()};
    } else if (txt->t_refs > 1) {
      RText* copy = new RText{1, txt->t_str};
      --txt->t_refs;
      txt = copy;
    }
    return txt->t_str;
  }

 private:
  void Release() {
    if (txt && --txt->t_refs == 0) delete txt;
    txt = nullptr;
  }
};
