#pragma once
// A font: metrics of 256 character codes and either a glyph sheet (a system
// font rendered once, drawn from one alpha texture) or a sprite whose images
// are the glyphs.
//
// As with sprites, Clear and Destroy free the texture and the destructor does not.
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

  void Create() { Clear(); }
  void Clear();
  void Destroy() { Clear(); }
  // Every field and the sheet, then a texture of its own.
  void Assign(const CFont& obj);
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
  void ComputeHeight();

  // A system font rendered into a glyph sheet, with its texture.
  void CreateFont(const std::u16string& name, int size, bool bold, bool italic, int first, int last);
  // Glyphs from the images of sprite ind, starting at code first; prop takes
  // each image's solid columns instead of the full width, sep is added to
  // every advance.
  void CreateFromSprite(int ind, int first, bool prop, int sep);
  bool IsSpriteFont() const { return s_spr >= 0; }

  void InitTexture();
  void FreeTexture();

  // How far the pen moves after code c.
  int Advance(int c) const;
  // One line: no line breaks are interpreted.
  int TextWidth(std::u16string_view str) const;
  int TextHeight(std::u16string_view) const { return s_FontHeight; }

  // Angles in degrees; colours are script colours.
  void Draw_String(double x, double y, std::u16string_view str, int col, double alpha) const;
  void Draw_String_Transformed(double x, double y, std::u16string_view str, double xsc, double ysc, double angle,
                               int col, double alpha) const;
  void Draw_String_Color(double x, double y, std::u16string_view str, int c1, int c2, int c3, int c4,
                         double alpha) const;
  void Draw_String_Transformed_Color(double x, double y, std::u16string_view str, double xsc, double ysc,
                                     double angle, int c1, int c2, int c3, int c4, double alpha) const;

  // The characters' low bytes decoded with the code page of the font's
  // character set.
  std::u16string ConvertString(std::u16string_view msg) const;

  // The packed Integer: bits 0-15 first, 16-23 charset (0 means 1), 24-31 anti-alias + 1
  // (0 means 3).
  static void DecodeFirst(int32_t packed, int& first, int& charset, int& antialias);
  static int32_t EncodeFirst(int first, int charset, int antialias);

 private:
  bool Covers(int c) const { return c >= s_first && c <= s_last && c >= 0 && c < 256; }
  // Draws glyph c with its top-left corner at (x, y); the four colours go
  // top-left, top-right, bottom-right, bottom-left.
  void DrawGlyph(int c, double x, double y, double xsc, double ysc, double angle, int c1, int c2, int c3, int c4,
                 double alpha, bool general) const;
};
