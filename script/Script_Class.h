#pragma once
// A script resource: its source text (compiled later by the script subsystem).
#include <string>

#include "data/Data_Stream.h"

class CScript {
 public:
  std::u16string s_text;

  void Clear() { *this = CScript(); }
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};
