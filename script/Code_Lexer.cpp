/*
 * Turns source text into tokens (keywords, identifiers, numbers, strings and operators), each with
 * its 1-based position, skipping whitespace and both comment styles. CLexer yields one token per
 * call to Next; LexCode drives it until the end token, and LexNumberValue later turns a number
 * token's text into its value.
 */
#include "script/Code_Lexer.h"

#include <unordered_map>

#include "script/Code_Main.h"

namespace {

// Keyword lookup is exact and case-sensitive; the word operators share the codes of their symbol
// forms, so "and" gives the same token as "&&".
const std::unordered_map<std::u16string, int32_t>& Keywords() {
  static const std::unordered_map<std::u16string, int32_t> words = {
      {u"begin", SYM_BEGIN}, {u"end", SYM_END_BLOCK}, {u"if", SYM_IF}, {u"then", SYM_THEN},
      {u"else", SYM_ELSE}, {u"while", SYM_WHILE}, {u"do", SYM_DO}, {u"for", SYM_FOR},
      {u"until", SYM_UNTIL}, {u"repeat", SYM_REPEAT}, {u"exit", SYM_EXIT}, {u"break", SYM_BREAK},
      {u"continue", SYM_CONTINUE}, {u"with", SYM_WITH}, {u"return", SYM_RETURN},
      {u"switch", SYM_SWITCH}, {u"case", SYM_CASE}, {u"default", SYM_DEFAULT}, {u"var", SYM_VARDECL},
      {u"globalvar", SYM_GLOBALVAR}, {u"and", OP_AND}, {u"or", OP_OR}, {u"not", OP_NOT},
      {u"div", OP_INTDIV}, {u"mod", OP_MOD}, {u"xor", OP_XOR}};
  return words;
}

// Returns 0 when the pair is no operator, so Next falls back to the single character; both "<>"
// and "!=" give OP_NE.
int32_t TwoCharOperator(char16_t a, char16_t b) {
  switch (a) {
    case ':': return b == '=' ? OP_ASSIGN : 0;
    case '+': return b == '=' ? OP_ADD_ASSIGN : 0;
    case '-': return b == '=' ? OP_SUB_ASSIGN : 0;
    case '*': return b == '=' ? OP_MUL_ASSIGN : 0;
    case '/': return b == '=' ? OP_DIV_ASSIGN : 0;
    case '&': return b == '&' ? OP_AND : b == '=' ? OP_AND_ASSIGN : 0;
    case '|': return b == '|' ? OP_OR : b == '=' ? OP_OR_ASSIGN : 0;
    case '^': return b == '^' ? OP_XOR : b == '=' ? OP_XOR_ASSIGN : 0;
    case '<': return b == '=' ? OP_LE : b == '>' ? OP_NE : b == '<' ? OP_SHL : 0;
    case '>': return b == '=' ? OP_GE : b == '>' ? OP_SHR : 0;
    case '=': return b == '=' ? OP_EQ : 0;
    case '!': return b == '=' ? OP_NE : 0;
    default: return 0;
  }
}

int32_t OneCharOperator(char16_t c) {
  switch (c) {
    case '!': return OP_NOT;
    case '&': return OP_BITAND;
    case '(': return SYM_LPAREN;
    case ')': return SYM_RPAREN;
    case '*': return OP_MUL;
    case '+': return OP_PLUS;
    case ',': return SYM_COMMA;
    case '-': return OP_MINUS;
    case '.': return SYM_DOT;
    case '/': return OP_DIV;
    case ':': return SYM_COLON;
    case ';': return SYM_SEMICOLON;
    case '<': return OP_LT;
    case '=': return OP_ASSIGN;
    case '>': return OP_GT;
    case '[': return SYM_LBRACKET;
    case ']': return SYM_RBRACKET;
    case '^': return OP_BITXOR;
    case '{': return SYM_BEGIN;
    case '|': return OP_BITOR;
    case '}': return SYM_END_BLOCK;
    case '~': return OP_BITNOT;
    default: return 0;
  }
}

inline bool IsLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
inline bool IsHex(char16_t c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The text with three spaces appended, indexed from 1 as positions are.
class CLexer {
 public:
  // The three padding spaces let Next look one character past any real character and still stay
  // inside the text.
  explicit CLexer(const std::u16string& text) : l_text(text + u"   "), l_len(static_cast<int32_t>(l_text.size())) {}

  // Anything outside 1..l_len reads as character 0, so lookahead never indexes out of range.
  char16_t At(int32_t p) const { return p >= 1 && p <= l_len ? l_text[p - 1] : u'\0'; }

  // Reads the token at l_pos and advances past it.
  RToken1 Next() {
    // Whitespace is any character code up to 32; after each comment the loop starts over, so
    // blanks and comments may alternate freely.
    for (;;) {
      while (l_pos <= l_len && At(l_pos) <= 32) ++l_pos;
      if (l_pos > l_len) return Make(SYM_END, l_pos);
      if (At(l_pos) == '/' && At(l_pos + 1) == '/') {
        while (l_pos <= l_len && At(l_pos) != 13 && At(l_pos) != 10) ++l_pos;
        // Steps past the line break itself; at the end of the text this leaves l_pos beyond l_len,
        // which yields the end token.
        ++l_pos;
        continue;
      }
      if (At(l_pos) == '/' && At(l_pos + 1) == '*') {
        while (!(At(l_pos) == '*' && At(l_pos + 1) == '/') && l_pos < l_len) ++l_pos;
        l_pos += 2;
        continue;
      }
      break;
    }
    int32_t start = l_pos;
    char16_t c = At(l_pos);
    if (IsLetter(c)) return Word(start);
    // A number starts with a digit, '$' for hex, or a dot followed by a digit, so ".5" is a number
    // while a lone "." is the dot symbol.
    if (IsDigit(c) || c == '$' || (c == '.' && IsDigit(At(l_pos + 1)))) return Number(start);
    if (c == '\'' || c == '"') return String(start);
    // Two-character operators are tried first, so "<=" is not read as "<" followed by "=".
    if (l_pos < l_len) {
      if (int32_t op = TwoCharOperator(c, At(l_pos + 1))) {
        RToken1 t = Make(op, start);
        t.str = l_text.substr(start - 1, 2);
        l_pos += 2;
        return t;
      }
    }
    if (int32_t op = OneCharOperator(c)) {
      RToken1 t = Make(op, start);
      t.str = std::u16string(1, c);
      ++l_pos;
      return t;
    }
    return Make(SYM_BAD, start);
  }

 private:
  static RToken1 Make(int32_t symbol, int32_t position) {
    RToken1 t;
    t.symbol = symbol;
    t.position = position;
    return t;
  }

  RToken1 Word(int32_t start) {
    while (l_pos <= l_len && (IsLetter(At(l_pos)) || IsDigit(At(l_pos)))) ++l_pos;
    RToken1 t = Make(SYM_IDENT, start);
    t.str = l_text.substr(start - 1, l_pos - start);
    auto it = Keywords().find(t.str);
    if (it != Keywords().end()) t.symbol = it->second;
    return t;
  }

  RToken1 Number(int32_t start) {
    // After '$' only hex digits are taken; otherwise digits and dots are taken alike and
    // LexNumberValue gives them their meaning.
    bool hex = At(l_pos) == '$';
    if (hex) ++l_pos;
    while (l_pos <= l_len) {
      char16_t c = At(l_pos);
      if (IsDigit(c) || (hex && IsHex(c)) || (!hex && c == '.')) ++l_pos;
      else break;
    }
    RToken1 t = Make(SYM_NUMBER, start);
    t.str = l_text.substr(start - 1, l_pos - start);
    return t;
  }

  RToken1 String(int32_t start) {
    // Either quote may open a string and only the same quote closes it; with no escapes, a string
    // cannot contain its own quote character.
    char16_t quote = At(l_pos);
    ++l_pos;
    int32_t from = l_pos;
    while (l_pos <= l_len && At(l_pos) != quote) ++l_pos;
    RToken1 t = Make(SYM_STRING, start);
    t.str = l_text.substr(from - 1, l_pos - from);
    ++l_pos;  // the closing quote, or past the end
    return t;
  }

  std::u16string l_text;
  int32_t l_len;
  int32_t l_pos = 1;
};

}  // namespace

bool LexCode(const std::u16string& text, std::vector<RToken1>& tokens, int32_t& errorpos) {
  tokens.clear();
  CLexer lexer(text);
  for (;;) {
    RToken1 t = lexer.Next();
    // On an unexpected character the tokens gathered so far are dropped and only the position is
    // reported.
    if (t.symbol == SYM_BAD) {
      errorpos = t.position;
      tokens.clear();
      return false;
    }
    // The end token is kept as the last element; the parser's Next stops on it.
    bool end = t.symbol == SYM_END;
    tokens.push_back(std::move(t));
    if (end) return true;
  }
}

double LexNumberValue(const std::u16string& text) {
  // Digits accumulate in base 16 after '$', else in base 10 until a dot, then as tenths,
  // hundredths and so on: "2.75" gives 2, then 2.7, then 2.75, and "$1F" gives 1*16 + 15 = 31.
  double value = 0, step = 1;
  bool hex = false, fraction = false;
  for (char16_t c : text) {
    if (c == '$') {
      hex = true;
    } else if (c == '.') {
      fraction = true;
    } else if (hex) {
      int digit = (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : c - '0';
      value = value * 16 + digit;
    } else if (fraction) {
      step /= 10;
      value += step * (c - '0');
    } else {
      value = value * 10 + (c - '0');
    }
  }
  return value;
}
