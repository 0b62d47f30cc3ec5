/*
 * Reads and writes the game information as a version number followed by a nested stream. That
 * stream holds the window fields in a fixed order and then the rich text, so both methods must
 * keep the same order.
 */
#include "dialogs/Help_Info.h"

namespace {
constexpr int32_t kGameInfoVersion = 800;
}

bool RGameInfo::LoadFromStream(CStream& str) {
  Clear();
  // A different version returns false, and the info stays cleared to its defaults.
  if (str.ReadInteger() != kGameInfoVersion) return false;
  CStream in = str.ReadStreamC();
  i_color = in.ReadInteger();
  i_embedded = in.ReadBoolean();
  i_caption = in.ReadString();
  i_left = in.ReadInteger();
  i_top = in.ReadInteger();
  i_width = in.ReadInteger();
  i_height = in.ReadInteger();
  i_border = in.ReadBoolean();
  i_sizeable = in.ReadBoolean();
  i_stayontop = in.ReadBoolean();
  i_modal = in.ReadBoolean();
  i_text = in.ReadStream();
  return true;
}

// Writes fields into a separate stream first, so they are nested as one block after the version
// number.
void RGameInfo::SaveToStream(CStream& str) const {
  str.WriteInteger(kGameInfoVersion);
  CStream out;
  out.WriteInteger(i_color);
  out.WriteBoolean(i_embedded);
  out.WriteString(i_caption);
  out.WriteInteger(i_left);
  out.WriteInteger(i_top);
  out.WriteInteger(i_width);
  out.WriteInteger(i_height);
  out.WriteBoolean(i_border);
  out.WriteBoolean(i_sizeable);
  out.WriteBoolean(i_stayontop);
  out.WriteBoolean(i_modal);
  out.WriteStream(i_text);
  str.WriteStreamC(out);
}
