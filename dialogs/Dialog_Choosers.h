#pragma once
// The pop-up menu, the colour dialog and the file and folder browser.
#include <string>
#include <vector>

// ---- pop-up menu ----
struct RMenuItem {
  std::u16string m_text;   // as shown ("&" removed)
  int m_underline = -1;    // index of the accelerator in m_text
  char16_t m_key = 0;      // accelerator, lower case
  bool m_separator = false;
  int m_number = -1;       // item number, separators not counted
};
// Splits at "|"; "-" is a separator; accelerators are given by "&" or, where
// none is, the first letter or digit of the caption that no other item uses.
std::vector<RMenuItem> MenuParse(const std::u16string& text);
// x, y in desktop coordinates; the chosen item's number, or def.
int MenuShow(int x, int y, const std::u16string& text, int def);

// ---- colour dialog: the chosen colour, or -1 when cancelled ----
int ColorDialog(int defcol);

// ---- file and folder browser ----
struct RFileFilter {
  std::u16string f_description;
  std::vector<std::u16string> f_masks;  // "*.png" ...
};
// "description|mask|description|mask..."; masks separated by ";".
std::vector<RFileFilter> FileFilterParse(const std::u16string& filter);
// Whether a file name matches a mask ("*" and "?", no regard to case).
bool FileMaskMatch(const std::u16string& mask, const std::u16string& name);

enum EBrowseKind { BROWSE_OPEN, BROWSE_SAVE, BROWSE_FOLDER };
// The chosen full path, or "" when cancelled. The current folder is the
// same afterwards as before.
std::u16string FileBrowse(EBrowseKind kind, const std::u16string& caption, const std::u16string& filter,
                          const std::u16string& start);
