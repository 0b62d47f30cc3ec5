/*
 * Reads and writes the JSON and text files of a project folder and checks what they hold.
 * ReadJsonFile parses through CCheckedSax, which refuses repeated keys, and reports any failure as
 * file:line:column. WriteJsonFile prints through DumpJson and writes through WriteFileBytes.
 * CJsonObject wraps one object with its file and dotted path: its typed getters record every key
 * read, and Finish, called after the reads, fails on any key never read. Text moves between UTF-8
 * files and stored 16-bit strings limited to 0-255, and non-finite reals travel as strings that
 * AsReal reads back.
 */
#include "tools/pack/Pack_Json.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "data/Data_Text.h"
#include "platform/Platform_File.h"

namespace fs = std::filesystem;

namespace {

// Project files are small; anything larger is a mistake (or hostile) and is refused
// before it is read into memory.
constexpr std::uintmax_t kMaxProjectFileBytes = std::uintmax_t{1} << 31;

std::string JsonTypeName(const TJson& v) { return v.type_name(); }

// Accepts only "inf", "-inf", "nan", or "0x" followed by exactly 16 hex digits (18 characters in
// all) giving the raw 64-bit pattern, which covers what RealToJson writes.
bool ParseReal(const std::string& s, double& out) {
  if (s == "inf") { out = std::numeric_limits<double>::infinity(); return true; }
  if (s == "-inf") { out = -std::numeric_limits<double>::infinity(); return true; }
  if (s == "nan") { out = std::numeric_limits<double>::quiet_NaN(); return true; }
  if (s.size() != 18 || s[0] != '0' || s[1] != 'x') return false;
  uint64_t bits = 0;
  for (size_t i = 2; i < s.size(); ++i) {
    char c = s[i];
    // Both letter cases are accepted, and any other character rejects the string.
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    bits = bits << 4 | static_cast<uint64_t>(d);
  }
  // Rebuilding from the bits keeps sign and NaN payload exactly.
  out = std::bit_cast<double>(bits);
  return true;
}

}  // namespace

// Every pack error comes through here as one exception whose message starts with the file.
void PackFail(const std::string& file, const std::string& message) {
  throw EPackError(file + ": " + message);
}

std::vector<uint8_t> ReadFileBytes(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) PackFail(file.string(), "file not found");
  std::uintmax_t size = fs::file_size(file, ec);
  // The size is checked before the buffer is allocated, so files over 2 GiB are refused without
  // reading them.
  if (ec || size > kMaxProjectFileBytes) PackFail(file.string(), "cannot read the file");
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // A short read fails here instead of leaving zero bytes at the end.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    PackFail(file.string(), "cannot read the file");
  return bytes;
}

// Written beside the final name and renamed over it: an interrupted or failed write
// leaves the old file (or none), never a truncated game.
void WriteFileBytes(const fs::path& file, const uint8_t* data, size_t size, std::optional<unsigned> mode) {
  std::error_code ec;
  // Parent folders are created first, so a new project tree can be written file by file.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!FileWriteAtomic(file.string(), bytes, mode)) PackFail(file.string(), "cannot write the file");
}

std::pair<size_t, size_t> LineColumn(std::string_view text, size_t offset) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') { ++line; col = 1; }
    else ++col;
  }
  return {line, col};
}

namespace {

// Builds the document as the library's own reader does, but refuses a key given
// twice in one object (the library would keep the last one silently) and keeps
// the place of any error, number overflows included.
class CCheckedSax {
 public:
  using TDom = nlohmann::detail::json_sax_dom_parser<TJson>;
  // The true asks the wrapped builder to throw on its own errors; ReadJsonFile catches those.
  explicit CCheckedSax(TJson& root) : c_dom(root, true) {}

  bool null() { return c_dom.null(); }
  bool boolean(bool v) { return c_dom.boolean(v); }
  bool number_integer(TJson::number_integer_t v) { return c_dom.number_integer(v); }
  bool number_unsigned(TJson::number_unsigned_t v) { return c_dom.number_unsigned(v); }
  bool number_float(TJson::number_float_t v, const std::string& s) { return c_dom.number_float(v, s); }
  bool string(std::string& v) { return c_dom.string(v); }
  bool binary(TJson::binary_t& v) { return c_dom.binary(v); }
  // Each object gets its own key set, removed again in end_object, so the same key may appear in
  // sibling or nested objects.
  bool start_object(std::size_t n) {
    c_keys.emplace_back();
    return c_dom.start_object(n);
  }
  bool key(std::string& k) {
    // Counts every key in document order, the repeated one included, so KeyOffset can find it by
    // this count.
    ++c_key_count;
    if (!c_keys.back().insert(k).second) {
      c_duplicate = k;
      // Returning false stops the parse, and sax_parse then returns false.
      return false;
    }
    return c_dom.key(k);
  }
  bool end_object() {
    c_keys.pop_back();
    return c_dom.end_object();
  }
  bool start_array(std::size_t n) { return c_dom.start_array(n); }
  bool end_array() { return c_dom.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string&, const Exception& ex) {
    // The library's byte position, kept for ReadJsonFile to turn into line and column.
    c_error_position = position;
    c_error = ex.what();
    return false;
  }

