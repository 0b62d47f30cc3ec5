#pragma once
// An included file: data stored in the game and written to disk at start.
#include <string>

#include "data/Data_Stream.h"

class CDataFile {
 public:
  std::u16string s_filename;
  std::u16string s_origname;
  bool s_exists = false;
  int s_size = 0;
  bool s_store = false;
  CStream s_data;
  int s_exportaction = 2;  // 0 none, 1 temporary folder, 2 as named, 3 into s_exportdir
  std::u16string s_exportdir;
  bool s_overwrite = false;
  bool s_freedata = true;
  bool s_removeend = true;

  void Clear() { *this = CDataFile(); }
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};
