// Feeds arbitrary bytes to every image decoder. The first byte picks the
// decoder, so that each one also sees data that does not start with its magic.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/BM32_BMP.h"
#include "graphics/BM32_Decoders.h"
#include "graphics/BM32_Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* body = data + 1;
  const size_t len = size - 1;
  TBitmap32 bm;
  std::vector<TBitmap32> frames;
  switch (data[0] % 7) {
    case 0: ImageFromBytes(body, len, bm); break;
    case 1: BitmapFromBmpBytes(body, len, bm); break;
    case 2: GifFramesFromBytes(body, len, TColor32{0, 128, 64, 255}, frames); break;
    case 3: DecodePngBytes(body, len, bm); break;
    case 4: DecodeJpegBytes(body, len, bm); break;
    case 5: DecodeTiffBytes(body, len, bm); break;
    case 6: DecodeStbBytes(body, len, bm); break;
  }
  // Whatever decoded must be a consistent picture.
  if (bm.s_data.size() != static_cast<size_t>(bm.s_w) * static_cast<size_t>(bm.s_h)) __builtin_trap();
  for (const TBitmap32& f : frames)
    if (f.s_data.size() != static_cast<size_t>(f.s_w) * static_cast<size_t>(f.s_h)) __builtin_trap();
  return 0;
}