  // Public so ReadJsonFile can read the outcome after parsing.
  std::vector<std::set<std::string>> c_keys;
  size_t c_key_count = 0;
  std::optional<std::string> c_duplicate;
  size_t c_error_position = 0;
  std::string c_error;

 private:
  TDom c_dom;
};

// Byte offset of the n-th key (1-based) of a JSON text that reads well up to it:
// keys are the strings followed by a colon.
size_t KeyOffset(std::string_view text, size_t n) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    size_t start = i;
    for (++i; i < text.size() && text[i] != '"'; ++i)
      if (text[i] == '\\') ++i;
    size_t k = i + 1;
    while (k < text.size() && (text[k] == ' ' || text[k] == '\t' || text[k] == '\r' || text[k] == '\n')) ++k;
    if (k < text.size() && text[k] == ':' && ++seen == n) return start;
  }
  return text.size();
}

// The library's message without its own prefix ("[json.exception...] ", "parse
// error at line 1, column 2: "): the place is given as file:line:column instead.
std::string Reason(std::string what) {
  if (!what.empty() && what[0] == '[') {
    size_t close = what.find("] ");
    if (close != std::string::npos) what.erase(0, close + 2);
  }
  // Only messages starting with "parse error" lose the part up to the first ": ".
  if (what.rfind("parse error", 0) == 0) {
    size_t colon = what.find(": ");
    if (colon != std::string::npos) what.erase(0, colon + 2);
  }
  return what;
}

}  // namespace

TJson ReadJsonFile(const fs::path& file) {
  std::vector<uint8_t> bytes = ReadFileBytes(file);
  std::string text(bytes.begin(), bytes.end());
  TJson doc;
  CCheckedSax sax(doc);
  bool ok;
  try {
    ok = TJson::sax_parse(text, &sax);
  } catch (const TJson::exception& e) {
    ok = false;
    sax.c_error = e.what();
  }
  if (ok) return doc;
  auto at = [&](size_t offset, const std::string& reason) {
    auto [line, col] = LineColumn(text, offset);
    return EPackError(file.string() + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + reason);
  };
  // A repeated key is checked first: the parse stopped right at it, so the key counted last is the
  // repeated one.
  if (sax.c_duplicate) throw at(KeyOffset(text, sax.c_key_count), "key \"" + *sax.c_duplicate + "\" given twice");
  // The position is 1-based and points at the last character of the offending token.
  throw at(sax.c_error_position > 0 ? sax.c_error_position - 1 : 0, Reason(sax.c_error));
}

namespace {

// Indented JSON like dump(2), except that arrays of plain values (boxes, points,
// glyph entries) stay on one line, which keeps project files short and diffs clear.
void DumpJson(const TJson& v, int indent, std::string& out) {
  auto newline = [&](int depth) {
    out += '\n';
    // Two spaces per depth.
    out.append(static_cast<size_t>(depth) * 2, ' ');
  };
  // Empty objects fall through to dump() and print as {}.
  if (v.is_object() && !v.empty()) {
    out += '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!first) out += ',';
      first = false;
      newline(indent + 1);
      // dump() on the key gives it JSON quoting and escapes.
      out += TJson(it.key()).dump();
      out += ": ";
      DumpJson(it.value(), indent + 1, out);
    }
    newline(indent);
    out += '}';
    return;
  }
  // For an array, true when no element is an object or array. It is only used below for non-empty
  // arrays.
  bool flat = std::all_of(v.begin(), v.end(), [](const TJson& e) { return e.is_primitive(); });
  if (v.is_array() && !v.empty() && !flat) {
    out += '[';
    for (size_t i = 0; i < v.size(); ++i) {
      if (i > 0) out += ',';
      newline(indent + 1);
      DumpJson(v[i], indent + 1, out);
    }
    newline(indent);
    out += ']';
    return;
  }
  if (v.is_array() && !v.empty()) {
    out += '[';
    // Flat arrays print on one line, for example [0, 0, 31, 31].
    for (size_t i = 0; i < v.size(); ++i) out += (i > 0 ? ", " : "") + v[i].dump();
    out += ']';
    return;
  }
  // Reached by primitives, empty arrays and empty objects.
  out += v.dump();
}

}  // namespace

