#include "graphics/Font_Class.h"

#include <algorithm>

namespace {
constexpr int32_t kFontVersion = 800;
}

void CFont::DecodeFirst(int32_t packed, int& first, int& charset, int& antialias) {
  uint32_t u = static_cast<uint32_t>(packed);
  first = static_cast<int>(u & 0xFFFF);
  int cs = static_cast<int>((u >> 16) & 0xFF);
  charset = cs != 0 ? cs : 1;
  antialias = u > 16777215u ? static_cast<int>(u >> 24) - 1 : 3;
}

int32_t CFont::EncodeFirst(int first, int charset, int antialias) {
  uint32_t u = static_cast<uint32_t>(first) & 0xFFFF;
  u |= (static_cast<uint32_t>(charset) & 0xFF) << 16;
  u |= (static_cast<uint32_t>(antialias + 1) & 0xFF) << 24;
  return static_cast<int32_t>(u);
}

void CFont::ComputeHeight() {
  s_FontHeight = *std::max_element(s_h.begin(), s_h.end());
}

bool CFont::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != kFontVersion) return false;
  s_name = str.ReadString();
  s_size = str.ReadInteger();
  s_bold = str.ReadBoolean();
  s_italic = str.ReadBoolean();
  s_packedfirst = str.ReadInteger();
  DecodeFirst(*s_packedfirst, s_first, s_charset, s_AntiAlias);
  s_last = str.ReadInteger();
  for (int i = 0; i < 256; ++i) {
    s_x[i] = str.ReadInteger();
    s_y[i] = str.ReadInteger();
    s_w[i] = str.ReadInteger();
    s_h[i] = str.ReadInteger();
    s_shift[i] = str.ReadInteger();
    s_offset[i] = str.ReadInteger();
  }
  s_bw = str.ReadInteger();
  s_bh = str.ReadInteger();
  s_bytes = str.ReadStream().s_data;
  ComputeHeight();
  return true;
}

void CFont::SaveToStream(CStream& str) const {
  str.WriteInteger(kFontVersion);
  str.WriteString(s_name);
  str.WriteInteger(s_size);
  str.WriteBoolean(s_bold);
  str.WriteBoolean(s_italic);
  int32_t packed = EncodeFirst(s_first, s_charset, s_AntiAlias);
  if (s_packedfirst) {
    int f, c, a;
    DecodeFirst(*s_packedfirst, f, c, a);
    if (f == s_first && c == s_charset && a == s_AntiAlias) packed = *s_packedfirst;
  }
  str.WriteInteger(packed);
  str.WriteInteger(s_last);
  for (int i = 0; i < 256; ++i) {
    str.WriteInteger(s_x[i]);
    str.WriteInteger(s_y[i]);
    str.WriteInteger(s_w[i]);
    str.WriteInteger(s_h[i]);
    str.WriteInteger(s_shift[i]);
    str.WriteInteger(s_offset[i]);
  }
  str.WriteInteger(s_bw);
  str.WriteInteger(s_bh);
  str.WriteInteger(static_cast<int32_t>(s_bytes.size()));
  str.WriteBytes(s_bytes.data(), s_bytes.size());
}
