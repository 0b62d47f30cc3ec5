#pragma once
// The script value: a real or a string. Text is kept as UTF-16 code units, the
// unit that every string function of the language counts in.
#include <cstdint>
#include <string>

enum : int32_t { VALUE_REAL = 0, VALUE_STRING = 1 };

struct RValue {
  int32_t kind = VALUE_REAL;
  double val = 0.0;
  std::u16string str;

  RValue() = default;
  RValue(double v) : val(v) {}
  RValue(std::u16string s) : kind(VALUE_STRING), str(std::move(s)) {}

  // The surface that function libraries use: kind, val, IsReal, IsString,
  // Text, SetReal, SetString. The text storage behind it may change.
  const std::u16string& Text() const { return str; }
  bool IsReal() const { return kind == VALUE_REAL; }
  bool IsString() const { return kind == VALUE_STRING; }
  // Keeps the text field as it was: only the selected field carries meaning.
  void SetReal(double v) { kind = VALUE_REAL; val = v; }
  void SetString(std::u16string s) { kind = VALUE_STRING; str = std::move(s); }
};