void WriteJsonFile(const fs::path& file, const TJson& value) {
  std::string text;
  DumpJson(value, 0, text);
  // The file always ends with a newline.
  text += '\n';
  WriteFileBytes(file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string StoredToUtf8(std::u16string_view text) {
  // Only the low byte is ever stored; keep exactly that.
  std::u16string low(text);
  // Example: U+01E9 keeps only its low byte and is written as U+00E9.
  for (char16_t& c : low) c &= 0xFF;
  return Utf16ToUtf8(low);
}

std::u16string Utf8ToStored(std::string_view utf8, const std::string& where, bool lines) {
  // Only characters 0-255 can be stored: one byte, or a two-byte sequence for 128-255.
  std::u16string text;
  text.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    uint8_t b = static_cast<uint8_t>(utf8[i]);
    // Bytes below 0x80 are copied as they are.
    if (b < 0x80) {
      text += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    // A missing second byte reads as 0, which fails the continuation test, so a sequence cut off
    // at the end throws.
    uint8_t next = i + 1 < utf8.size() ? static_cast<uint8_t>(utf8[i + 1]) : 0;
    if ((b == 0xC2 || b == 0xC3) && (next & 0xC0) == 0x80) {
      // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
      text += static_cast<char16_t>((b & 0x1F) << 6 | (next & 0x3F));
      i += 2;
      continue;
    }
    std::string place = where;
    // Code files get line and column; JSON strings report only their key path.
    if (lines) {
      auto [line, col] = LineColumn(utf8, i);
      place += ":" + std::to_string(line) + ":" + std::to_string(col);
    }
    throw EPackError(place + ": only characters 0-255 (Latin-1) in valid UTF-8 can be stored");
  }
  return text;
}

std::u16string ReadCodeFile(const fs::path& file) {
  std::vector<uint8_t> bytes = ReadFileBytes(file);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A leading BOM is dropped, and positions in errors count from after it.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return Utf8ToStored(text, file.string(), true);
}

void WriteCodeFile(const fs::path& file, std::u16string_view code) {
  // Written through WriteFileBytes without a BOM.
  std::string text = StoredToUtf8(code);
  WriteFileBytes(file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TJson RealToJson(double value) {
  // Finite values become JSON numbers. inf and nan, which JSON cannot hold, become "0x" plus 16
  // lowercase hex digits of their bits.
  if (std::isfinite(value)) return value;
  static const char* digits = "0123456789abcdef";
  uint64_t bits = std::bit_cast<uint64_t>(value);
  std::string s = "0x";
  // The shift runs from 60 down to 0 in steps of 4: 16 digits, most significant first.
  for (int shift = 60; shift >= 0; shift -= 4) s += digits[(bits >> shift) & 15];
  return s;
}

void PutText(TJson& j, const char* key, std::u16string_view text) { j[key] = StoredToUtf8(text); }

void PutTextIf(TJson& j, const char* key, std::u16string_view text, std::u16string_view def) {
  if (text != def) PutText(j, key, text);
}

void PutRealIf(TJson& j, const char* key, double value, double def) {
  // Compared by bits, so -0.0 differs from 0.0 and a NaN equals a NaN with the same bits, where ==
  // would judge both the other way.
  if (std::bit_cast<uint64_t>(value) != std::bit_cast<uint64_t>(def)) j[key] = RealToJson(value);
}

CJsonObject::CJsonObject(const TJson& value, std::string file, std::string path)
    : j_value(value), j_file(std::move(file)), j_path(std::move(path)) {
  // Every CJsonObject therefore wraps an object; Fail reports the path given.
  if (!j_value.is_object()) Fail("expected a JSON object, found " + JsonTypeName(j_value));
}

// Example: path "mask" with key "bbox" gives "mask.bbox". An empty key gives the path alone, and
// an empty path gives the key alone.
std::string CJsonObject::Where(const std::string& key) const {
  if (key.empty()) return j_path;
  return j_path.empty() ? key : j_path + "." + key;
}

void CJsonObject::Fail(const std::string& message, const std::string& key) const {
  std::string where = Where(key);
  PackFail(j_file, where.empty() ? message : where + ": " + message);
}

void CJsonObject::FailAt(const std::string& place, const std::string& message) const {
  PackFail(j_file, place.empty() ? message : place + ": " + message);
}

// Has does not mark the key as used, so a key only tested here still fails Finish unless it is
// also read.
bool CJsonObject::Has(const std::string& key) const { return j_value.contains(key); }

const TJson* CJsonObject::Get(const std::string& key) {
  auto it = j_value.find(key);
  if (it == j_value.end()) return nullptr;
  // Marking the key here is what makes it known to Finish.
  j_used.insert(key);
  return &*it;
}

int CJsonObject::AsInt(const TJson& v, const std::string& where) const {
  if (v.is_number_integer()) {
    // Unsigned values are clamped to INT64_MAX before the range check, so huge values report "out
    // of range" instead of wrapping. Floats such as 1.0 are not integers and fail.
    int64_t n = v.is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX)) : v.get<int64_t>();
    if (n >= INT32_MIN && n <= INT32_MAX) return static_cast<int>(n);
    PackFail(j_file, where + ": integer out of range");
  }
  PackFail(j_file, where + ": expected an integer, found " + JsonTypeName(v));
}

bool CJsonObject::AsBool(const TJson& v, const std::string& where) const {
  if (!v.is_boolean()) PackFail(j_file, where + ": expected true or false, found " + JsonTypeName(v));
  return v.get<bool>();
}

double CJsonObject::AsReal(const TJson& v, const std::string& where) const {
  // Any JSON number, integers included, is accepted; strings only in ParseReal's forms.
  if (v.is_number()) return v.get<double>();
  double d;
  if (v.is_string() && ParseReal(v.get<std::string>(), d)) return d;
  PackFail(j_file, where + ": expected a number");
}

std::u16string CJsonObject::AsText(const TJson& v, const std::string& where) const {
  if (!v.is_string()) PackFail(j_file, where + ": expected a string, found " + JsonTypeName(v));
  // The file is added to the place because Utf8ToStored's message names only what it is given.
  return Utf8ToStored(v.get_ref<const std::string&>(), j_file + ": " + where);
}

CJsonObject CJsonObject::AsObject(const TJson& v, const std::string& where) const {
  return CJsonObject(v, j_file, where);
}

// An absent key gives the default. A present key of the wrong type, null included, fails.
int CJsonObject::Int(const std::string& key, int def) {
  const TJson* v = Get(key);
  return v ? AsInt(*v, Where(key)) : def;
}

bool CJsonObject::Bool(const std::string& key, bool def) {
  const TJson* v = Get(key);
  return v ? AsBool(*v, Where(key)) : def;
}

double CJsonObject::Real(const std::string& key, double def) {
  const TJson* v = Get(key);
  return v ? AsReal(*v, Where(key)) : def;
}

std::u16string CJsonObject::Text(const std::string& key, const std::u16string& def) {
  const TJson* v = Get(key);
  return v ? AsText(*v, Where(key)) : def;
}

std::optional<std::string> CJsonObject::String(const std::string& key) {
  const TJson* v = Get(key);
  // Unlike the other getters, String treats null like an absent key.
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) Fail("expected a string, found " + JsonTypeName(*v), key);
  return v->get<std::string>();
}

CJsonObject CJsonObject::Object(const std::string& key) {
  // Static so the empty object outlives this call. An absent key still yields an object with the
  // right path, so the caller's reads get defaults and its Finish passes.
  static const TJson kEmpty = TJson::object();
  const TJson* v = Get(key);
  return CJsonObject(v ? *v : kEmpty, j_file, Where(key));
}

std::vector<std::pair<const TJson*, std::string>> CJsonObject::Array(const std::string& key) {
  std::vector<std::pair<const TJson*, std::string>> items;
  const TJson* v = Get(key);
  if (!v) return items;
  if (!v->is_array()) Fail("expected an array, found " + JsonTypeName(*v), key);
  // Each element comes with its own path, such as images[0]. The pointers point into the parsed
  // document.
  for (size_t i = 0; i < v->size(); ++i) items.emplace_back(&(*v)[i], Where(key) + "[" + std::to_string(i) + "]");
  return items;
}

// Reports the first key in iteration order that no getter read.
void CJsonObject::Finish() const {
  for (auto it = j_value.begin(); it != j_value.end(); ++it)
    if (!j_used.count(it.key())) Fail("unknown key \"" + it.key() + "\"");
}
