/*
 * Helpers shared by building a game from a project folder and unpacking one into it. On the build
 * side, FileIn keeps every file named in JSON inside the project root, both lexically and after
 * symbolic links, and Reference turns a resource name or index into a slot of b_order, failing
 * through the CJsonObject so the message names file and key. On the unpack side, NewFile hands out
 * names that never repeat case-insensitively, and Reference writes a name only where the build
 * side would resolve it to the same index.
 */
#include "tools/pack/Pack_Project.h"

#include <algorithm>
#include <cctype>

#include "data/BM32_Image.h"
#include "data/BM32_PNG.h"

namespace fs = std::filesystem;

// `kind` is not checked: it must be an EKind below kKindCount, whose order the array follows.
const char* KindFolder(int kind) {
  static const char* kFolders[kKindCount] = {"sounds", "sprites", "backgrounds", "paths", "scripts",
                                             "fonts", "timelines", "objects", "rooms", "triggers"};
  return kFolders[kind];
}

bool IsSafeFileName(std::string_view name) {
  // The leading-dot rule also refuses "." and ".."; names longer than 120 bytes are refused.
  if (name.empty() || name[0] == '.' || name.size() > 120) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
  });
}

// Each UTF-16 unit outside [A-Za-z0-9_.-] becomes one '_', at most 60 are kept, then leading dots
// go. Example: u"My Ball!" gives "My_Ball_"; a name with no allowed character at all gives
// `fallback`.
std::string SafeStem(std::u16string_view name, const std::string& fallback) {
  std::string stem;
  for (char16_t c : name) {
    if (stem.size() >= 60) break;
    bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
              c == u'.' || c == u'-';
    stem += ok ? static_cast<char>(c) : '_';
  }
  while (!stem.empty() && stem[0] == '.') stem.erase(0, 1);
  if (stem.empty() || std::all_of(stem.begin(), stem.end(), [](char c) { return c == '_'; })) return fallback;
  return stem;
}

// Example: for "rooms/a.json", "rooms/a/init.qls" gives "a/init.qls" and "scripts/s.qls" gives
// "../scripts/s.qls", written with '/'.
std::string RelativeTo(const std::string& json_rel, const std::string& file_rel) {
  return fs::path(file_rel).lexically_relative(fs::path(json_rel).parent_path()).generic_string();
}

fs::path CBuild::FileIn(const fs::path& json_rel, const std::string& name, const CJsonObject& where,
                        const std::string& place) const {
  fs::path given(name);
  if (name.empty() || given.is_absolute() || given.has_root_name() || given.has_root_directory())
    where.FailAt(place, "\"" + name + "\" must be a file name relative to the project file");
  // Normalizing folds ".." away where it can: from "sprites/a.json", "../x.png" gives "x.png", but
  // from "game.json" it stays "../x.png" and is refused.
  fs::path rel = (json_rel.parent_path() / given).lexically_normal();
  if (rel.empty() || *rel.begin() == "..") where.FailAt(place, "\"" + name + "\" lies outside the project folder");
  // A symbolic link must not lead out of the project either.
  std::error_code ec;
  // The lexical check cannot see links, so both paths are resolved and every component of the root
  // must lead the file's path.
  fs::path root = fs::weakly_canonical(b_root, ec);
  fs::path full = fs::weakly_canonical(b_root / rel, ec);
  auto mismatch = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
  if (mismatch.first != root.end()) where.FailAt(place, "\"" + name + "\" lies outside the project folder");
  return rel;
}

std::u16string CBuild::Code(const fs::path& rel, int kind) {
  std::u16string text = ReadCodeFile(b_root / rel);
  // b_code is null unless a caller sets it; then each file read is recorded with its full path and
  // kind.
  if (b_code) b_code->push_back({b_root / rel, text, kind});
  return text;
}

