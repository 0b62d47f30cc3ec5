#pragma once
// The error channel for problems in game code. Built-in functions call
// ErrorReport; it adds the place of the running code and shows the message.
#include <string>

void ErrorShow(const std::u16string& message, bool fatal);
void ErrorReport(const std::u16string& message, bool fatal);
