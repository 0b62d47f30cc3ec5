#pragma once
// A script resource: its source text and, once compiled, its code.
#include <memory>
#include <string>

#include "data/Data_Stream.h"
#include "script/Code_Main.h"

class CScript {
 public:
  std::u16string s_text;
  std::unique_ptr<CCode> s_code;  // made by ScriptsCompileAll

  void Clear() { *this = CScript(); }
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};
