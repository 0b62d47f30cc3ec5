/*
 * Reads, writes and looks up an object's properties and per-type event maps. Events are streamed
 * type by type up to a last type, each list as number/event pairs ended by -1.
 */
#include "world/Object_Class.h"

namespace {
constexpr int32_t kObjectVersion = 430;
}

const CEvent* CObject::GetEvent(int type, int number) const {
  if (type < 0 || type >= kEventTypes) return nullptr;
  auto it = o_events[type].find(number);
  // Stored but empty events are reported as absent, just like numbers that were never stored.
  if (it == o_events[type].end() || it->second.IsEmpty()) return nullptr;
  return &it->second;
}

int CObject::EventCount(int type) const {
  if (type < 0 || type >= kEventTypes || o_events[type].empty()) return 0;
  // Uses the highest key, so numbers 0 and 5 count as 6.
  return o_events[type].rbegin()->first + 1;
}

bool CObject::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != kObjectVersion) return false;
  o_spriteindex = str.ReadInteger();
  o_solid = str.ReadBoolean();
  o_visible = str.ReadBoolean();
  o_depth = str.ReadInteger();
  o_persistent = str.ReadBoolean();
  o_parent = str.ReadInteger();
  o_mask = str.ReadInteger();
  int last = str.ReadInteger();
  // A negative last type becomes -1, and no event lists are read.
  o_lasteventtype = last < 0 ? -1 : last;
  if (last >= kEventTypes) return false;
  for (int type = 0; type <= last; ++type) {
    for (;;) {
      int number = str.ReadInteger();
      if (number < 0) break;
      CEvent ev;
      if (!ev.LoadFromStream(str)) return false;
      o_events[type][number] = std::move(ev);
    }
  }
  return true;
}

void CObject::SaveToStream(CStream& str) const {
  str.WriteInteger(kObjectVersion);
  str.WriteInteger(o_spriteindex);
  str.WriteBoolean(o_solid);
  str.WriteBoolean(o_visible);
  str.WriteInteger(o_depth);
  str.WriteBoolean(o_persistent);
  str.WriteInteger(o_parent);
  str.WriteInteger(o_mask);
  // Writes at least up to the stored last type, further when a later type holds events; each type
  // up to it gets a -1 terminator even when empty.
  int last = o_lasteventtype < kEventTypes ? o_lasteventtype : kEventTypes - 1;
  for (int type = 0; type < kEventTypes; ++type)
    if (!o_events[type].empty() && type > last) last = type;
  str.WriteInteger(last);
  for (int type = 0; type <= last; ++type) {
    for (const auto& [number, ev] : o_events[type]) {
      // Negative numbers are left out because -1 ends a list on load.
      if (number < 0) continue;
      str.WriteInteger(number);
      ev.SaveToStream(str);
    }
    str.WriteInteger(-1);
  }
}
