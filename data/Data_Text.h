#pragma once
// Conversions between the runner's UTF-16 text and the outside world.
#include <string>
#include <string_view>

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
// Stored game text is one byte per character (ISO 8859-1).
std::u16string Latin1ToUtf16(std::string_view bytes);
// Keeps the low byte of each character, as the stored form does.
std::string Utf16ToLatin1(std::u16string_view text);
// Text files are read as UTF-8 when they are valid UTF-8 and as Latin-1
// otherwise (files written on the old system), and written as UTF-8.
std::u16string TextFromFileBytes(std::string_view bytes);
std::string TextToFileBytes(const std::u16string& text);
// Convenience for literals and ASCII text in C++ code.
inline std::u16string U16(std::string_view ascii) { return Latin1ToUtf16(ascii); }
