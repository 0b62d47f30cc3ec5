// PNG decoding through libpng's simplified reader.
#include <png.h>

#include "data/BM32_Decoders.h"
#include "data/BM32_Image.h"

// libpng's simplified API reads the header first, so the size is checked before the pixel buffer
// is allocated; BGRA output and a row stride of 0 (rows packed tightly) let libpng write straight
// into s_data.
bool DecodePngBytes(const uint8_t* data, size_t size, TBitmap32& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  const int64_t pixels = int64_t{image.width} * image.height;
  if (image.width == 0 || image.height == 0 || pixels > kMaxImagePixels) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;  // the byte order of TColor32
  TBitmap32 bm(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, bm.s_data.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out = std::move(bm);
  return true;
}
