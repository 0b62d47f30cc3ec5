#pragma once
// First phase of compiling: source text to tokens.
#include <cstdint>
#include <string>
#include <vector>

struct RToken1 {
  int32_t symbol = 0;
  std::u16string str;
  int32_t position = 0;  // 1-based index of the first character
};

// Reads every token of `text`, ending with the end-of-code token. On an
// unexpected character returns false with its position in `errorpos`.
bool LexCode(const std::u16string& text, std::vector<RToken1>& tokens, int32_t& errorpos);
// The value of a number token's text.
double LexNumberValue(const std::u16string& text);
