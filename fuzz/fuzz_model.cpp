// Feeds arbitrary bytes to the model file reader: it must load or fail
// cleanly, never hold more entries than the file has bytes, and a model it
// loads must save to a text that loads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphics/Graphics_3D_Model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  C3D_Model model;
  bool ok = model.LoadFromText(text);
  if (static_cast<size_t>(model.i_numb) > size || model.i_val.size() != static_cast<size_t>(model.i_numb)) std::abort();
  if (ok) {
    std::string saved = model.SaveToText();
    C3D_Model again;
    if (!again.LoadFromText(saved) || again.SaveToText() != saved) std::abort();
  }
  return 0;
}
