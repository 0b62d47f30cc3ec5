/*
 * Reads and writes a script as a version integer followed by its source text. Loading rejects any
 * other version and leaves the script cleared.
 */
#include "script/Script_Class.h"

namespace {
constexpr int32_t kScriptVersion = 800;
}

bool CScript::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != kScriptVersion) return false;
  s_text = str.ReadString();
  return true;
}

void CScript::SaveToStream(CStream& str) const {
  str.WriteInteger(kScriptVersion);
  str.WriteString(s_text);
}
