// The rich-text reader of the game information and splash texts: any bytes
// must give a document, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dialogs/Help_Rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RRtfDocument d = RtfRead(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)d.PlainText();
  return 0;
}
