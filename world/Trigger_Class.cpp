/*
 * Reads and writes a trigger as a version tag, then name, condition, moment and constant name in
 * that order. Loading clears the trigger first and fails on any other tag.
 */
#include "world/Trigger_Class.h"

namespace {
constexpr int32_t kTriggerVersion = 800;
}

bool CTrigger::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != kTriggerVersion) return false;
  i_name = str.ReadString();
  i_condition = str.ReadString();
  i_moment = str.ReadInteger();
  i_constname = str.ReadString();
  return true;
}

void CTrigger::SaveToStream(CStream& str) const {
  str.WriteInteger(kTriggerVersion);
  str.WriteString(i_name);
  str.WriteString(i_condition);
  str.WriteInteger(i_moment);
  str.WriteString(i_constname);
}
