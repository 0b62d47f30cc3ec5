#pragma once
// Messages as they leave the program for a terminal, a log or a desktop box.
#include <string>
#include <string_view>

// A message as UTF-8 with the platform's line ends: game messages join their
// lines with a carriage return (and sometimes a line feed after it); here every
// line ends with a line feed alone. A line feed that follows only the indent of
// a code excerpt ("   " then the line's own line feed) belongs to the excerpt's
// line and is dropped, so the line stays under its indent and the caret below
// it points at the right character.
std::string TextWithPlatformLineEnds(std::u16string_view text);
