// Feeds arbitrary text to every data structure reader; a read either fails
// cleanly or yields a structure that writes and reads back identically.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/Data_Text.h"
#include "datafiles/Data_Structures.h"

template <class T>
static void Check(const std::u16string& text) {
  T s;
  if (!DSRead(s, text)) return;
  std::u16string written = DSWrite(s);
  T again;
  if (!DSRead(again, written) || DSWrite(again) != written) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text = Latin1ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  Check<CDS_Stack>(text);
  Check<CDS_Queue>(text);
  Check<CDS_List>(text);
  Check<CDS_Map>(text);
  Check<CDS_Priority>(text);
  Check<CDS_Grid>(text);
  return 0;
}
