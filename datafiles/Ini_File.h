#pragma once
// INI files with the semantics of the old system's profile functions:
// sections and keys compare without regard to case, the first of duplicates
// wins, and every change goes to the file at once (atomically replaced).
#include <optional>
#include <string>

class CIniFile {
 public:
  explicit CIniFile(std::string path) : i_path(std::move(path)) {}
  const std::string& Path() const { return i_path; }

  std::optional<std::u16string> Read(const std::u16string& section, const std::u16string& key) const;
  bool KeyExists(const std::u16string& section, const std::u16string& key) const;
  // Only a section that holds at least one key exists.
  bool SectionExists(const std::u16string& section) const;
  bool Write(const std::u16string& section, const std::u16string& key, const std::u16string& value);
  bool DeleteKey(const std::u16string& section, const std::u16string& key);
  bool DeleteSection(const std::u16string& section);

 private:
  std::string i_path;
};
