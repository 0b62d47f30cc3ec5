/*
 * Reads and writes a time line as a version tag, the moment count, then each moment's step
 * followed by its event. Loading clears the time line first and fails on any other tag or on the
 * first event that fails to load.
 */
#include "world/TimeLine_Class.h"

namespace {
constexpr int32_t kTimeLineVersion = 500;
constexpr size_t kMinMoment = 12;  // step, event version, action count
}

bool CTimeLine::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != kTimeLineVersion) return false;
  int count = str.ReadCount(kMinMoment);
  s_step.resize(count);
  s_event.resize(count);
  for (int i = 0; i < count; ++i) {
    s_step[i] = str.ReadInteger();
    if (!s_event[i].LoadFromStream(str)) return false;
  }
  return true;
}

void CTimeLine::SaveToStream(CStream& str) const {
  str.WriteInteger(kTimeLineVersion);
  str.WriteInteger(Count());
  for (int i = 0; i < Count(); ++i) {
    str.WriteInteger(s_step[i]);
    // A moment with no matching event still writes an empty event, so the count written always
    // matches the records that follow it.
    if (i < static_cast<int>(s_event.size())) s_event[i].SaveToStream(str);
    else CEvent().SaveToStream(str);
  }
}
