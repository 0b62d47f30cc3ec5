#pragma once
// One sound resource: the stored sound file and its playback settings.
#include <optional>
#include <string>

#include "data/Data_Stream.h"

class CSound {
 public:
  int s_kind = -1;
  std::u16string s_extension;  // of the source file, with its dot
  std::u16string s_origname;   // source file name without folder
  std::optional<CStream> s_sound;  // the complete sound file, or none
  bool s_preload = true;
  int s_effects = 0;
  double s_volume = 1.0;
  double s_pan = 0.0;
  int s_soundid = -1;    // playback slot, -1 when not loaded
  std::u16string s_fname;  // kind 3: the file the media player plays

  void Clear() { *this = CSound(); }
  // False when the record's version is wrong; read errors propagate.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};
