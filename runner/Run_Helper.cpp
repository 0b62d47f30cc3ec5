/*
 * Writes a game's helper library bytes into a folder under the last part of its stored name,
 * refusing an empty, dot, dot-dot or NUL-containing name; success needs the file to open and the
 * final flush to succeed.
 */
#include "runner/Run_Helper.h"

#include <fstream>

#include "data/Data_Text.h"

namespace {

// The part after the last "\" or "/": games were made where both separate folders.
std::u16string_view LastPart(std::u16string_view name) {
  size_t cut = name.find_last_of(u"/\\");
  // For sub/helper.dll the result is helper.dll; a trailing separator leaves an empty part, which
  // is refused later.
  return cut == std::u16string_view::npos ? name : name.substr(cut + 1);
}

bool UsableFileName(std::u16string_view name) {
  return !name.empty() && name != u"." && name != u".." && name.find(u'\0') == std::u16string_view::npos;
}

}  // namespace

bool HelperLibraryWrite(const std::string& folder, std::u16string_view name, const CStream& bytes) {
  if (name.empty() && bytes.s_data.empty()) return true;
  std::u16string_view file = LastPart(name);
  if (folder.empty() || !UsableFileName(file)) return false;
  std::ofstream out(folder + "/" + Utf16ToUtf8(file), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.s_data.data()), static_cast<std::streamsize>(bytes.s_data.size()));
  return static_cast<bool>(out.flush());
}
