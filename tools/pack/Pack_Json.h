#pragma once
// JSON and file helpers of the game builder: typed reading with messages that name
// the file and the place inside it, the text conversions between the stored one byte
// per character and UTF-8, and exact encodings of reals.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using TJson = nlohmann::ordered_json;

// A failure of the builder: the message already names the file (and place) it concerns.
class EPackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void PackFail(const std::string& file, const std::string& message);

// Reads a whole file; fails with a message naming it when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file);
// Replaces the file whole (a temporary file beside it, renamed over it); `mode`
// as given, else the old file's, else 0644.
void WriteFileBytes(const std::filesystem::path& file, const uint8_t* data, size_t size,
                    std::optional<unsigned> mode = {});
inline void WriteFileBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes,
                           std::optional<unsigned> mode = {}) {
  WriteFileBytes(file, bytes.data(), bytes.size(), mode);
}

// Parses a JSON file; a syntax error names the file with line and column.
TJson ReadJsonFile(const std::filesystem::path& file);
void WriteJsonFile(const std::filesystem::path& file, const TJson& value);
// 1-based line and column of a byte offset (0-based) in text.
std::pair<size_t, size_t> LineColumn(std::string_view text, size_t offset);

// Stored text (one byte per character) and UTF-8, both ways. The reverse fails naming
// `where` when a character lies outside 0-255 or the UTF-8 is malformed; for a whole
// file (`lines`) the message adds the line and column.
std::string StoredToUtf8(std::u16string_view text);
std::u16string Utf8ToStored(std::string_view utf8, const std::string& where, bool lines = false);

// Code files keep their bytes exactly (line breaks included); a leading UTF-8 byte
// order mark, which editors like to add, is dropped.
std::u16string ReadCodeFile(const std::filesystem::path& file);
void WriteCodeFile(const std::filesystem::path& file, std::u16string_view code);

// Reals are JSON numbers when finite, otherwise the text "0x" + their 16 hex digits
// (so infinities and every NaN survive); "inf", "-inf" and "nan" are accepted too.
TJson RealToJson(double value);

// Read access to one JSON object: typed getters that remember which keys were used,
// so that Finish() can refuse keys nobody knows (typing errors in project files).
class CJsonObject {
 public:
  CJsonObject(const TJson& value, std::string file, std::string path);

  const std::string& File() const { return j_file; }
  std::string Where(const std::string& key = "") const;
  [[noreturn]] void Fail(const std::string& message, const std::string& key = "") const;
  // The same at a place already made with Where() (an element of an array, say).
  [[noreturn]] void FailAt(const std::string& place, const std::string& message) const;

  bool Has(const std::string& key) const;
  // The raw value of a key (marked as used), or nullptr when absent.
  const TJson* Get(const std::string& key);
  int Int(const std::string& key, int def);
  bool Bool(const std::string& key, bool def);
  double Real(const std::string& key, double def);
  std::u16string Text(const std::string& key, const std::u16string& def);
  // A UTF-8 string as is (file names inside the project).
  std::optional<std::string> String(const std::string& key);
  CJsonObject Object(const std::string& key);
  // Every element of an array key (absent: empty), with its place for messages.
  std::vector<std::pair<const TJson*, std::string>> Array(const std::string& key);
  void Finish() const;

  // Conversions of single values, failing with `where`.
  int AsInt(const TJson& v, const std::string& where) const;
  bool AsBool(const TJson& v, const std::string& where) const;
  double AsReal(const TJson& v, const std::string& where) const;
  std::u16string AsText(const TJson& v, const std::string& where) const;
  CJsonObject AsObject(const TJson& v, const std::string& where) const;

 private:
  const TJson& j_value;
  std::string j_file;
  std::string j_path;
  std::set<std::string> j_used;
};

// Writing helpers: a key is written only when its value differs from the default.
template <class T>
void PutIf(TJson& j, const char* key, const T& value, const T& def) {
  if (!(value == def)) j[key] = value;
}
void PutText(TJson& j, const char* key, std::u16string_view text);
void PutTextIf(TJson& j, const char* key, std::u16string_view text, std::u16string_view def);
void PutRealIf(TJson& j, const char* key, double value, double def);
