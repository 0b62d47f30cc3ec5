#include "world/Path_Class.h"

namespace {
constexpr int32_t kPathVersion = 530;
}

bool CPath::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != kPathVersion) return false;
  i_kind = str.ReadInteger();
  i_closed = str.ReadBoolean();
  i_precision = str.ReadInteger();
  int count = str.ReadCount(24);
  i_points.resize(count);
  for (RWayPoint& p : i_points) {
    p.x = str.ReadReal();
    p.y = str.ReadReal();
    p.speed = str.ReadReal();
  }
  return true;
}

void CPath::SaveToStream(CStream& str) const {
  str.WriteInteger(kPathVersion);
  str.WriteInteger(i_kind);
  str.WriteBoolean(i_closed);
  str.WriteInteger(i_precision);
  str.WriteInteger(Count());
  for (const RWayPoint& p : i_points) {
    str.WriteReal(p.x);
    str.WriteReal(p.y);
    str.WriteReal(p.speed);
  }
}
