#pragma once
// A path: control points that instances can follow.
#include <vector>

#include "data/Data_Stream.h"

struct RWayPoint {
  double x = 0, y = 0;
  double speed = 100;  // percent of the instance's path speed
  bool operator==(const RWayPoint&) const = default;
};

class CPath {
 public:
  std::vector<RWayPoint> i_points;  // i_count == i_points.size()
  int i_kind = 0;  // 0 straight, 1 smooth
  bool i_closed = true;
  int i_precision = 4;

  void Clear() { *this = CPath(); }
  int Count() const { return static_cast<int>(i_points.size()); }
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};
