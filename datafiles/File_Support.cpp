/*
 * Splits Windows-style file names by scanning backward for the last separator, formats and parses
 * the reals of text and INI files, and matches names against wildcard masks. The name functions
 * share LastDelimiter; with withDot it also stops at a dot, so an extension is found only when no
 * separator follows that dot. None of these functions keeps state.
 */
#include "datafiles/File_Support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/Data_Text.h"

namespace {
bool IsSeparator(char16_t c) { return c == u'\\' || c == u':'; }

// Position of the last separator (or of the last one of `extra`), or npos.
size_t LastDelimiter(const std::u16string& name, bool withDot) {
  for (size_t i = name.size(); i-- > 0;)
    if (IsSeparator(name[i]) || (withDot && name[i] == u'.')) return i;
  return std::u16string::npos;
}
}  // namespace

std::u16string FileNameName(const std::u16string& name) {
  size_t at = LastDelimiter(name, false);
  return at == std::u16string::npos ? name : name.substr(at + 1);
}

std::u16string FileNamePath(const std::u16string& name) {
  size_t at = LastDelimiter(name, false);
  return at == std::u16string::npos ? std::u16string() : name.substr(0, at + 1);
}

std::u16string FileNameDir(const std::u16string& name) {
  size_t at = LastDelimiter(name, false);
  if (at == std::u16string::npos) return {};
  // Keep a final "\" that directly follows another separator, as in "C:\".
  if (at > 0 && name[at] == u'\\' && !IsSeparator(name[at - 1])) return name.substr(0, at);
  return name.substr(0, at + 1);
}

std::u16string FileNameDrive(const std::u16string& name) {
  // A drive letter gives its first two characters, as "C:" from "C:\x".
  if (name.size() >= 2 && name[1] == u':') return name.substr(0, 2);
  if (name.size() >= 2 && name[0] == u'\\' && name[1] == u'\\') {
    // "\\server\share": up to the separator after the share.
    size_t server = name.find(u'\\', 2);
    // A name that has only a server part counts as a drive as a whole.
    if (server == std::u16string::npos) return name;
    size_t share = name.find(u'\\', server + 1);
    return share == std::u16string::npos ? name : name.substr(0, share);
  }
  return {};
}

std::u16string FileNameExt(const std::u16string& name) {
  size_t at = LastDelimiter(name, true);
  if (at == std::u16string::npos || name[at] != u'.') return {};
  return name.substr(at);
}

std::u16string FileNameChangeExt(const std::u16string& name, const std::u16string& ext) {
  size_t at = LastDelimiter(name, true);
  // Without an extension the new one is appended: ".d" turns "a\b.c" into "a\b.d" but "a.b\c" into
  // "a.b\c.d".
  if (at == std::u16string::npos || name[at] != u'.') return name + ext;
  return name.substr(0, at) + ext;
}

std::string TextFileRealText(double x) {
  // The sign is written on its own, so the rest formats the absolute value.
  std::string out = x < 0 ? " -" : " ";
  x = std::fabs(x);
  double whole = std::floor(x);
  // Beyond the 32-bit integer part the whole number is written as it is.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", whole);
  out += buffer;
  // The fraction is taken in extended precision, which makes 0.3 write as
  // 0.299999: the double nearest 0.3 lies just below it.
  long double f = std::floor((static_cast<long double>(x) - whole) * 1000000.0L);
  // For 2.5 the fraction gives 500000, written " 2.500000". An infinite x leaves a NaN fraction,
  // which this test skips.
  if (f != 0 && std::isfinite(f)) {
    std::snprintf(buffer, sizeof buffer, ".%06d", static_cast<int>(f));
    out += buffer;
  }
  return out;
}

std::u16string IniRealText(double x) {
  if (x == 0 || !std::isfinite(x)) return x == 0 ? U16("0") : U16(std::isnan(x) ? "NAN" : (x > 0 ? "INF" : "-INF"));
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14e", x);  // 15 significant digits
  std::string text = buffer;
  size_t e = text.find('e');
  int exponent = std::atoi(text.c_str() + e + 1);
  std::string out;
  // Exponents from -5 to 14 are written in fixed notation with 14 - exponent decimals. All others
  // use a trimmed mantissa, so 1e20 becomes "1.00000000000000" then "1E20".
  if (exponent < -5 || exponent >= 15) {
    std::string mantissa = text.substr(0, e);
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    out = mantissa + "E" + std::to_string(exponent);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, 14 - exponent), x);
    out = buffer;
    // At exponent 14 no point is printed, and this check keeps the zeros of the integer.
    if (out.find('.') != std::string::npos) {
      while (out.back() == '0') out.pop_back();
      if (out.back() == '.') out.pop_back();
    }
  }
  return U16(out);
}

double IniTextToReal(const std::u16string& text) {
  double value = 0, scale = 1;
  int exponent = 0, sign = 1, exponentSign = 1;
  bool separator = false, exponentSeen = false;
  // Reading stops at the first character that does not fit. A "-" anywhere flips the sign of the
  // part it falls in, so "--2" reads as 2.
  for (char16_t c : text) {
    if (c == u'.' || c == u',') {
      if (separator || exponentSeen) break;
      separator = true;
    } else if (c == u'E' || c == u'e') {
      if (exponentSeen) break;
      exponentSeen = true;
    } else if (c == u'-') {
      if (exponentSeen) exponentSign = -exponentSign;
      else sign = -sign;
    } else if (c >= u'0' && c <= u'9') {
      int digit = c - u'0';
      // The cap keeps the integer from overflowing on long digit runs.
      if (exponentSeen) exponent = std::min(exponent * 10 + digit, 100000);
      else if (separator) { scale /= 10; value += digit * scale; }
      else value = value * 10 + digit;
    } else {
      break;
    }
  }
  // An exponent beyond the range of reals reads as 0 rather than as infinity.
  double result = sign * value * std::pow(10.0, exponentSign * exponent);
  return std::isfinite(result) ? result : 0;
}

namespace {
char16_t FoldCase(char16_t c) {
  // Upper-cases ASCII letters and the Latin-1 letters 0xE0 to 0xFE except 0xF7, each of which lies
  // 32 above its capital.
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  return c;
}
}  // namespace

bool FileMaskMatches(const std::u16string& mask, const std::u16string& name) {
  if (mask == u"*.*" || mask == u"*") return true;
  // Iterative wildcard match with one backtracking point for the last "*".
  size_t m = 0, n = 0, star = std::u16string::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || FoldCase(mask[m]) == FoldCase(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == u'*') {
      star = m++;
      resume = n;
    } else if (star != std::u16string::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}
