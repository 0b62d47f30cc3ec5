#pragma once
// A font: metrics of 256 character codes and a ready-made glyph sheet.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/Data_Stream.h"

class CFont {
 public:
  std::u16string s_name;
  int s_size = 12;
  bool s_bold = false, s_italic = false;
  int s_charset = 1;
  int s_AntiAlias = 3;
  int s_first = 32, s_last = 128;
  int s_spr = -1;  // sprite of a sprite font
  std::array<int, 256> s_x{}, s_y{}, s_w{}, s_h{}, s_shift{}, s_offset{};
  int s_bw = 0, s_bh = 0;
  std::vector<uint8_t> s_bytes;  // the glyph sheet as stored, one alpha byte per pixel
  int s_tex = -1;
  int s_FontHeight = 0;
  // The first-character Integer as read; kept so a write reproduces it whenever it
  // still decodes to the current first, charset and anti-alias values.
  std::optional<int32_t> s_packedfirst;

  void Clear() { *this = CFont(); }
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
  void ComputeHeight();

  // The packed Integer: bits 0-15 first, 16-23 charset (0 means 1), 24-31 anti-alias + 1
  // (0 means 3).
  static void DecodeFirst(int32_t packed, int& first, int& charset, int& antialias);
  static int32_t EncodeFirst(int first, int charset, int antialias);
};
