#include "script/Code_Error.h"

#include <cstdio>

#include "data/Data_Text.h"

// Minimal channel: writes the message to stderr. The full channel (dialog,
// log file, abort settings, place prefixes) replaces this.
void ErrorShow(const std::u16string& message, bool fatal) {
  std::fprintf(stderr, "%s\n", Utf16ToUtf8(message).c_str());
}

void ErrorReport(const std::u16string& message, bool fatal) { ErrorShow(message, fatal); }
