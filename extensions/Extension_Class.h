#pragma once
// Extension packages as stored: files with their functions, constants and data.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "data/Data_Stream.h"

class CExtensionFunction {
 public:
  std::u16string s_name;
  std::u16string s_extname;
  int s_kind = 12;  // 12 cdecl, other values stdcall
  int s_id = 0;
  int s_argcount = 0;  // below 0: any number
  std::array<int, 17> s_argtype{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  int s_returntype = 2;  // 1 string, 2 real
  std::u16string s_script;

  // The fields hold what is stored; the runner calls Normalise after loading: names
  // trimmed, an empty external name taken from the name, more than 4 arguments all
  // reals, a return type other than 1 or 2 read as 2.
  void Normalise();
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};

class CExtensionConstant {
 public:
  std::u16string s_name;
  std::u16string s_value;  // source text of the value
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};

class CExtensionFile {
 public:
  std::u16string s_filename;
  int s_kind = 4;  // 1 DLL, 2 script file, 3 no stored data, 4 other file
  std::u16string s_init, s_final;
  std::vector<CExtensionFunction> s_functions;
  std::vector<CExtensionConstant> s_constants;
  CStream s_data;  // the file's bytes (kind 3 files have none)

  bool HasData() const { return s_kind != 3; }
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};

class CExtensionPackage {
 public:
  std::u16string s_name;
  std::u16string s_folder;
  std::vector<CExtensionFile> s_includes;

  // False for a wrong version in any of its records.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};
