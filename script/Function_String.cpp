/*
 * Implements the script string functions on UTF-16 text with 1-based positions. Each real position
 * or count is rounded half to even through Whole. Each function is registered as a named handler
 * that reads its arguments and sets one real or string result. Positions out of range are clamped,
 * or give the input text or empty text, instead of raising an error. In this file only
 * string_repeat reports an error.
 */
#include "script/Function_String.h"

#include <algorithm>
#include <cmath>

#include "script/Function_Handler.h"
#include "script/Function_Math.h"

namespace {
// A position or count as an integer wide enough for any string length.
int64_t Whole(double x) {
  // NaN maps to 0. The clamp keeps the cast to int64 defined for infinities and huge values; ±9e15
  // is still exactly representable as a double.
  double r = RoundHalfEven(x);
  if (std::isnan(r)) return 0;
  return static_cast<int64_t>(std::clamp(r, -9.0e15, 9.0e15));
}

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

double StringPos(const std::u16string& sub, const std::u16string& str) {
  // An empty needle is treated as a miss and gives 0. A hit at index 0 gives position 1.
  if (sub.empty()) return 0;
  size_t at = str.find(sub);
  return at == std::u16string::npos ? 0 : static_cast<double>(at + 1);
}

std::u16string StringCopy(const std::u16string& str, double index, double count) {
  // A start below 1 is moved to 1, so index -5 with count 3 copies the first 3 units. The count is
  // cut at the end of the text: "hello", 5, 9 gives "o".
  int64_t from = std::max<int64_t>(Whole(index), 1);
  int64_t n = Whole(count);
  int64_t length = static_cast<int64_t>(str.size());
  if (from > length || n < 0) return {};
  return str.substr(from - 1, std::min(n, length - from + 1));
}

std::u16string StringDelete(const std::u16string& str, double index, double count) {
  int64_t from = Whole(index), n = Whole(count);
  int64_t length = static_cast<int64_t>(str.size());
  // Unlike StringCopy, an index below 1 leaves the text unchanged instead of starting at 1. A
  // count of 0 or less also returns the text as is.
  if (from < 1 || from > length || n <= 0) return str;
  std::u16string out = str;
  out.erase(from - 1, std::min(n, length - from + 1));
  return out;
}

std::u16string StringInsert(const std::u16string& sub, const std::u16string& str, double index) {
  // The index is clamped into 1 ... size + 1. Index 0 or less inserts in front, and any index past
  // the end appends.
  int64_t at = std::clamp<int64_t>(Whole(index), 1, static_cast<int64_t>(str.size()) + 1);
  std::u16string out = str;
  out.insert(at - 1, sub);
  return out;
}

std::u16string StringLower(std::u16string str) {
  for (auto& c : str)
    if (c >= u'A' && c <= u'Z') c = c - u'A' + u'a';
  return str;
}

std::u16string StringUpper(std::u16string str) {
  for (auto& c : str)
    if (c >= u'a' && c <= u'z') c = c - u'a' + u'A';
  return str;
}

std::u16string StringFilter(const std::u16string& str, RCharClass keep) {
  std::u16string out;
  for (char16_t c : str) {
    // Only ASCII letters and digits qualify, so accented letters and every other code unit are
    // dropped.
    bool letter = IsLetter(c), digit = IsDigit(c);
    if ((keep == RCharClass::Letters && letter) || (keep == RCharClass::Digits && digit) ||
        (keep == RCharClass::LettersDigits && (letter || digit)))
      out += c;
  }
  return out;
}

std::u16string StringReplace(const std::u16string& str, const std::u16string& sub, const std::u16string& with, bool all) {
  // An empty pattern would match at every position without advancing, so the text is returned
  // unchanged.
  if (sub.empty()) return str;
  std::u16string out;
  size_t from = 0;
  while (true) {
    size_t at = str.find(sub, from);
    if (at == std::u16string::npos) break;
    out.append(str, from, at - from).append(with);
    // The search resumes after the match just replaced, so matches never overlap and inserted text
    // is never searched again. Replacing all "aa" in "aaa" makes one replacement.
    from = at + sub.size();
    if (!all) break;
  }
  out.append(str, from, std::u16string::npos);
  return out;
}

double StringCount(const std::u16string& sub, const std::u16string& str) {
  if (sub.empty()) return 0;
  double count = 0;
  // Uses the same non-overlapping step, so "aa" in "aaaa" counts 2, not 3.
  for (size_t at = str.find(sub); at != std::u16string::npos; at = str.find(sub, at + sub.size())) ++count;
  return count;
}

namespace {
// A script can ask for any repeat count; beyond this many code units the result
// would only exhaust memory.
constexpr int64_t kMaxRepeatedLength = int64_t{1} << 28;

std::u16string StringRepeat(const std::u16string& str, double count) {
  int64_t n = Whole(count);
  if (n <= 0 || str.empty()) return {};
  // Comparing n with the limit divided by the length avoids overflowing size × n. A 4-unit text
  // may be repeated at most 2^26 times.
  if (n > kMaxRepeatedLength / static_cast<int64_t>(str.size())) {
    ReportError("String too long in function string_repeat().");
    return {};
  }
  std::u16string out;
  out.reserve(str.size() * n);
  for (int64_t i = 0; i < n; ++i) out += str;
  return out;
}

constexpr auto Reg = FunctionRegisterAscii;
}  // namespace

void RegisterStringFunctions() {
  Reg("chr", QL_HANDLER {
    uint32_t code = static_cast<uint32_t>(static_cast<int64_t>(Whole(a[0].val)));
    r.SetString(std::u16string(1, static_cast<char16_t>(code & 0xFFFF)));
  }, 1);
  // Gives the first UTF-16 code unit, so a surrogate pair yields its high half. Empty text gives
  // 0.
  Reg("ord", QL_HANDLER { r.SetReal(a[0].Text().empty() ? 0 : a[0].Text()[0]); }, 1);
  Reg("string_length", QL_HANDLER { r.SetReal(static_cast<double>(a[0].Text().size())); }, 1);
  Reg("string_pos", QL_HANDLER { r.SetReal(StringPos(a[0].Text(), a[1].Text())); }, 2);
  Reg("string_copy", QL_HANDLER { r.SetString(StringCopy(a[0].Text(), a[1].val, a[2].val)); }, 3);
  // Reuses StringCopy with count 1. A position past the end gives empty text, and a position below
  // 1 gives the first character.
  Reg("string_char_at", QL_HANDLER { r.SetString(StringCopy(a[0].Text(), a[1].val, 1)); }, 2);
  Reg("string_delete", QL_HANDLER { r.SetString(StringDelete(a[0].Text(), a[1].val, a[2].val)); }, 3);
  Reg("string_insert", QL_HANDLER { r.SetString(StringInsert(a[0].Text(), a[1].Text(), a[2].val)); }, 3);
  Reg("string_lower", QL_HANDLER { r.SetString(StringLower(a[0].Text())); }, 1);
  Reg("string_upper", QL_HANDLER { r.SetString(StringUpper(a[0].Text())); }, 1);
  Reg("string_repeat", QL_HANDLER { r.SetString(StringRepeat(a[0].Text(), a[1].val)); }, 2);
  Reg("string_letters", QL_HANDLER { r.SetString(StringFilter(a[0].Text(), RCharClass::Letters)); }, 1);
  Reg("string_digits", QL_HANDLER { r.SetString(StringFilter(a[0].Text(), RCharClass::Digits)); }, 1);
  Reg("string_lettersdigits", QL_HANDLER {
    r.SetString(StringFilter(a[0].Text(), RCharClass::LettersDigits));
  }, 1);
  Reg("string_replace", QL_HANDLER { r.SetString(StringReplace(a[0].Text(), a[1].Text(), a[2].Text(), false)); }, 3);
  Reg("string_replace_all", QL_HANDLER {
    r.SetString(StringReplace(a[0].Text(), a[1].Text(), a[2].Text(), true));
  }, 3);
  Reg("string_count", QL_HANDLER { r.SetReal(StringCount(a[0].Text(), a[1].Text())); }, 2);
}