int CBuild::Reference(int kind, const TJson& value, const CJsonObject& where, const std::string& key,
                      bool must_exist) const {
  const auto& order = b_order[kind];
  if (!value.is_string()) {
    int index = where.AsInt(value, where.Where(key));
    // Where the runner would drop what refers to a missing resource (an instance
    // of no object, a room order entry of no room), the index must name one.
    if (must_exist && (index < 0 || index >= static_cast<int>(order.size()) || !order[index]))
      where.Fail("no resource with index " + std::to_string(index) + " among the " + KindFolder(kind), key);
    // Without must_exist any integer passes unchanged, -1 included.
    return index;
  }
  std::u16string name = where.AsText(value, where.Where(key));
  int found = -1;
  std::string quoted = std::string(1, '"').append(value.get<std::string>()).append(1, '"');
  // All slots are scanned, so a name shared by two resources is refused rather than resolved to
  // the first; empty slots never match.
  for (size_t i = 0; i < order.size(); ++i) {
    if (!order[i] || order[i]->name != name) continue;
    if (found >= 0) where.Fail(quoted + " names more than one of the " + KindFolder(kind) + "; use its index", key);
    found = static_cast<int>(i);
  }
  if (found < 0) where.Fail("no resource named " + quoted + " among the " + KindFolder(kind), key);
  return found;
}

int CBuild::Reference(int kind, CJsonObject& obj, const std::string& key, int def, bool must_exist) const {
  const TJson* v = obj.Get(key);
  return v ? Reference(kind, *v, obj, key, must_exist) : def;
}

TBitmap32 ReadImageFile(const CBuild& b, const fs::path& rel) {
  std::vector<uint8_t> bytes = ReadFileBytes(b.b_root / rel);
  TBitmap32 bm;
  if (!ImageFromBytes(bytes.data(), bytes.size(), bm) || bm.IsEmpty())
    PackFail(b.Display(rel), "not an image file that can be decoded");
  return bm;
}

static std::string Lower(std::string s) {
  // Passing unsigned char keeps tolower defined for bytes above 127; only the stored keys are
  // lowered, handed-out names keep their case.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

void CUnpack::Reserve(const std::string& rel) { u_used.insert(Lower(rel)); }
bool CUnpack::Taken(const std::string& rel) const { return u_used.count(Lower(rel)) > 0; }

std::string CUnpack::NewFile(const std::string& folder, const std::string& base, const std::string& ext) {
  std::string prefix = folder.empty() ? "" : folder + "/";
  std::string rel = prefix + base + ext;
  // Example: with "sprites/ball.json" reserved, "sprites/Ball.json" counts as taken, so the name
  // becomes "sprites/Ball_2.json", then _3 and on.
  for (int n = 2; Taken(rel); ++n) rel = prefix + base + "_" + std::to_string(n) + ext;
  Reserve(rel);
  return rel;
}

TJson CUnpack::Reference(int kind, int index) const {
  const auto& names = u_names[kind];
  // The index is written as a number when it is out of range or its slot has no stem or no name.
  if (index < 0 || index >= static_cast<int>(names.size()) || u_stems[kind][index].empty() || names[index].empty())
    return index;
  // A name held by several slots would make the build side fail with "names more than one", so the
  // index is kept.
  if (std::count(names.begin(), names.end(), names[index]) != 1) return index;
  return StoredToUtf8(names[index]);
}

void CUnpack::WriteJson(const std::string& rel, const TJson& value) const { WriteJsonFile(u_root / rel, value); }
void CUnpack::WriteCode(const std::string& rel, std::u16string_view code) const { WriteCodeFile(u_root / rel, code); }
void CUnpack::WriteBytes(const std::string& rel, const std::vector<uint8_t>& bytes) const {
  WriteFileBytes(u_root / rel, bytes);
}
void CUnpack::WritePng(const std::string& rel, const TBitmap32& bm) const { WriteFileBytes(u_root / rel, EncodePng(bm)); }
