#pragma once
// A trigger: a condition tested every step that fires its own event.
#include <string>

#include "data/Data_Stream.h"

class CTrigger {
 public:
  std::u16string i_name;
  std::u16string i_condition;  // script code
  int i_moment = 1;  // 0 normal step, 1 begin step, 2 end step
  std::u16string i_constname;  // constant holding the trigger's index

  void Clear() { *this = CTrigger(); }
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};
