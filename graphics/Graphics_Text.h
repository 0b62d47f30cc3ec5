#pragma once
// Text layout and the text drawing state: the font set by the game, the
// default font, alignment, line breaking and the four block drawers.
#include <string>
#include <string_view>
#include <vector>

class CFont;

enum : int { fa_left = 0, fa_center = 1, fa_right = 2 };
enum : int { fa_top = 0, fa_middle = 1, fa_bottom = 2 };

// The font index of draw_set_font: an existing font, or -1 for the default font.
void TextSetFont(int font);
int TextGetFont();
// 1 and 2 are kept, anything else counts as 0.
void TextSetHAlign(int halign);
void TextSetVAlign(int valign);
int TextHAlign();
int TextVAlign();
// Back to the default font and top-left alignment.
void TextResetState();

// "Arial" 12 points, characters 32 to 127, made on first use.
const CFont& DefaultFont();
// Frees the default font's texture, before the device releases every texture;
// it is made again on next use.
void TextFreeTextures();
// The font for the next text operation, from the font index.
const CFont& SelectFont();

// Lines of text: `#` breaks a line (`\#` is a `#`), so do CR LF, LF and CR;
// with w >= 0 every line is wrapped to at most w pixels where its words allow.
std::vector<std::u16string> SplitLines(std::u16string_view text, int w);
int TextBlockWidth(std::u16string_view text, int sep, int w);
int TextBlockHeight(std::u16string_view text, int sep, int w);

// Blocks of text with the current alignment; sep < 0 is the font height and
// w < 0 means no wrapping. Angles in degrees.
void DrawTextBlock(double x, double y, std::u16string_view text, int sep, int w, int col, double alpha);
void DrawTextBlockTransformed(double x, double y, std::u16string_view text, int sep, int w, double xsc, double ysc,
                              double angle, int col, double alpha);
void DrawTextBlockColor(double x, double y, std::u16string_view text, int sep, int w, int c1, int c2, int c3,
                        int c4, double alpha);
void DrawTextBlockTransformedColor(double x, double y, std::u16string_view text, int sep, int w, double xsc,
                                   double ysc, double angle, int c1, int c2, int c3, int c4, double alpha);
