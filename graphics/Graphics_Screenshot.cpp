#include "graphics/Graphics_Screenshot.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "data/Data_Text.h"
#include "data/BM32_BMP.h"
#include "data/BM32_Image.h"
#include "data/BM32_Ops.h"
#include "data/BM32_PNG.h"
#include "graphics/Graphics_Device.h"
#include "platform/Platform_Path.h"

namespace {
bool EndsWithPng(const std::u16string& fname) {
  if (fname.size() < 4) return false;
  std::u16string ext = fname.substr(fname.size() - 4);
  for (char16_t& c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return ext == u".png";
}

// A file that was opened but could not be written completely is removed, so
// no half picture stays behind; a name that cannot be opened is left alone.
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return;
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (file.fail()) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
}
}  // namespace

void SavePicture(const std::u16string& fname, TBitmap32 picture, bool opaque) {
  if (picture.IsEmpty()) return;
  if (opaque) MakeOpaque(picture);
  std::filesystem::path path = PathFromGame(fname);
  if (EndsWithPng(fname)) {
    // A picture with no alpha at all counts as opaque, as pictures read from
    // files do.
    OpaqueWhenNoAlpha(picture);
    WriteBytes(path, EncodePng(picture));
  } else {
    WriteBytes(path, BitmapToBmpBytes(picture));
  }
}

void ScreenSavePart(const std::u16string& fname, int x, int y, int w, int h) {
  TBitmap32 capture;
  if (!Device().CaptureScreen(x, y, w, h, capture)) return;
  SavePicture(fname, std::move(capture), true);
}

std::u16string ScreenshotSave() {
  int w, h;
  Device().GetDrawSize(w, h);
  for (int n = 100; n < 1000000; ++n) {
    std::u16string name = u"screenshot" + Utf8ToUtf16(std::to_string(n)) + u".png";
    std::error_code ec;
    if (std::filesystem::exists(PathFromGame(name), ec) || ec) continue;
    ScreenSavePart(name, 0, 0, w, h);
    return name;
  }
  return std::u16string();
}
