// TIFF decoding through libtiff, from memory.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/BM32_Decoders.h"
#include "data/BM32_Image.h"

namespace {

// The client handle libtiff passes to the Mem callbacks; pos may lie past size after a seek, and
// reads then return nothing.
struct RMemFile {
  const uint8_t* data;
  toff_t size;
  toff_t pos;
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<RMemFile*>(h);
  if (n <= 0 || f->pos >= f->size) return 0;
  const toff_t count = std::min<toff_t>(static_cast<toff_t>(n), f->size - f->pos);
  std::memcpy(buf, f->data + f->pos, count);
  f->pos += count;
  return static_cast<tmsize_t>(count);
}
// Writing is refused; the file is opened for reading only.
tmsize_t MemWrite(thandle_t, void*, tmsize_t) { return -1; }
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<RMemFile*>(h);
  toff_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
  // A position that would exceed 64 bits is refused with -1.
  if (off > UINT64_MAX - base) return static_cast<toff_t>(-1);
  f->pos = base + off;
  return f->pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<RMemFile*>(h)->size; }
// Returning 0 tells libtiff no mapping exists, so all data comes through MemRead.
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff hands out premultiplied pixels (it premultiplies unassociated alpha too).
uint8_t Unpremultiply(uint32_t c, uint32_t a) {
  // Rounded division: c = 64 with a = 128 gives (16320 + 64) / 128 = 128; results above 255 are
  // clamped.
  return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
}

}  // namespace

bool DecodeTiffBytes(const uint8_t* data, size_t size, TBitmap32& out) {
  RMemFile file{data, size, 0};
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opts, TiffQuiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, TiffQuiet, nullptr);
  // No single libtiff allocation may exceed the byte size of the largest accepted picture.
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kMaxImagePixels * 4);
  // In the mode "rm", m stops libtiff from memory-mapping the file.
  TIFF* tif = TIFFClientOpenExt("memory", "rm", &file, MemRead, MemWrite, MemSeek, MemClose,
                                MemSize, MemMap, MemUnmap, opts);
  TIFFOpenOptionsFree(opts);
  if (tif == nullptr) return false;
  uint32_t w = 0, h = 0;
  bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) == 1 &&
            TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) == 1 && w > 0 && h > 0 &&
            int64_t{w} * h <= kMaxImagePixels;
  char message[1024];
  // Refuses pictures whose colour model or layout libtiff's RGBA reader cannot convert.
  ok = ok && TIFFRGBAImageOK(tif, message) == 1;
  std::vector<uint32_t> raster;
  if (ok) {
    raster.resize(size_t{w} * h);
    // Top-left orientation puts row 0 at the top; libtiff's RGBA reader otherwise fills rows from
    // the bottom.
    ok = TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) == 1;
  }
  TIFFClose(tif);
  if (!ok) return false;
  TBitmap32 bm(static_cast<int>(w), static_cast<int>(h));
  for (size_t i = 0; i < raster.size(); ++i) {
    const uint32_t p = raster[i];
    const uint32_t a = TIFFGetA(p);
    TColor32& c = bm.s_data[i];
    c.a = static_cast<uint8_t>(a);
    // Alpha 0 is copied as is, which also avoids dividing by zero.
    if (a == 255 || a == 0) {
      c.r = TIFFGetR(p); c.g = TIFFGetG(p); c.b = TIFFGetB(p);
    } else {
      c.r = Unpremultiply(TIFFGetR(p), a);
      c.g = Unpremultiply(TIFFGetG(p), a);
      c.b = Unpremultiply(TIFFGetB(p), a);
    }
  }
  out = std::move(bm);
  return true;
}
