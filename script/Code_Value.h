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

// 16 bytes: the real and one word that holds both the kind and the text. Text
// records are at least 8-byte aligned, so the word's lowest bit is free to say
// "string". A value keeps its last text when it becomes a real; a moved-from
// or released value keeps its kind and loses only the text.
struct RValue {
  double val = 0.0;

  RValue() = default;
  RValue(double v) : val(v) {}
  RValue(std::u16string s) : v_word(Word(new RText{1, std::move(s)}, true)) {}
  RValue(const RValue& o) : val(o.val), v_word(o.v_word) {
    if (RText* t = Shared()) ++t->t_refs;
  }
  RValue(RValue&& o) noexcept : val(o.val), v_word(o.v_word) { o.v_word &= kStringBit; }
  RValue& operator=(const RValue& o) {
    // Read everything from o before releasing: o may be this very value.
    const uintptr_t word = o.v_word;
    if (RText* t = TextOf(word)) ++t->t_refs;
    const double v = o.val;
    Release();
    val = v;
    v_word = word;
    return *this;
  }
  RValue& operator=(RValue&& o) noexcept {
    if (this != &o) {
      Release();
      val = o.val;
      v_word = o.v_word;
      o.v_word &= kStringBit;
    }
    return *this;
  }
  ~RValue() { Release(); }

  // The surface that function libraries use: Kind, val, IsReal, IsString,
  // Text, SetReal, SetString. The text storage behind it may change.
  int32_t Kind() const { return (v_word & kStringBit) ? VALUE_STRING : VALUE_REAL; }
  const std::u16string& Text() const {
    RText* t = Shared();
    return t ? t->t_str : kEmptyText;
  }
  // Whether a text record is held (also by a real that kept its old text).
  bool HasText() const { return Shared() != nullptr; }
  // Whether both hold the very same text record, or both none.
  bool SharesText(const RValue& o) const { return Shared() == o.Shared(); }
  bool IsReal() const { return !(v_word & kStringBit); }
  bool IsString() const { return (v_word & kStringBit) != 0; }
  // Keeps the text field as it was: only the selected field carries meaning.
  void SetReal(double v) {
    v_word &= ~kStringBit;
    val = v;
  }
  void SetString(std::u16string s) {
    RText* t = Shared();
    if (t && t->t_refs == 1) {
      t->t_str = std::move(s);
    } else {
      Release();
      t = new RText{1, std::move(s)};
    }
    v_word = Word(t, true);
  }
  // Text that this value alone owns, for appending in place. Makes the value a string.
  std::u16string& OwnText() {
    RText* t = Shared();
    if (!t) {
      t = new RText{1, std::u16string()};
    } else if (t->t_refs > 1) {
      --t->t_refs;
      t = new RText{1, t->t_str};
    }
    v_word = Word(t, true);
    return t->t_str;
  }

 private:
  static constexpr uintptr_t kStringBit = 1;
  static uintptr_t Word(RText* t, bool string) { return reinterpret_cast<uintptr_t>(t) | (string ? kStringBit : 0); }
  static RText* TextOf(uintptr_t word) { return reinterpret_cast<RText*>(word & ~kStringBit); }
  RText* Shared() const { return TextOf(v_word); }
  void Release() {
    RText* t = Shared();
    if (t && --t->t_refs == 0) delete t;
    v_word &= kStringBit;
  }

  uintptr_t v_word = 0;  // the text record, with kStringBit while the value is a string
};
static_assert(sizeof(RValue) == 16);
static_assert(alignof(RText) >= 2);
