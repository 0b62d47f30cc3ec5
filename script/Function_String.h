#pragma once
// String helpers of the core function library. Positions are 1-based, as the
// script language counts them; lengths are in UTF-16 code units.
#include <string>

double StringPos(const std::u16string& sub, const std::u16string& str);
std::u16string StringCopy(const std::u16string& str, double index, double count);
std::u16string StringDelete(const std::u16string& str, double index, double count);
std::u16string StringInsert(const std::u16string& sub, const std::u16string& str, double index);
std::u16string StringLower(std::u16string str);
std::u16string StringUpper(std::u16string str);
enum class RCharClass { Letters, Digits, LettersDigits };
std::u16string StringFilter(const std::u16string& str, RCharClass keep);
std::u16string StringReplace(const std::u16string& str, const std::u16string& sub, const std::u16string& with, bool all);
double StringCount(const std::u16string& sub, const std::u16string& str);

void RegisterStringFunctions();
