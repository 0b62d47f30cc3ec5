/*
 * Reads and writes extension package records through CStream, nested as package, files, then each
 * file's functions and constants. Every record starts with the version integer 700, and loading
 * checks it before reading any other field. Each SaveToStream writes exactly the fields its
 * LoadFromStream reads, in the same order, so the two sides of a pair must change together. Nested
 * record counts go through ReadCount with a minimum record size. A package stores the bytes of its
 * files after all the file records, in one separate contents stream.
 */
#include "extensions/Extension_Class.h"

namespace {

constexpr int32_t kExtensionVersion = 700;
// Twenty-four four-byte fields: the version, two names, then kind, id, argument count, 17 argument
// types and return type (the 21 integers). It is handed to ReadCount as the least room one
// function record takes.
constexpr size_t kMinFunction = 4 * 24;  // version, two names, 21 Integers
// Three fields of four bytes: the version and two names.
constexpr size_t kMinConstant = 12;
// Seven fields of four bytes: the version, file name, kind, init and final names, and the function
// and constant counts.
constexpr size_t kMinFile = 28;

// Strips only spaces, not tabs; a string of spaces alone gives an empty result. For "  ab ", b is
// 2 and e is 3, so substr(2, 2) gives "ab".
std::u16string Trim(const std::u16string& s) {
  size_t b = s.find_first_not_of(u' ');
  if (b == std::u16string::npos) return {};
  size_t e = s.find_last_not_of(u' ');
  return s.substr(b, e - b + 1);
}

}  // namespace

void CExtensionFunction::Normalise() {
  s_name = Trim(s_name);
  s_extname = Trim(s_extname);
  if (s_extname.empty()) s_extname = s_name;
  // Every one of the 17 slots becomes 2 (real), including slots past the argument count.
  if (s_argcount > 4) s_argtype.fill(2);
  if (s_returntype != 1 && s_returntype != 2) s_returntype = 2;
}

bool CExtensionFunction::LoadFromStream(CStream& str) {
  // On a version mismatch nothing else is read, but the stream has already moved past the version
  // integer.
  if (str.ReadInteger() != kExtensionVersion) return false;
  s_name = str.ReadString();
  s_extname = str.ReadString();
  s_kind = str.ReadInteger();
  s_id = str.ReadInteger();
  s_argcount = str.ReadInteger();
  // All 17 types are read whatever s_argcount says, which keeps the record a fixed length.
  for (int& t : s_argtype) t = str.ReadInteger();
  s_returntype = str.ReadInteger();
  return true;
}

void CExtensionFunction::SaveToStream(CStream& str) const {
  str.WriteInteger(kExtensionVersion);
  str.WriteString(s_name);
  str.WriteString(s_extname);
  str.WriteInteger(s_kind);
  str.WriteInteger(s_id);
  str.WriteInteger(s_argcount);
  for (int t : s_argtype) str.WriteInteger(t);
  str.WriteInteger(s_returntype);
}

bool CExtensionConstant::LoadFromStream(CStream& str) {
  if (str.ReadInteger() != kExtensionVersion) return false;
  s_name = str.ReadString();
  s_value = str.ReadString();
  return true;
}

void CExtensionConstant::SaveToStream(CStream& str) const {
  str.WriteInteger(kExtensionVersion);
  str.WriteString(s_name);
  str.WriteString(s_value);
}

bool CExtensionFile::LoadFromStream(CStream& str) {
  if (str.ReadInteger() != kExtensionVersion) return false;
  s_filename = str.ReadString();
  s_kind = str.ReadInteger();
  s_init = str.ReadString();
  s_final = str.ReadString();
  // The vector is resized to the stored count and each new element is then loaded. A failure
  // returns false and leaves the earlier elements already filled.
  s_functions.resize(str.ReadCount(kMinFunction));
  for (CExtensionFunction& f : s_functions)
    if (!f.LoadFromStream(str)) return false;
  s_constants.resize(str.ReadCount(kMinConstant));
  for (CExtensionConstant& c : s_constants)
    if (!c.LoadFromStream(str)) return false;
  return true;
}

void CExtensionFile::SaveToStream(CStream& str) const {
  str.WriteInteger(kExtensionVersion);
  str.WriteString(s_filename);
  str.WriteInteger(s_kind);
  str.WriteString(s_init);
  str.WriteString(s_final);
  str.WriteInteger(static_cast<int32_t>(s_functions.size()));
  for (const CExtensionFunction& f : s_functions) f.SaveToStream(str);
  str.WriteInteger(static_cast<int32_t>(s_constants.size()));
  for (const CExtensionConstant& c : s_constants) c.SaveToStream(str);
}

bool CExtensionPackage::LoadFromStream(CStream& str) {
  if (str.ReadInteger() != kExtensionVersion) return false;
  s_name = str.ReadString();
  s_folder = str.ReadString();
  s_includes.resize(str.ReadCount(kMinFile));
  for (CExtensionFile& f : s_includes)
    if (!f.LoadFromStream(str)) return false;
  // The contents: a count of the data entries, then one compressed stream per file
  // that has data, in file order.
  CStream contents = str.ReadStream();
  // The stored entry count is read and dropped. Streams are matched to files by walking the files
  // in order and taking one stream for each file whose HasData is true.
  contents.ReadInteger();
  for (CExtensionFile& f : s_includes)
    if (f.HasData()) f.s_data = contents.ReadStreamC();
  return true;
}

void CExtensionPackage::SaveToStream(CStream& str) const {
  str.WriteInteger(kExtensionVersion);
  str.WriteString(s_name);
  str.WriteString(s_folder);
  str.WriteInteger(static_cast<int32_t>(s_includes.size()));
  for (const CExtensionFile& f : s_includes) f.SaveToStream(str);
  CStream contents;
  int32_t entries = 0;
  // Counts the files with data so the count in front of the streams matches what is written after
  // it.
  for (const CExtensionFile& f : s_includes) entries += f.HasData() ? 1 : 0;
  contents.WriteInteger(entries);
  for (const CExtensionFile& f : s_includes)
    if (f.HasData()) contents.WriteStreamC(f.s_data);
  str.WriteStream(contents);
}
