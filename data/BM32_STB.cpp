// The rarer formats (Targa, Photoshop, PNM, Softimage PIC) through stb_image,
// which also serves as a second chance for files the main decoders refuse.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_NO_GIF  // GIFs go through the frame composer only
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <cctype>
#include <climits>

#include "data/BM32_Decoders.h"
#include "data/BM32_Image.h"

namespace {

// stb_image reads the numbers of a PNM header without an overflow check; we
// refuse headers whose numbers would not fit before it sees them.
bool PnmHeaderFits(const uint8_t* data, size_t size) {
  if (size < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '6') return true;  // not PNM
  const int numbers = (data[1] == '1' || data[1] == '4') ? 2 : 3;
  size_t i = 2;
  for (int n = 0; n < numbers; ++n) {
    while (i < size && (std::isspace(data[i]) || data[i] == '#')) {
      if (data[i] == '#')
        while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
      else
        ++i;
    }
    size_t digits = 0;
    while (i < size && std::isdigit(data[i])) ++i, ++digits;
    if (digits == 0 || digits > 9) return false;
  }
  return true;
}

}  // namespace

bool DecodeStbBytes(const uint8_t* data, size_t size, TBitmap32& out) {
  if (size == 0 || size > INT_MAX || !PnmHeaderFits(data, size)) return false;
  const int len = static_cast<int>(size);
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &comp)) return false;
  if (w <= 0 || h <= 0 || int64_t{w} * h > kMaxImagePixels) return false;
  // stb_image pads a truncated picture with zeros, so a header alone could have
  // it decode a huge picture pixel by pixel. No run-length scheme of these
  // formats packs more than this many pixels into one byte.
  constexpr int64_t kMaxPixelsPerByte = 256;
  if (int64_t{w} * h > int64_t{len} * kMaxPixelsPerByte) return false;
  // Native channels, expanded here: asking stb_image to convert 16-bit PNM
  // pictures reads past its buffer.
  stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &comp, 0);
  if (pixels == nullptr) return false;
  // Guard against a second header read that disagrees with the first.
  if (w <= 0 || h <= 0 || int64_t{w} * h > kMaxImagePixels || comp < 1 || comp > 4) {
    stbi_image_free(pixels);
    return false;
  }
  TBitmap32 bm(w, h);
  for (size_t i = 0; i < bm.s_data.size(); ++i) {
    const stbi_uc* p = pixels + i * comp;
    switch (comp) {
      case 1: bm.s_data[i] = TColor32{p[0], p[0], p[0], 255}; break;
      case 2: bm.s_data[i] = TColor32{p[0], p[0], p[0], p[1]}; break;
      case 3: bm.s_data[i] = TColor32{p[2], p[1], p[0], 255}; break;
      default: bm.s_data[i] = TColor32{p[2], p[1], p[0], p[3]}; break;
    }
  }
  stbi_image_free(pixels);
  out = std::move(bm);
  return true;
}
