/*
 * Turns a game's path into a native one in two passes. First comes a textual rewrite of separators
 * and the drive prefix. Then, only when that result does not exist, comes a walk over its parts.
 * Each missing part is looked up in its parent folder by MatchEntry, which compares names with
 * ASCII case folding and, failing that, with Latin-1 capital folding on UTF-16.
 */
#include "platform/Platform_Path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include "data/Data_Text.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  // lstat, so a dangling symbolic link still counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// Also folds the accented Latin-1 capitals, common in names of old games.
bool SameIgnoringCaseWide(const std::string& a, const std::string& b) {
  if (SameIgnoringCase(a, b)) return true;
  std::u16string wa = Utf8ToUtf16(a), wb = Utf8ToUtf16(b);
  if (wa.size() != wb.size()) return false;
  auto lower = [](char16_t c) -> char16_t {
    // 0xC0-0xDE are the Latin-1 capitals, each 32 below its small form; 0xD7 is the multiplication
    // sign and has no small form.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    return c;
  };
  for (size_t i = 0; i < wa.size(); ++i)
    if (lower(wa[i]) != lower(wb[i])) return false;
  return true;
}

// The entry of `folder` that equals `part` without regard to case, or `part`.
std::string MatchEntry(const std::string& folder, const std::string& part) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
  if (!dir) return part;
  std::string found;
  while (dirent* entry = readdir(dir.get())) {
    std::string name = entry->d_name;
    // When several entries match, the smallest by byte order wins, so the choice does not depend
    // on the order readdir returns.
    if (SameIgnoringCaseWide(name, part) && (found.empty() || name < found)) found = name;
  }
  return found.empty() ? part : found;
}

}  // namespace

std::string PathFromGame(const std::string& utf8) {
  std::string path = utf8;
  for (char& c : path)
    if (c == '\\') c = '/';
  // A letter and a colon make a drive prefix: "C:\Games\x" becomes "/Games/x" and "C:x" becomes
  // "/x".
  if (path.size() >= 2 && path[1] == ':' && ((path[0] | 32) >= 'a' && (path[0] | 32) <= 'z')) {
    path = path.substr(2);
    if (path.empty() || path[0] != '/') path = "/" + path;
  }
  if (path.empty() || Exists(path)) return path;

  // Walk the parts, matching each that is missing as written.
  std::string out = path[0] == '/' ? "/" : "";
  size_t pos = out.size();
  bool matching = true;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(pos, end - pos);
    // Empty parts from doubled slashes are skipped in the walk, so "a//b" comes out as "a/b".
    if (!part.empty()) {
      std::string candidate = out + part;
      // Once a part matches nothing, later parts cannot lie in an existing folder, so they stay as
      // written; "." and ".." are never matched.
      if (matching && part != "." && part != ".." && !Exists(candidate)) {
        std::string folder = out.empty() ? "." : out;
        candidate = out + MatchEntry(folder, part);
        if (!Exists(candidate)) matching = false;
      }
      out = candidate;
      if (end < path.size()) out += '/';
    }
    pos = end + 1;
  }
  return out;
}

std::string PathFromGame(const std::u16string& name) { return PathFromGame(Utf16ToUtf8(name)); }

bool PathHasFolder(const std::u16string& name) {
  return name.find(u'\\') != std::u16string::npos || name.find(u'/') != std::u16string::npos;
}
