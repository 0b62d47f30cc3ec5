/*
 * Implements CIniFile by reading the whole file into a CIniDocument on every call, so nothing is
 * kept between calls but the path. The document is a list of lines, each classified as a section
 * header, a key or other text, and each keeping its original text. Lookups walk that list:
 * FindSection finds the first matching header, SectionEnd finds the next header, and FindKey
 * searches the lines between them. Changes edit the list, then Save writes every line back through
 * an atomic replace, so comments and unrecognised lines survive.
 */
#include "datafiles/Ini_File.h"

#include <vector>

#include "datafiles/File_Support.h"
#include "platform/Platform_File.h"

namespace {

// Save writes only `text`; `name` and `value` exist for lookups and are filled only for SECTION
// and KEY lines.
struct RIniLine {
  enum RKind { OTHER, SECTION, KEY } kind = OTHER;
  std::u16string text;  // the line as read, written back unchanged unless edited
  std::u16string name;  // section or key name, trimmed
  std::u16string value; // key value, trimmed
};

// Only space and tab are trimmed, so any other whitespace stays part of a name or value.
bool Blank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string Trim(const std::u16string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && Blank(s[begin])) ++begin;
  while (end > begin && Blank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

// Upper-cases ASCII letters and the Latin-1 letters 0xE0–0xFE (except 0xF7, the division sign) by
// subtracting 32, e.g. 0xE9 becomes 0xC9; 0xFF and all other characters compare exactly.
char16_t Fold(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  return c;
}

bool SameName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// A trimmed line that starts with '[' is a section even without ']', e.g. "[ Main" gives the name
// "Main". Any other line that holds '=' and does not start with ';' is a key split at the first
// '=': "a = b=c" gives name "a" and value "b=c".
RIniLine Classify(std::u16string text) {
  RIniLine line;
  std::u16string trimmed = Trim(text);
  if (!trimmed.empty() && trimmed[0] == u'[') {
    size_t close = trimmed.find(u']');
    line.kind = RIniLine::SECTION;
    line.name = Trim(trimmed.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1));
  } else if (size_t eq = trimmed.find(u'='); eq != std::u16string::npos && trimmed[0] != u';') {
    line.kind = RIniLine::KEY;
    line.name = Trim(trimmed.substr(0, eq));
    line.value = Trim(trimmed.substr(eq + 1));
  }
  line.text = std::move(text);
  return line;
}

class CIniDocument {
 public:
  // An unreadable or missing file gives an empty document, so reads find nothing and a write
  // creates the file. A trailing newline adds no empty last line, because the loop stops once
  // start reaches the end.
  explicit CIniDocument(const std::string& path) {
    auto bytes = FileReadAll(path);
    if (!bytes) return;
    std::u16string text = TextFromFileBytes(*bytes);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(u'\n', start);
      if (end == std::u16string::npos) end = text.size();
      std::u16string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == u'\r') line.pop_back();
      d_lines.push_back(Classify(std::move(line)));
      start = end + 1;
    }
  }

  // Index of the header of the first section with that name, or -1.
  int FindSection(const std::u16string& section) const {
    for (size_t i = 0; i < d_lines.size(); ++i)
      if (d_lines[i].kind == RIniLine::SECTION && SameName(d_lines[i].name, section)) return static_cast<int>(i);
    return -1;
  }
  // One past the last line of the section that starts at `header`.
  int SectionEnd(int header) const {
    // A section runs until the next header; lines before the first header belong to no section and
    // are never searched.
    size_t i = header + 1;
    while (i < d_lines.size() && d_lines[i].kind != RIniLine::SECTION) ++i;
    return static_cast<int>(i);
  }
  int FindKey(const std::u16string& section, const std::u16string& key) const {
    int header = FindSection(section);
    if (header < 0) return -1;
    // Only the first section with this name is searched; a later section of the same name is never
    // reached.
    for (int i = header + 1, end = SectionEnd(header); i < end; ++i)
      if (d_lines[i].kind == RIniLine::KEY && SameName(d_lines[i].name, key)) return i;
    return -1;
  }
  // Blank lines and comments don't count, so a header with no keys under it reads as a missing
  // section.
  bool SectionHasKey(const std::u16string& section) const {
    int header = FindSection(section);
    if (header < 0) return false;
    for (int i = header + 1, end = SectionEnd(header); i < end; ++i)
      if (d_lines[i].kind == RIniLine::KEY) return true;
    return false;
  }

  std::vector<RIniLine> d_lines;

  bool Save(const std::string& path) const {
    std::u16string text;
    // Every line gets "\r\n", the last one included, so a file read with bare '\n' endings is
    // written back with CRLF.
    for (const auto& line : d_lines) text += line.text + u"\r\n";
    return FileWriteAtomic(path, TextToFileBytes(text));
  }
};

// A value enclosed in a pair of matching quotes is read without them.
std::u16string Unquote(const std::u16string& value) {
  // "'a'" becomes "a", but "'a\"" stays as it is because the quotes don't match.
  if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

std::optional<std::u16string> CIniFile::Read(const std::u16string& section, const std::u16string& key) const {
  CIniDocument doc(i_path);
  int at = doc.FindKey(section, key);
  if (at < 0) return std::nullopt;
  return Unquote(doc.d_lines[at].value);
}

bool CIniFile::KeyExists(const std::u16string& section, const std::u16string& key) const {
  return CIniDocument(i_path).FindKey(section, key) >= 0;
}

bool CIniFile::SectionExists(const std::u16string& section) const {
  return CIniDocument(i_path).SectionHasKey(section);
}

bool CIniFile::Write(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
  CIniDocument doc(i_path);
  int at = doc.FindKey(section, key);
  // The edited line is rebuilt as name=value. Its spacing is lost, and the name keeps the spelling
  // stored in the file, not the caller's case.
  if (at >= 0) {
    RIniLine& line = doc.d_lines[at];
    line.text = line.name + u"=" + value;
    line.value = value;
    return doc.Save(i_path);
  }
  // Built through Classify so that its name and value are trimmed like those of lines read from
  // the file.
  RIniLine added = Classify(key + u"=" + value);
  int header = doc.FindSection(section);
  // A missing section is appended at the end of the file together with its first key.
  if (header < 0) {
    doc.d_lines.push_back(Classify(u"[" + section + u"]"));
    doc.d_lines.push_back(added);
    return doc.Save(i_path);
  }
  // After the last key of the section, so that trailing blank lines and
  // comments stay between the sections.
  int insertAt = header + 1;
  for (int i = header + 1, end = doc.SectionEnd(header); i < end; ++i)
    if (doc.d_lines[i].kind == RIniLine::KEY) insertAt = i + 1;
  doc.d_lines.insert(doc.d_lines.begin() + insertAt, added);
  return doc.Save(i_path);
}

bool CIniFile::DeleteKey(const std::u16string& section, const std::u16string& key) {
  CIniDocument doc(i_path);
  int at = doc.FindKey(section, key);
  // A missing key counts as success and the file is not written.
  if (at < 0) return true;
  doc.d_lines.erase(doc.d_lines.begin() + at);
  return doc.Save(i_path);
}

bool CIniFile::DeleteSection(const std::u16string& section) {
  CIniDocument doc(i_path);
  int header = doc.FindSection(section);
  if (header < 0) return true;
  // Removes the header through the line before the next header, including that section's trailing
  // comments and blank lines.
  doc.d_lines.erase(doc.d_lines.begin() + header, doc.d_lines.begin() + doc.SectionEnd(header));
  return doc.Save(i_path);
}
