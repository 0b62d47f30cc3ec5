// Choosing an image decoder and loading image files into TBitmap32.
#include "data/BM32_Image.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <string>

#include "data/BM32_BMP.h"
#include "data/BM32_Decoders.h"

namespace {

// Larger files are not pictures a game can use; refusing them keeps a stray
// path from filling memory.
constexpr std::uintmax_t kMaxImageFileBytes = std::uintmax_t{1} << 30;

// Fully transparent pixels of a single GIF picture show this colour, as if the
// picture had been drawn over it; game images do not normally use it.
constexpr TColor32 kPictureBackground{0, 0, 1, 255};

// Checks the length before comparing, so a buffer shorter than the magic is refused rather than
// read past its end; n is passed explicitly because several magics contain a zero byte that a
// string length would stop at.
bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t n) {
  return size >= n && std::memcmp(data, magic, n) == 0;
}

}  // namespace

// The leading bytes pick the decoder. PNG, JPEG and BMP fall back to stb_image when their own
// decoder refuses the bytes, while TIFF and GIF do not. Anything unrecognised, such as Targa,
// which has no magic, goes to stb_image alone.
bool ImageFromBytes(const uint8_t* data, size_t size, TBitmap32& out) {
  if (data == nullptr || size == 0) return false;
  if (StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8))
    return DecodePngBytes(data, size, out) || DecodeStbBytes(data, size, out);
  if (StartsWith(data, size, "\xFF\xD8\xFF", 3))
    return DecodeJpegBytes(data, size, out) || DecodeStbBytes(data, size, out);
  if (StartsWith(data, size, "GIF8", 4)) {
    std::vector<TBitmap32> frames;
    // Only the first composed frame is kept.
    if (!GifFramesFromBytes(data, size, kPictureBackground, frames)) return false;
    out = std::move(frames.front());
    return true;
  }
  // Little-endian (II) and big-endian (MM) byte orders, each in classic (*) and BigTIFF (+) form.
  if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4) ||
      StartsWith(data, size, "II+\0", 4) || StartsWith(data, size, "MM\0+", 4))
    return DecodeTiffBytes(data, size, out);
  if (StartsWith(data, size, "BM", 2)) {
    return BitmapFromBmpBytes(data, size, out) || DecodeStbBytes(data, size, out);
  }
  return DecodeStbBytes(data, size, out);
}

bool IsImageFileExtension(std::string_view fname) {
  static constexpr std::array<std::string_view, 18> kExtensions = {
      "bmp", "dib", "rle", "jpg", "jpeg", "jpe", "jfif", "png", "gif",
      "tif", "tiff", "tga", "psd", "pnm", "ppm", "pgm", "pbm", "pic"};
  // The extension is what follows the last dot, unless a slash comes after that dot: "old.v2/pic"
  // gives false, while "Pic.PNG" yields "png" and true.
  const size_t dot = fname.find_last_of('.');
  if (dot == std::string_view::npos || fname.find_first_of("/\\", dot) != std::string_view::npos)
    return false;
  std::string ext(fname.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kExtensions.begin(), kExtensions.end(), ext) != kExtensions.end();
}

// One nonzero alpha anywhere keeps every alpha as it is.
void OpaqueWhenNoAlpha(TBitmap32& bm) {
  if (std::all_of(bm.s_data.begin(), bm.s_data.end(), [](TColor32 c) { return c.a == 0; }))
    for (TColor32& c : bm.s_data) c.a = 255;
}

bool ReadWholeFile(const std::filesystem::path& fname, std::vector<uint8_t>& bytes) {
  std::error_code ec;
  // The error_code forms report problems instead of throwing; directories and missing paths fail
  // here.
  if (!std::filesystem::is_regular_file(fname, ec)) return false;
  const std::uintmax_t size = std::filesystem::file_size(fname, ec);
  if (ec || size > kMaxImageFileBytes) return false;
  std::ifstream file(fname, std::ios::binary);
  if (!file) return false;
  bytes.resize(static_cast<size_t>(size));
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // A file that shrank between the size query and the read yields fewer bytes and false.
  return static_cast<std::uintmax_t>(file.gcount()) == size;
}

bool GifFramesFromFile(const std::filesystem::path& fname, TColor32 fill,
                       std::vector<TBitmap32>& frames) {
  std::vector<uint8_t> bytes;
  return ReadWholeFile(fname, bytes) && GifFramesFromBytes(bytes.data(), bytes.size(), fill, frames);
}

// The picture is decoded into a temporary, so this bitmap stays unchanged when the extension
// check, the read or the decode fails.
bool TBitmap32::LoadFromImageFile(const std::filesystem::path& fname) {
  if (!IsImageFileExtension(fname.filename().string())) return false;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(fname, bytes)) return false;
  TBitmap32 picture;
  if (!ImageFromBytes(bytes.data(), bytes.size(), picture)) return false;
  OpaqueWhenNoAlpha(picture);
  *this = std::move(picture);
  return true;
}
