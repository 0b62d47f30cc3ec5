// Feeds arbitrary bytes to every image decoder and to the sprite and background
// file readers. The first byte picks the reader, so that each one also sees data
// that does not start with its magic.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/BM32_BMP.h"
#include "data/BM32_Decoders.h"
#include "data/BM32_Image.h"
#include "graphics/Sprite_File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* body = data + 1;
  const size_t len = size - 1;
  TBitmap32 bm;
  std::vector<TBitmap32> frames;
  RSpriteFile sprite;
  RBackgroundFile background;
  switch (data[0] % 9) {
    case 0: ImageFromBytes(body, len, bm); break;
    case 1: BitmapFromBmpBytes(body, len, bm); break;
    case 2: GifFramesFromBytes(body, len, TColor32{0, 128, 64, 255}, frames); break;
    case 3: DecodePngBytes(body, len, bm); break;
    case 4: DecodeJpegBytes(body, len, bm); break;
    case 5: DecodeTiffBytes(body, len, bm); break;
    case 6: DecodeStbBytes(body, len, bm); break;
    case 7: ReadSpriteFile(body, len, sprite); break;
    case 8: ReadBackgroundFile(body, len, background); break;
  }
  // Whatever decoded must be a consistent picture.
  if (bm.s_data.size() != static_cast<size_t>(bm.s_w) * static_cast<size_t>(bm.s_h)) __builtin_trap();
  for (const TBitmap32& f : frames)
    if (f.s_data.size() != static_cast<size_t>(f.s_w) * static_cast<size_t>(f.s_h)) __builtin_trap();
  return 0;
}
