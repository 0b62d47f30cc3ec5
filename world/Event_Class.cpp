/*
 * Reads and writes actions and events in a versioned stream format. An event's record is its
 * version, an action count, then each action's own record. CEvent::LoadFromStream hands each
 * action to CAction::LoadFromStream and stops at the first one that fails. Each save writes
 * exactly the fields, counts and items that the matching load reads back, in the same order. Both
 * loads call Clear first, so fields that are not stored start at their defaults.
 */
#include "world/Event_Class.h"

#include <algorithm>

namespace {
constexpr int32_t kEventVersion = 400;
constexpr int32_t kActionVersion = 440;
// Passed to ReadCount as the size floor of one stored action when the action count is read.
constexpr size_t kMinActionRecord = 64;

// Keeps a written count within 0..8, so the save loops never index past the 8-slot arrays. For
// example, an act_argtypecount of 10 writes 8 and then 8 kinds.
int ClampCount(int n) { return std::clamp(n, 0, CAction::kMaxArguments); }

// More than 8 is refused by the caller; a negative count stores nothing.
int ReadArgumentCount(CStream& str) { return std::max(str.ReadInteger(), 0); }
}  // namespace

bool CAction::LoadFromStream(CStream& str) {
  // Resets every field, including act_functionid and the compiled form, which the stream does not
  // hold.
  Clear();
  // A version other than kActionVersion fails before any other field is read.
  if (str.ReadInteger() != kActionVersion) return false;
  act_libid = str.ReadInteger();
  act_id = str.ReadInteger();
  act_kind = str.ReadInteger();
  act_userelative = str.ReadBoolean();
  act_isquestion = str.ReadBoolean();
  act_useapplyto = str.ReadBoolean();
  act_exetype = str.ReadInteger();
  act_funcname = str.ReadString();
  act_codestring = str.ReadString();
  // Stored unchecked; RunOne clamps it into 0..8 when the action runs.
  act_argumentcount = str.ReadInteger();
  act_argtypecount = ReadArgumentCount(str);
  // Checked before the loop so the 8-slot act_argtype array is never overrun; act_argstringcount
  // is checked the same way.
  if (act_argtypecount > kMaxArguments) return false;
  for (int i = 0; i < act_argtypecount; ++i) act_argtype[i] = str.ReadInteger();
  act_who = str.ReadInteger();
  act_relative = str.ReadBoolean();
  act_argstringcount = ReadArgumentCount(str);
  if (act_argstringcount > kMaxArguments) return false;
  for (int i = 0; i < act_argstringcount; ++i) act_argstring[i] = str.ReadString();
  act_isnot = str.ReadBoolean();
  return true;
}

void CAction::SaveToStream(CStream& str) const {
  str.WriteInteger(kActionVersion);
  str.WriteInteger(act_libid);
  str.WriteInteger(act_id);
  str.WriteInteger(act_kind);
  str.WriteBoolean(act_userelative);
  str.WriteBoolean(act_isquestion);
  str.WriteBoolean(act_useapplyto);
  str.WriteInteger(act_exetype);
  str.WriteString(act_funcname);
  str.WriteString(act_codestring);
  str.WriteInteger(act_argumentcount);
  // The clamped count is written before the items, so the count a later load reads matches the
  // items that follow it.
  int types = ClampCount(act_argtypecount);
  str.WriteInteger(types);
  for (int i = 0; i < types; ++i) str.WriteInteger(act_argtype[i]);
  str.WriteInteger(act_who);
  str.WriteBoolean(act_relative);
  int texts = ClampCount(act_argstringcount);
  str.WriteInteger(texts);
  for (int i = 0; i < texts; ++i) str.WriteString(act_argstring[i]);
  str.WriteBoolean(act_isnot);
}

bool CEvent::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != kEventVersion) return false;
  int n = str.ReadCount(kMinActionRecord);
  // The memory for n actions is charged to CInflateBudget before the vector grows to hold them.
  CInflateBudget::ChargeMemory(static_cast<uint64_t>(n) * sizeof(CAction));
  e_actions.resize(n);
  for (CAction& a : e_actions)
    if (!a.LoadFromStream(str)) return false;
  return true;
}

void CEvent::SaveToStream(CStream& str) const {
  str.WriteInteger(kEventVersion);
  // The count comes from Number(), so it always matches the actions written after it.
  str.WriteInteger(Number());
  for (const CAction& a : e_actions) a.SaveToStream(str);
}
