#pragma once
// Pure helpers of the file functions: Windows-style file name parts, the
// number texts of text and INI files, and the encoding of text files.
#include <string>
#include <string_view>

#include "data/Data_Text.h"

// File names split at "\" and the drive colon ("/" is not a separator here).
std::u16string FileNameName(const std::u16string& name);
std::u16string FileNamePath(const std::u16string& name);
std::u16string FileNameDir(const std::u16string& name);
std::u16string FileNameDrive(const std::u16string& name);
std::u16string FileNameExt(const std::u16string& name);
std::u16string FileNameChangeExt(const std::u16string& name, const std::u16string& ext);

// A real as written to text files: a blank or " -", the integer part, and six
// truncated decimals when the fraction is not 0.
std::string TextFileRealText(double x);
// A real in the general format of INI files ("0.5", "1E20", "2.5E-7").
std::u16string IniRealText(double x);
// The lenient number reader of INI values ("2,5" is 2.5, "abc" is 0).
double IniTextToReal(const std::u16string& text);

// TextFromFileBytes and TextToFileBytes are in data/Data_Text.h.

// Matches a name against a mask with "*" and "?", without regard to case;
// "*.*" matches every name, as it did on the old system.
bool FileMaskMatches(const std::u16string& mask, const std::u16string& name);
