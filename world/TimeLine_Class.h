#pragma once
// A time line: moments (step numbers) with the actions to run at each.
#include <vector>

#include "data/Data_Stream.h"
#include "world/Event_Class.h"

class CTimeLine {
 public:
  std::vector<int> s_step;       // step of each moment
  std::vector<CEvent> s_event;   // actions of each moment; same length as s_step

  void Clear() { *this = CTimeLine(); }
  int Count() const { return static_cast<int>(s_step.size()); }
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};
