#pragma once
// The game information: a rich-text document and how its window looks.
#include <string>

#include "data/Data_Stream.h"

// Values as stored. Fitting the window to the desktop and centring it happen when
// the window is shown, never here, so a builder can write back what it read.
struct RGameInfo {
  int i_color = 16777215;
  bool i_embedded = false;  // shown inside the game window
  std::u16string i_caption = u"Game Information";
  int i_left = -1, i_top = -1;
  int i_width = 600, i_height = 400;
  bool i_border = true;
  bool i_sizeable = true;
  bool i_stayontop = false;
  bool i_modal = true;  // the game waits while it is shown
  CStream i_text;       // the document in rich text format

  void Clear() { *this = RGameInfo(); }
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};
