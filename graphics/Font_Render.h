#pragma once
// Glyph sheets of system fonts, rendered with FreeType from the font that
// fontconfig matches to a name (the Liberation fonts stand in for the common
// Windows faces: "Arial" is Liberation Sans, "Times New Roman" Liberation
// Serif, "Courier New" Liberation Mono).
//
// No device is needed: the game builder renders stored sheets with this too.
#include <string>
#include <string_view>

#include "data/BM32_Bitmap.h"

class CFont;

// Metrics and sheet of codes s_first .. s_last of the font named by s_name,
// s_size (points), s_bold and s_italic; every other metric is reset first.
// Grey levels are 0, 4, 8, ... 252 and 255. False, leaving no glyphs, when no
// font can be opened.
bool FontRenderSheet(CFont& font);

// The file fontconfig picks for a family and style (empty when none).
std::string FontMatchFile(const std::u16string& name, bool bold, bool italic);

// One line of a rendered font drawn into a bitmap without the device (for
// displays shown before it exists): col is blended in by each glyph's
// coverage, the top of the line at y.
void FontDrawToBitmap(const CFont& font, TBitmap32& bm, int x, int y, std::u16string_view text, TColor32 col);
